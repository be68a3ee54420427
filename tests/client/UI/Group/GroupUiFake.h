// The group windows' services for the widget suites: friends, stored groups and tree groups given
// by the test, the requests and boxes recorded, modal runs and box answers scripted.
#pragma once

#include "client/UI/Group/GroupUiServices.h"

#include <gtest/gtest.h>

#include <QtCore/QPointer>
#include <QtWidgets/QApplication>
#include <QtWidgets/QDialog>
#include <QtWidgets/QWidget>

#include <functional>

namespace groupui {

class FakeGroupServices : public KOVXU::GroupUiServices
{
public:
    bool IsOffline() const override { return offline; }
    QString UserId() const override { return QStringLiteral("100"); }
    QString ShowName() const override { return QStringLiteral("Me"); }
    QString FacePath() const override { return QString(); }
    bool IsMyNumRNSection() const override { return numSection; }
    QMap<QString, FriendSectionInfo> FriendSections() override { return sections; }
    QString ServiceContactAccount() override { return QStringLiteral("service"); }
    bool IsFriend(const QString& id) override { return friends.contains(id); }
    CFriendSummary FriendSummary(const QString& id) override
    {
        for (const FriendSectionInfo& section : sections)
            if (section.m_mapMembers.contains(id))
                return section.m_mapMembers.value(id);
        return CFriendSummary();
    }
    bool IsInBlackList(const QString& id) override { return blacklisted.contains(id); }
    bool CanSendShortMessage(const QString& id) override { return !noShortMessage.contains(id); }
    bool AddrBookLists(QList<AddrBookFriend>*, QList<AddrBookFriend>*, QList<AddrBookFriend>*) override
    {
        return false;
    }
    void RequestAddrBook() override { ++addrBookRequests; }
    int SearchUsers(const QMap<QString, QString>& conditions) override
    {
        searches.append(conditions);
        return 0;
    }
    int AddOrRestoreFriend(const QString& id) override
    {
        restored.append(id);
        return 0;
    }
    int MaxTempGroupMembers() override { return 20; }
    QMap<QString, CGroupMemberSummary> GroupMembers(const QString& groupId) override
    {
        return members.value(groupId);
    }
    QString MemberDisplayName(const QString&, const QString& userId) override { return "shown-" + userId; }
    QStringList TreeGroupIds() override { return trees.keys(); }
    CTreeGroupItem TreeGroup(const QString& id) override { return trees.value(id); }
    int ApplyGroup(const QString& groupId, const CGroupMemberDetail& applicant, const QString& text) override
    {
        requests << QStringList{"apply", groupId, applicant.m_strUserID, applicant.m_strNick, text}.join('|');
        return result;
    }
    int JoinGroupTree(const QString& account, const QString& groupId, const QString& relationId,
                      const QString& nick, const QString& text) override
    {
        requests << QStringList{"join", account, groupId, relationId, nick, text}.join('|');
        return result;
    }
    int AcceptApply(const QString& groupId, const QString& userId) override
    {
        requests << QStringList{"accept", groupId, userId}.join('|');
        return result;
    }
    int RejectApply(const QString& groupId, const QString& userId, const QString& reason) override
    {
        requests << QStringList{"reject", groupId, userId, reason}.join('|');
        return result;
    }
    int RequestTreeMembers(const QString& owner, const QString& groupId, const QString& relationId,
                           const QString& page, const QString& pageSize) override
    {
        requests << QStringList{"treemembers", owner, groupId, relationId, page, pageSize}.join('|');
        return result;
    }
    LoginManager* Login() override { return nullptr; }
    QWidget* CreateStrangerProfile(const QString& userId) override
    {
        profiles.append(userId);
        auto* w = new QWidget;
        w->setAttribute(Qt::WA_DeleteOnClose);
        return w;
    }
    int ShowTip(QWidget*, const QString&, const QString& text, int icon) override
    {
        boxes << QStringLiteral("tip%1 ").arg(icon) + text;
        return answer;
    }
    void ShowMessage(QWidget*, const QString&, const QString& text, int icon) override
    {
        boxes << QStringLiteral("message%1 ").arg(icon) + text;
    }
    void NoteMessage(QWidget* parent, const QString& title, const QString& text, int icon) override
    {
        ShowMessage(parent, title, text, icon);
    }
    int AskQuestion(QWidget*, const QString&, const QString& text, int) override
    {
        boxes << "question " + text;
        return answer;
    }
    void ShowToolTip(const QPoint&, const QString& text) override { boxes << "tooltip " + text; }
    int Exec(QDialog* dialog) override { return onExec ? onExec(dialog) : QDialog::Rejected; }

    bool offline = false;
    bool numSection = false;
    int result = 1;
    int answer = 1;
    int addrBookRequests = 0;
    QMap<QString, FriendSectionInfo> sections;
    QStringList friends, blacklisted, noShortMessage;
    QMap<QString, QMap<QString, CGroupMemberSummary>> members;
    QMap<QString, CTreeGroupItem> trees;
    QStringList requests, boxes, profiles, restored;
    QList<QMap<QString, QString>> searches;
    std::function<int(QDialog*)> onExec;
};

class GroupUiFixture : public ::testing::Test
{
protected:
    void SetUp() override { KOVXU::GroupUiServices::Install(&services); }
    void TearDown() override
    {
        QList<QPointer<QWidget>> windows;
        for (QWidget* w : QApplication::topLevelWidgets())
            windows.append(w);
        for (const QPointer<QWidget>& w : windows)
            delete w.data();
        KOVXU::GroupUiServices::Install(nullptr);
    }
    // A contact section "id" named name with the friends (user id, nickname).
    void AddSection(const QString& id, const QString& name, const QList<QPair<QString, QString>>& people)
    {
        FriendSectionInfo section;
        section.m_strSectionID = id;
        section.m_strName = name;
        for (const auto& p : people) {
            CFriendSummary f;
            f.m_strUserID = p.first;
            f.m_strNickName = p.second;
            f.m_strFacePath = "/nonexistent/face.png";
            section.m_mapMembers.insert(p.first, f);
        }
        services.sections.insert(id, section);
    }
    void AddMember(const QString& group, const QString& id, int affiliation, const QString& nick = QString())
    {
        CGroupMemberSummary m;
        m.m_strUserID = id;
        m.m_nAffiliation = affiliation;
        m.m_strNick = nick;
        services.members[group].insert(id, m);
    }

    FakeGroupServices services;
};

}  // namespace groupui
