// What the send dialogs (send-to-many, own-mobile, recipient editors and pickers) ask of the rest
// of the program: the current user, the free short-message test and the friend bound to a number,
// the message manager's sends, the media devices, the member picker and the video recorder of
// the chat windows (which the program installs; without them the add and video buttons pick and
// record nothing), and the modal boxes. One replaceable object; the default asks the program's
// managers and runs the standard boxes. GUI thread only.
#pragma once

#include "client/logic/Friend/FriendRecords.h"
#include "client/logic/Message/CMultiMediaInfo.h"

#include <QtCore/QList>
#include <QtCore/QMap>
#include <QtCore/QPoint>
#include <QtCore/QString>
#include <QtCore/QStringList>

#include <functional>

class QDialog;
class QWidget;
class NetObserver;

namespace KOVXU {

class SendDialogServices
{
public:
    virtual ~SendDialogServices();

    // The current user.
    virtual bool IsOffline() const;
    virtual QString UserId() const;
    virtual QString ShowName() const;
    virtual QString PrimaryMobile() const;
    virtual QString HomeLocation() const;
    virtual bool IsMyNumRNSection() const;
    virtual void RegisterNetListener(NetObserver* listener);
    virtual void UnregisterNetListener(NetObserver* listener);

    // Whether a short message to the user ID or number is free.
    virtual bool IsFreeSM(const QString& idOrNumber);
    // The user ID of the friend whose primary mobile is the number; empty for none.
    virtual QString FriendBoundToNumber(const QString& number);
    // The contact sections with their friends (the picker's tree).
    virtual QMap<QString, FriendSectionInfo> FriendSections();

    // The message manager's sends; their results.
    virtual int SendOneToMoreMessage(const QString& msgId, const QStringList& receivers, const QString& text,
                                     const CMultiMediaInfo& media);
    virtual int SendOneToMoreSMMessage(const QString& msgId, const QStringList& receivers,
                                       const QString& text);

    // Media devices.
    virtual bool HasAudioInputDevice();
    virtual bool HasVideoDevice();
    virtual bool IsRecordingOrPreviewing();

    // The member picker of the chat windows: the friends chosen, or false when the user
    // cancelled (or no picker is installed). smsMode picks for short messages, with `selected`
    // recipients already chosen.
    using MemberPicker =
        std::function<bool(QWidget* parent, bool smsMode, int selected, QList<CFriendSummary>* picked)>;
    // The video recorder: the recorded file, or empty when the user cancelled (or none is installed).
    using VideoRecorder = std::function<QString(QWidget* parent)>;
    virtual bool PickMembers(QWidget* parent, bool smsMode, int selected, QList<CFriendSummary>* picked);
    virtual QString RecordVideo(QWidget* parent);
    static void SetMemberPicker(MemberPicker picker);
    static void SetVideoRecorder(VideoRecorder recorder);

    // Boxes: a tip (failure icon), a message box (failure icon), a warning question (true only for
    // "确定"), a tool tip; and any dialog run modally (its exec result).
    virtual void ShowTip(QWidget* parent, const QString& text);
    virtual void ShowMessage(QWidget* parent, const QString& text);
    virtual bool AskWarning(QWidget* parent, const QString& text);
    virtual void ShowToolTip(const QPoint& globalPos, const QString& text, QWidget* widget);
    virtual int Exec(QDialog* dialog);

    // The installed object, which the program's wiring installs (a window that finds none stops
    // the program).
    static SendDialogServices& Get();
    // Installs services (not owned; null removes them).
    static void Install(SendDialogServices* services);
};

}  // namespace KOVXU
