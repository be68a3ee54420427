// The two folder trees of the main program and the functions that name each folder and file.
//
// Installation: the program folder (where the program file is), beside it "../Resources/" and
// "../Plugin/". User data: a root chosen once per process (the folder named by [UserDataSet]
// UserDataPath in "conf/config.ini" when a start log can be written into its "Log/" folder, else the
// documents folder followed by "Mirel/"), with "Public/", "Log/" and one folder per user below
// "Users/". All paths use "/" and folder paths end with "/". Nothing here creates a folder.
//
// User keys and group ids are inserted as single folder names: one that holds "/" or "\", or is "."
// or "..", makes the getter return the empty text.
#pragma once

#include <QtCore/QString>

// Full path of the running program file.
QString GetProgramFilePath();
// Folder of the program file, ending in "/".
QString GetProgramDir();
// Replaces the program folder (tests and embedders that run the code from another place).
void SetProgramDir(const QString& dir);

QString GetInstallRoot();        // program folder + "../"
QString GetResourcesDir();       // installation root + "Resources/"
QString GetFriendPortraitDir();  // resources + "Face/FriendPortrait/"
QString GetGrpPortraitDir();     // resources + "Face/GrpPortrait/"
QString GetSkinDir();            // resources + "Skins_1/"
QString GetSkinBackgroundDir();  // resources + "Skins_1/Background/"
QString GetPluginDir();          // installation root + "Plugin/"

// The user data root (computed once; the first call may write "Log/start.log" below it).
QString GetUserDataRoot();
// -1 not yet known, 1 the program's own folder, 2 a documents folder.
qint32 GetUserDataPathType();
// Forgets the computed root and type, so the next call computes them again (tests).
void ResetUserDataRoot();

QString GetPublicDir();      // root + "Public/"
QString GetPublicDBDir();    // public + "DB/"
QString GetLogDir();         // root + "Log/"
QString GetPublicSkinDir();  // public + "Skin/"
QString GetFaultDir();       // public + "Fault/"
QString GetAppDir();         // public + "App/"
QString GetUsersDir();       // root + "Users/"

QString GetUserDir(const QString& userKey);                               // users + key + "/"
QString GetFileRecvDir(const QString& userKey);                           // user + "FileRecv/"
QString GetImageDir(const QString& userKey);                              // user + "Image/"
QString GetAudioDir(const QString& userKey);                              // user + "Audio/"
QString GetVideoDir(const QString& userKey);                              // user + "Video/"
QString GetUserDBDir(const QString& userKey);                             // user + "DB/"
QString GetContactFaceDir(const QString& userKey);                        // image + "ContactFace/"
QString GetGroupFaceDir(const QString& userKey, const QString& groupId);  // image + "GroupFace/" + id + "/"
QString GetTempDir(const QString& userKey);                               // user + "Temp/"

QString GetAssistantPicturePath();   // background + "xiaomishu.png"
QString GetFriendDefaultHeadPath();  // background + "Friend_DefaultHead_0.png"
QString GetFGroupDefaultHeadPath();  // background + "FGroup_DefaultHead_0.png"
QString GetFGroupOwnerIconPath();    // background + "FGroup_Owner.png"
QString GetSTalkPicturePath();       // background + "S_talk.png"

// The user's documents folder with a final "/" (empty when there is none).
QString GetMyDocumentsDir();

// Product version of the program as "major.minor.patch"; empty when the program carries none.
QString GetProgramVersion();

// True when the text can stand as one folder name inside a path.
bool IsSingleFolderName(const QString& name);
