// What the program's parts ask of one another once they are linked into one program, installed by
// the start-up body for the life of the main window:
//   - the current user loads the server-side settings after each own-profile answer and reads the
//     portal's return-code texts through CSettings;
//   - the login resumes the broken large uploads after each XMPP login;
//   - the address-book client's avatar uploads and picture downloads (own and contact avatars,
//     application icons) go to the upload and download services;
//   - the message manager asks the group manager whether a group is known and for its policy
//     (which also makes the group manager part of the program, loading the groups at login);
//   - the black list and the resumable uploads send their requests through the feed-and-settings
//     requester;
//   - the group UI's windows behind the find dialog's join request and the send dialogs' member
//     picker;
//   - the login page's pictures: the cached pair is chosen before the main window asks for the
//     first path, and the one picture query of the process starts once the window is made;
//   - the bind dialog asks the current user, the settings service's portal bindings, the login
//     manager (once the window is made) and the microblog service (ProgramBindServices);
//   - the video widget plays feed videos through the feed manager (ProgramFeedVideo);
//   - the messages of senders not known yet are released by the friend manager's profiles and
//     friend list (ProgramSenderProfiles);
//   - the windows' services and the friend manager's group question (ProgramWindowServices);
//   - the friends' presence reaches the VoIP service, which ends a call whose peer is gone.
// GUI thread only. The program makes one object; whole-program tests make their own.
#pragma once

#include <memory>

class ProgramBindServices;
class ProgramFeedVideo;
class ProgramSenderProfiles;
class ProgramSettingsMicroblog;
class ProgramWindowServices;
class SummaryThrottle;

class ProgramWiring
{
public:
    // Installs the hooks and chooses the start pictures (before the main window is made).
    ProgramWiring();
    // Ends the start-picture query if it still runs, then removes the transfer hooks and the
    // settings hooks of the current user.
    ~ProgramWiring();
    ProgramWiring(const ProgramWiring&) = delete;
    ProgramWiring& operator=(const ProgramWiring&) = delete;

    // After the main window was made and shows the login background: the start-picture query,
    // and the login manager's network status and account for the bind dialog.
    void MainWindowMade();

private:
    void InstallWindowAnswers();
    void RemoveWindowAnswers();

    std::unique_ptr<ProgramBindServices> m_bindServices;
    std::unique_ptr<ProgramFeedVideo> m_feedVideo;
    std::unique_ptr<ProgramSenderProfiles> m_senderProfiles;
    std::unique_ptr<ProgramSettingsMicroblog> m_settingsMicroblog;
    std::unique_ptr<ProgramWindowServices> m_windowServices;
    std::unique_ptr<SummaryThrottle> m_peerPresence;  // friends' presences to the call service
};
