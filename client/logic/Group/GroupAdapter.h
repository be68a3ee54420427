// The group protocol adapters: each is a small record with the fields of one group operation, a
// `coder` that writes the command document of the group service from the fields, and a `parser`
// that reads a notification document of that service into the same fields. The requests fill an
// adapter, send its document with `ExecuteGroupCommand`, and the notification handlers later parse
// the answer with the same adapter class.
//
// Documents have the root "group"; ids, addresses and free texts travel as UTF-8, numbers as
// decimal text. An optional element or attribute is written only when its source text is not null.
// A parser never fails: what is absent keeps its default.
//
// An id that could change an address or an app-extend text ("@", "/", ",", "=", white space, a
// control character) is never written: the coder marks the adapter refused, and
// `ExecuteGroupCommand` then sends nothing and reports the call failed.
#pragma once

#include "client/logic/Group/GroupRecords.h"
#include "client/logic/Message/GroupAddress.h"
#include "xml/CXML.h"

#include <QtCore/QMap>
#include <QtCore/QString>
#include <QtCore/QStringList>
#include <QtCore/QVector>

// The group service of the XMPP component.
extern const char kGroupServiceId[];

// Result codes of the group requests.
enum GroupRequestResult : int {
    GroupRequest_Sent = 1,
    GroupRequest_Failed = 2,
};

struct GroupAdapter
{
    GroupAdapter() = default;
    GroupAdapter(const GroupAdapter&) = default;
    GroupAdapter& operator=(const GroupAdapter&) = default;
    virtual ~GroupAdapter() = default;

    // The command document of the adapter's fields.
    virtual CXML coder() const = 0;
    // Reads a notification document into the fields.
    virtual void parser(CXML* document) = 0;

    // True when the last coder call met an id that may not stand in an address.
    bool Refused() const { return m_bRefused; }

    qint32 m_nStatusCode = 0;
    qint32 m_nErrorCode = 0;
    QString m_strErrorReason;

protected:
    // The address forms for the coders; a non-null id that is not a bare id gives null and marks
    // the adapter refused.
    QString UserJid(const QString& userId) const;
    QString GroupJid(const QString& groupId) const;
    QString AtDomain(const QString& userId) const;
    // The occupant form: the group address, "/" and a member's user id.
    QString MemberJid(const QString& groupJid, const QString& userId) const;
    // Each coder starts with Begin, which clears an earlier refusal.
    void Begin() const { m_bRefused = false; }
    void Refuse() const { m_bRefused = true; }

    // Reads "/group/error-code" and "/group/error-reason" as the common answer elements.
    void ReadError(CXML& document);

private:
    mutable bool m_bRefused = false;
};

typedef QVector<CGroupMemberDetail> GroupMemberVec;

// One group of the own group list.
struct GroupListItem
{
    CGroupDetail group;
    CGroupMemberDetail owner;
    CGroupMemberDetail inviter;
    QString reason;  // the invitation's reason
};

// One result of a group search: the group and its owner.
struct GroupSearchItem
{
    CGroupDetail group;
    CGroupMemberDetail owner;
};
typedef QVector<GroupSearchItem> SearchListVec;

// One entry of a member page: the member, its pending state ("proceeding", read for affiliation
// "none" only) and a second text that these documents never fill.
struct MemberListItem
{
    CGroupMemberDetail member;
    QString proceeding;
    QString extra;
};

// The app-extend text of a map: "key=value" pairs in key order joined with ","; null when a key
// or value holds "," or "=" (such a pair could not be read back as written).
QString AppExtendToText(const QMap<QString, QString>& map);
// The pairs of a text: pieces split on ","; a piece that splits on "=" into exactly two parts is
// inserted (a later key replaces an earlier one), other pieces are ignored.
QMap<QString, QString> AppExtendFromText(const QString& text);

// Sends the adapter's document as `commandId` to the group service. 1 when it was handed over, 2
// when the host refused it or the coder refused an id (nothing is sent then).
int ExecuteGroupCommand(int commandId, const GroupAdapter& adapter);
