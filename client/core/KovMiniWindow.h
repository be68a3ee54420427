// Starting and ending companion web windows. The companion program in the program folder is
// started only after its identity record has been read from its file (see MiniWindowMarker.h);
// it gets the URL as its single argument, never through a shell.
#pragma once

#include <QtCore/QString>

// Starts a companion window showing url; true when the program was started.
bool OpenMiniWindow(const QString& url);
// Ends every companion started by this process and forgets them; always true.
bool CloseMiniWindows();
// True when the file at path is an ELF program whose identity record holds the marker.
bool VerifyMiniWindowProgram(const QString& path);
// The companion program's path: the program folder followed by "MirelLite", unless set here
// (tests; an empty text restores the default).
QString MiniWindowProgramPath();
void SetMiniWindowProgramPath(const QString& path);
