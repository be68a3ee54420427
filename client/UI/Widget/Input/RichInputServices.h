// What the rich input panel asks of the rest of the program: the send-key setting, the current
// user (offline or not, user id), the media devices, the video option, the picture file dialog and
// the server clock. The panel reaches them through one replaceable object, so it can be built and
// tested without them; the program's wiring installs the program's object (client/app).
#pragma once

#include <QtCore/QDateTime>
#include <QtCore/QString>
#include <QtCore/QStringList>

namespace KOVXU {

class RichInputServices
{
public:
    virtual ~RichInputServices();

    // The services in use, which the program's wiring installs (a panel that finds none stops the
    // program). The caller keeps ownership of what it sets; null removes them.
    static RichInputServices* instance();
    static void setInstance(RichInputServices* services);

    // `ShortCutKeyForMsg`: 0 Enter sends, any other value Ctrl+Enter sends. The stored value,
    // else the configuration file's, else 1.
    virtual int GetShortCutKeyForMsg() = 0;
    // Stores the value and writes the settings to the database.
    virtual void SetShortCutKeyForMsg(int value) = 0;
    // `VideoFunctionOption` of the configuration file; 0 hides the video button.
    virtual int GetVideoFunctionOption() = 0;

    // The current user: offline (presence 8 or 0), and the user id (its folder's name).
    virtual bool IsOffline() = 0;
    virtual QString GetUserID() = 0;

    // Whether an audio input (a video capture) device is there.
    virtual bool HasAudioInputDevice() = 0;
    virtual bool HasVideoDevice() = 0;

    // The picture file dialog ("选择图片"); the chosen paths, empty when cancelled.
    virtual QStringList ShowPictureDialog() = 0;
    // The server's clock in local time (the machine's clock before the server has told its time).
    virtual QDateTime ServerDateTime() = 0;
};

}  // namespace KOVXU
