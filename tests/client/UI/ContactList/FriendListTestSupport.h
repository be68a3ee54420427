// Fixture of the friends-tab suites: the friend manager's fixture (a private user database, the
// current user "me" online, the friend manager's requests recorded instead of sent) with a friends
// tab over it, and windows that record what the tab asks for. Modal questions do not run: each
// records its texts and gives the next scripted answer (1, "OK", when none is left). Chat windows
// are not made here (the chat-window suite uses the real window).
#pragma once

#include "client/UI/ContactList/ContactItemRoles.h"
#include "client/UI/ContactList/FriendListWindows.h"
#include "client/UI/ContactList/FriendsListWidget.h"

#include "client/UI/Dialog/XInPutDlg.h"
#include "tests/client/logic/Friend/FriendMgrTestSupport.h"
#include "tests/client/logic/Friend/RecordingFriendServices.h"
#include "tests/client/logic/fakes/OfflineMessageServices.h"

#include <QtGui/QStandardItem>
#include <QtWidgets/QDialog>
#include <QtWidgets/QLabel>
#include <QtWidgets/QWidget>

#include <functional>
#include <memory>

namespace friendlisttest {

// The call tip: a plain widget with the tip's two signals.
class CallTip : public QWidget
{
    Q_OBJECT
public:
    using QWidget::QWidget;
signals:
    void sgnl_ButtonAcceptClick();
    void sgnl_ButtonRejectClick();
};

class RecordingWindows : public KOVXU::FriendListWindows
{
public:
    QWidget* CreateAddFriendDlg(const AddingFriendInfo& info, E_ADD_RESPONES_TYPE type) override
    {
        added.append({info.A, type});
        auto* w = new QWidget;
        w->setAttribute(Qt::WA_DeleteOnClose);
        return w;
    }
    QWidget* ShowFindFriendDlg() override
    {
        ++findShown;
        return nullptr;
    }
    KOVXU::KovChatDlg* CreateChatDlg(const QString& userID) override
    {
        chats.append(userID);
        return nullptr;
    }
    QWidget* CreateShortMessageDlg(const QString& name, const QString& id) override
    {
        shortMessages.append(name + "|" + id);
        auto* w = new QWidget;
        w->setAttribute(Qt::WA_DeleteOnClose);
        return w;
    }
    QWidget* CreateProfileDlg(const QString& userID, const QString&, int type, const QString& head) override
    {
        profiles.append(QStringList{userID, QString::number(type), head}.join("|"));
        auto* w = new QWidget;
        w->setAttribute(Qt::WA_DeleteOnClose);
        return w;
    }
    void ShowInviteRegisterDlg(const QString& number) override { invites.append(number); }
    QWidget* CreateVoipCallTip(QWidget* parent) override
    {
        ++tipsMade;
        return new CallTip(parent);
    }
    void SetCallTipText(QWidget*, const QString& text) override { tipText = text; }
    void StopCallTipRing(QWidget*) override { ++tipRingStops; }
    void StopVoipRing() override { ++ringStops; }
    void CloseVoipCall(int sessionID) override { closedCalls.append(sessionID); }
    bool MediaRecordingOrPreviewing() override { return mediaBusy; }
    void SetMediaUnlocked(bool unlocked) override { media.append(unlocked ? "unlock" : "lock"); }
    void CancelFileTransfer(const QString& sessionID) override { cancelled.append(sessionID); }
    void OpenUrl(const QUrl& url) override { opened.append(url); }
    int Exec(QDialog* dialog) override
    {
        QStringList texts;
        for (const QLabel* label : dialog->findChildren<QLabel*>())
            if (!label->text().isEmpty())
                texts << label->text();
        asked.append(texts.join('|'));
        if (auto* input = qobject_cast<KOVXU::XInPutDlg*>(dialog))
            input->setInputText(inputText);
        if (duringExec)
            duringExec();
        return answers.isEmpty() ? 1 : answers.takeFirst();
    }

    QList<QPair<QString, int>> added;
    QStringList chats;
    QStringList shortMessages;
    QStringList profiles;
    QStringList invites;
    QStringList asked;
    QList<int> answers;
    QString inputText;
    std::function<void()> duringExec;
    int findShown = 0;
    int tipsMade = 0;
    QString tipText;
    int tipRingStops = 0;
    int ringStops = 0;
    QList<int> closedCalls;
    bool mediaBusy = false;
    QStringList media;
    QStringList cancelled;
    QList<QUrl> opened;
};

class FriendListFixture : public friendtest::FriendFixture
{
protected:
    void SetUp() override
    {
        FriendFixture::SetUp();
        // The message manager the tree's rows ask: a session that is not logged in.
        static OfflineMessageServices messages;
        MessageManagerServices::Set(&messages);
        KOVXU::FriendListWindows::setInstance(&windows);
        BlackList::Sender blackListSender;
        blackListSender.getList = [](quint32, const eLum::ReqGetBlackList&) { return 0; };
        blackListSender.setList = [this](quint32, const eLum::ReqSetBlackdata& r) {
            blackListRequests.append(r);
            return 0;
        };
        BlackList::SetSender(blackListSender);
        CContactSectionMgr::Sender sectionSender;
        sectionSender.create = [this](int, const CreateContactList& r) {
            sectionRequests.append("create:" + r.Name);
            return 0;
        };
        sectionSender.update = [this](int, const UpdateContactList& r) {
            sectionRequests.append("rename:" + r.ContactListID + ":" + r.Name);
            return 0;
        };
        sectionSender.remove = [this](int, const DeleteContactList& r) {
            sectionRequests.append("delete:" + r.ContactListID);
            return 0;
        };
        sectionSender.move = [this](int, const Move2ContactList& r) {
            sectionRequests.append("move:" + r.FriendIDs.join(',') + ":" + r.SrcListID + ">" + r.DestListID);
            return 0;
        };
        CContactSectionMgr::SetSender(sectionSender);
    }

    void TearDown() override
    {
        widget.reset();
        KOVXU::FriendListWindows::setInstance(nullptr);
        BlackList::SetSender(BlackList::Sender());
        CContactSectionMgr::SetSender(CContactSectionMgr::Sender());
        FriendFixture::TearDown();
    }

    // Loads the stored state into the friend manager and builds the tab over it.
    void Build()
    {
        mgr->Init(friendtest::kOwn);
        widget = std::make_unique<KOVXU::FriendsListWidget>();
        widget->resize(300, 500);
        widget->Refresh();
    }

    QStandardItem* Row(const QString& userID) const { return widget->findItemByFriendID(userID).first(); }
    QStandardItem* Group(const QString& id) const { return widget->findGroupItemByID(id); }

    // The top-level rows' ids in model order, with hidden ones in brackets.
    QStringList TopLevel() const
    {
        QStringList ids;
        auto* model = widget->model();
        for (int g = 0; g < model->rowCount(); ++g) {
            const QString id = model->item(g)->data(RCS::kRoleId).toString();
            ids << (widget->mContactTreeView->isRowHidden(g, QModelIndex()) ? "[" + id + "]" : id);
        }
        return ids;
    }

    friendtest::RecordingFriendServices services;
    QList<eLum::ReqSetBlackdata> blackListRequests;
    QStringList sectionRequests;
    RecordingWindows windows;
    std::unique_ptr<KOVXU::FriendsListWidget> widget;
};

}  // namespace friendlisttest
