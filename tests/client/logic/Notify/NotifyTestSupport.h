// Shared set-up of the pending-event suites: the model over fake views and a fake environment,
// a recording sound player, and message builders.
#pragma once

#include "client/logic/Notify/PendingEvents.h"

#include "tests/client/logic/fakes/FakeNoticeEnvironment.h"
#include "tests/client/logic/fakes/FakeNoticeViews.h"
#include "tests/client/logic/fakes/FakeSoundPlayer.h"

#include <gtest/gtest.h>

#include <QtCore/QTimer>

namespace notifytest {

using RecordingPlayer = fakes::FakeSoundPlayer;

inline CMessage OneToOne(const QString& id, const QString& from, const QString& time = QString(),
                         int kind = 1)
{
    CMessage m;
    m.m_strMsgID = id;
    m.m_eType = kind;
    m.m_fromMessagePartner = CMessagePartner(from, Partner_User);
    m.m_strTime = time;
    return m;
}

inline CMessage Group(const QString& id, const QString& groupId, int policy, int kind = 3, int media = 0)
{
    CMessage m;
    m.m_strMsgID = id;
    m.m_eType = kind;
    m.m_fromMessagePartner = CMessagePartner(QStringLiteral("m1"), Partner_GroupMember, groupId);
    m.m_iGroupPolicy = policy;
    m.m_multiMediaInfo.m_eType = media;
    return m;
}

// The model logged in, with every view present and the sounds out of their quiet window.
class NotifyFixture : public ::testing::Test
{
protected:
    NotifyFixture() : events(&player)
    {
        events.setViews(fake.views());
        events.onLoginSucceeded();
        events.sound.m_bQuietWindowArmed = false;
    }

    int friendSounds() const
    {
        return player.played.count(NoticeSound::ResourcePath(NoticeSound::FriendMessage));
    }
    int groupSounds() const
    {
        return player.played.count(NoticeSound::ResourcePath(NoticeSound::GroupMessage));
    }
    int systemSounds() const
    {
        return player.played.count(NoticeSound::ResourcePath(NoticeSound::SystemMessage));
    }
    QStringList eventIds() const
    {
        QStringList ids;
        for (const MsgBoxEvent& e : events.m_msgBoxList)
            ids << QStringLiteral("%1:%2").arg(e.m_iType).arg(e.m_strId);
        return ids;
    }

    fakes::FakeNoticeEnvironment env;
    fakes::FakeViews fake;
    RecordingPlayer player;
    PendingEvents events;
};

}  // namespace notifytest
