// Fixture of the friend-window suites: the friend manager's fixture (a private user database,
// the current user "me" online, the address-book requests and presence commands recorded instead
// of sent) and a group-window seam that records what the find dialog asks for.
#pragma once

#include "client/UI/Friend/FindFriendWindows.h"
#include "tests/client/logic/Friend/FriendMgrTestSupport.h"
#include "tests/client/logic/Friend/RecordingFriendServices.h"

#include <gtest/gtest.h>

#include <QtCore/QPointer>
#include <QtCore/QStringList>
#include <QtWidgets/QApplication>
#include <QtWidgets/QLabel>
#include <QtWidgets/QWidget>

namespace friendui {

// The found-group windows: plain widgets, each recorded.
class RecordingFindWindows : public KOVXU::FindFriendWindows
{
public:
    QWidget* CreateSearchedGroupDlg(const GroupSearchItem& item) override
    {
        details.append(item.group.m_strGroupID);
        auto* w = new QWidget;
        w->setAttribute(Qt::WA_DeleteOnClose);
        return w;
    }
    QWidget* CreateJoinRequestDlg(QWidget* parent, const QString& groupId, const QString& prompt,
                                  const QString& creator) override
    {
        joins.append(QStringList{groupId, prompt, creator}.join('|'));
        auto* w = new QWidget(parent, Qt::Window);
        w->setAttribute(Qt::WA_DeleteOnClose);
        return w;
    }
    QStringList details;
    QStringList joins;
};

class FriendDialogsFixture : public friendtest::FriendFixture
{
protected:
    void SetUp() override
    {
        FriendFixture::SetUp();
        KOVXU::FindFriendWindows::setInstance(&findWindows);
        mgr->Init(friendtest::kOwn);
    }
    void TearDown() override
    {
        // Child windows are top-level widgets too: each goes once, with or before its parent.
        QList<QPointer<QWidget>> windows;
        for (QWidget* w : QApplication::topLevelWidgets())
            windows.append(w);
        for (const QPointer<QWidget>& w : windows)
            delete w.data();
        KOVXU::FindFriendWindows::setInstance(nullptr);
        FriendFixture::TearDown();
    }

    template <typename T>
    static T* Child(QWidget* parent, const char* name)
    {
        T* child = parent->findChild<T*>(QString::fromLatin1(name));
        EXPECT_NE(child, nullptr) << name;
        return child;
    }
    static QString Text(QWidget* parent, const char* name) { return Child<QLabel>(parent, name)->text(); }

    friendtest::RecordingFriendServices services;
    RecordingFindWindows findWindows;
};

}  // namespace friendui
