// The answers the windows and the friend manager get from the rest of the program once it is one
// program, installed by the program's wiring:
//   - every window's services interface gets the program's implementation, which asks the real
//     managers (a window that finds none installed stops the program with a fatal log line); they
//     stay installed to the end of the process, for the windows deleted at exit;
//   - the friend manager asks the group manager whether the group list has arrived before it
//     publishes the own presence;
//   - the section-name check of the input dialog reads the friend manager's sections;
//   - the send-to-many dialog's video button records in the chat windows' recorder.
// GUI thread only; one object at a time.
#pragma once

class ProgramWindowServices
{
public:
    ProgramWindowServices();
    // Removes the section-name source and the recorder.
    ~ProgramWindowServices();
    ProgramWindowServices(const ProgramWindowServices&) = delete;
    ProgramWindowServices& operator=(const ProgramWindowServices&) = delete;
};
