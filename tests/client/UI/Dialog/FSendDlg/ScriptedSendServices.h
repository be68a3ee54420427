// Scripted services of the send dialogs: a current user the test sets up, free numbers and
// friends bound to numbers from tables, the sends and boxes recorded in order, and modal dialogs
// answered without running them.
#pragma once

#include "client/UI/Dialog/FSendDlg/SendDialogServices.h"

#include <QtCore/QHash>
#include <QtCore/QSet>
#include <QtCore/QStringList>
#include <QtWidgets/QDialog>

#include <functional>

namespace sendtest {

// Stands in for the application services behind the send dialogs, so a test can steer and observe
// them without a network, devices or running modal windows. A test sets the public fields before
// it acts; the overrides answer from those fields and note what the dialogs asked for in lists and
// counters, which the test reads afterwards. Both send calls land in one list, so their relative
// order is kept and a flag in each entry tells them apart. Nothing is reset between calls, so
// records add up over the life of the object.
struct Send
{
    bool shortMessage = false;
    QString msgId;
    QStringList receivers;
    QString text;
    CMultiMediaInfo media;
};

class ScriptedSendServices : public KOVXU::SendDialogServices
{
public:
    bool IsOffline() const override { return offline; }
    QString UserId() const override { return userId; }
    QString ShowName() const override { return QStringLiteral("Me"); }
    QString PrimaryMobile() const override { return mobile; }
    QString HomeLocation() const override { return homeLocation; }
    bool IsMyNumRNSection() const override { return rnSection; }
    // The observer is not kept, so no net event reaches a dialog through this object. The count
    // returns to zero once registrations and removals balance.
    void RegisterNetListener(NetObserver*) override { ++listeners; }
    void UnregisterNetListener(NetObserver*) override { --listeners; }
    bool IsFreeSM(const QString& idOrNumber) override
    {
        ++freeChecks;
        return free.contains(idOrNumber);
    }
    // A number without an entry gives a null string, which stands for "bound to no friend".
    QString FriendBoundToNumber(const QString& number) override { return bound.value(number); }
    QMap<QString, FriendSectionInfo> FriendSections() override { return sections; }
    int SendOneToMoreMessage(const QString& msgId, const QStringList& receivers, const QString& text,
                             const CMultiMediaInfo& media) override
    {
        sends.append({false, msgId, receivers, text, media});
        return sendResult;
    }
    int SendOneToMoreSMMessage(const QString& msgId, const QStringList& receivers,
                               const QString& text) override
    {
        // The braces fill Send by position, so the order of its fields must match here and in the
        // call above.
        sends.append({true, msgId, receivers, text, CMultiMediaInfo()});
        return sendResult;
    }
    bool HasAudioInputDevice() override { return audioDevice; }
    bool HasVideoDevice() override { return videoDevice; }
    bool IsRecordingOrPreviewing() override { return false; }
    bool PickMembers(QWidget*, bool sms, int selected, QList<CFriendSummary>* out) override
    {
        // The flag is formatted as a number: a short-message pick with three already selected is
        // noted as "1/3".
        pickerCalls << QStringLiteral("%1/%2").arg(sms).arg(selected);
        *out = picked;
        return true;
    }
    QString RecordVideo(QWidget*) override { return recorded; }
    void ShowTip(QWidget*, const QString& text) override { boxes << QStringLiteral("tip:") + text; }
    void ShowMessage(QWidget*, const QString& text) override { boxes << QStringLiteral("message:") + text; }
    bool AskWarning(QWidget*, const QString& text) override
    {
        boxes << QStringLiteral("question:") + text;
        return answer;
    }
    void ShowToolTip(const QPoint&, const QString& text, QWidget*) override
    {
        boxes << QStringLiteral("tooltip:") + text;
    }
    int Exec(QDialog* dialog) override
    {
        ++execs;
        // Without a handler the dialog counts as dismissed; with one, the handler can work on it
        // and choose the result.
        return onExec ? onExec(dialog) : QDialog::Rejected;
    }

    bool offline = false;
    QString userId = QStringLiteral("10001");
    QString mobile;
    QString homeLocation = QStringLiteral("1");
    bool rnSection = true;
    int listeners = 0;
    int freeChecks = 0;
    QSet<QString> free;
    QHash<QString, QString> bound;
    QMap<QString, FriendSectionInfo> sections;
    QList<Send> sends;
    // Both sends return this after recording, so a refused send still appears in the list.
    int sendResult = 0;
    bool audioDevice = true;
    bool videoDevice = true;
    QStringList pickerCalls;
    QList<CFriendSummary> picked;
    QString recorded;
    QStringList boxes;
    bool answer = true;
    int execs = 0;
    std::function<int(QDialog*)> onExec;
};

}  // namespace sendtest
