// The item roles, item types and fixed group ids of the friend tree, shared by the tree view, its
// painter and model, the friends tab that fills the model and the address-book list.
#pragma once

#include <QtCore/QString>

namespace RCS {

// Roles of the friend tree's items (Qt::UserRole is 32). A group item is an index without a valid
// parent; a contact item is an index with a valid parent.
enum ContactRole : int {
    kRoleId = 33,            // contact: user id; group: group id
    kRoleShowName = 34,      // contact: show name; group: member count (int)
    kRoleSysId = 35,         // contact: system id; group: online member count (int)
    kRoleNickName = 36,      // contact: nickname
    kRoleFacePath = 37,      // contact: path of the head-picture file
    kRoleStatus = 38,        // contact: presence code as decimal text
    kRoleStatusIcon = 39,    // contact: path of the presence badge
    kRoleSignature = 40,     // contact: signature
    kRoleCustomStatus = 41,  // contact: custom status text
    kRoleSortKey = 42,       // both: sort key
    kRoleItemType = 43,      // contact: "type_friend", "type_unconfirmed" or "type_stranger"
    kRoleNetUp = 44,         // contact: true while the network is up
    kRoleCanSms = 45,        // contact: true when the contact may receive short messages
    kRoleShake = 46,         // contact: head shake offset 1, -1 or 0; group: non-zero hides the title
    // Search forms kept with a contact row so that a keystroke of the local search computes no
    // pinyin: the show name's full pinyin and initials and the nickname's full pinyin, upper case.
    kRoleSearchShowPinyin = 47,
    kRoleSearchShowInitials = 48,
    kRoleSearchNickPinyin = 49,
};

inline const QString kTypeFriend = QStringLiteral("type_friend");
inline const QString kTypeUnconfirmed = QStringLiteral("type_unconfirmed");
inline const QString kTypeStranger = QStringLiteral("type_stranger");
inline const QString kBlackListGroupId = QStringLiteral("MirelBlacklistGroupId");
inline const QString kStrangerGroupId = QStringLiteral("strangerGroup");

// The tint of a selected or hovered row.
inline constexpr int kTintRed = 255, kTintGreen = 187, kTintBlue = 74, kTintAlpha = 126;

// Whether a presence code (decimal text) counts a contact as online in a group's count: every
// code that reads as a number other than 6 (invisible) and 8 (offline).
bool CountsAsOnline(const QString& code);

}  // namespace RCS
