// Fixture of the friends-tab suites: the friend manager's fixture (a private user database, the
// current user "me" online) with a friends tab over it, and windows that record what the tab asks
// for.
#pragma once

#include "client/UI/ContactList/ContactItemRoles.h"
#include "client/UI/ContactList/FriendListWindows.h"
#include "client/UI/ContactList/FriendsListWidget.h"

#include "tests/client/logic/Friend/FriendMgrTestSupport.h"

#include <QtGui/QStandardItem>
#include <QtWidgets/QWidget>

#include <memory>

namespace friendlisttest {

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
    void ShowFindFriendDlg() override { ++findShown; }
    void ShowShortMessageDlg(const QString& number, const QString& name, int kind) override
    {
        messages.append(QStringList{number, name, QString::number(kind)}.join("|"));
    }
    QWidget* CreateChatDlg(const QString& userID) override
    {
        chats.append(userID);
        auto* w = new QWidget;
        w->setAttribute(Qt::WA_DeleteOnClose);
        return w;
    }

    QList<QPair<QString, int>> added;
    QStringList chats;
    QStringList messages;
    int findShown = 0;
};

class FriendListFixture : public friendtest::FriendFixture
{
protected:
    void SetUp() override
    {
        FriendFixture::SetUp();
        KOVXU::FriendListWindows::setInstance(&windows);
    }

    void TearDown() override
    {
        widget.reset();
        KOVXU::FriendListWindows::setInstance(nullptr);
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

    RecordingWindows windows;
    std::unique_ptr<KOVXU::FriendsListWidget> widget;
};

}  // namespace friendlisttest
