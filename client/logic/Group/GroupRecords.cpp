/*
 * Converts the group records' codes to document words and database values and back, copies full
 * records into summaries, finds the picture to show for a group, and turns ids into file names.
 * The word conversions share two helpers that number a table's entries from 1 and keep 0 for an
 * unknown word. The order of each table therefore fixes the codes, and the database conversions
 * and the enum values used elsewhere depend on it.
 */
#include "client/logic/Group/GroupRecords.h"

#include "client/core/KovPathFunctions.h"
#include "client/core/KovPictureFunctions.h"
#include "client/logic/Login/CUser.h"

#include <QtCore/QDir>
#include <QtCore/QUrl>

namespace {

const char kFixedDefaultHead[] = "FGroup_DefaultHead_0.png";
const char kPreassignedDefaultHead[] = "PGroup_DefaultHead_0.png";
const char kPortraitMark[] = "PortraitID_";

QString SkinFile(const char* name)
{
    return GetClientPath(kPathSkinBackground) + QLatin1String(name);
}

template <size_t N>
int IndexOf(const QString& text, const char* const (&table)[N])
{
    // The comparison is exact, including case, and the first match wins.
    for (size_t i = 0; i < N; ++i)
        if (text == QLatin1String(table[i]))
            return static_cast<int>(i);
    return -1;
}

// A word's code is its place plus one: "open" is 1 and "tree_preassign" is 5. Inserting or
// reordering words shifts the codes and breaks the two database tables below.
const char* const kGroupTypes[] = {"open", "close", "session", "preassign", "tree_preassign"};
const char* const kAffiliations[] = {"none", "member", "admin", "owner"};
const char* const kSearchModes[] = {"exact", "fuzzy", "sort"};

template <size_t N>
QString CodeText(int code, const char* const (&table)[N])
{
    // With the group types, code 2 gives "close", while 0 and 6 give "error". That word is in none
    // of the tables, so reading it back gives 0.
    return code >= 1 && code <= static_cast<int>(N) ? QString::fromLatin1(table[code - 1])
                                                    : QStringLiteral("error");
}

template <size_t N>
int TextCode(const QString& text, const char* const (&table)[N])
{
    // A missing word gives -1 from the search and so becomes 0, which is no valid code.
    return IndexOf(text, table) + 1;
}

}  // namespace

QString CGroupSummary::GetLogoPath()
{
    if (m_strLogoPath.isEmpty()) {
        const bool preassigned =
            m_nGroupType == GroupType_Preassigned || m_nGroupType == GroupType_PreassignedTree;
        m_strLogoPath = SkinFile(preassigned ? kPreassignedDefaultHead : kFixedDefaultHead);
    } else if (m_strLogoURL.contains(QLatin1String(kPortraitMark))) {
        // The built-in portraits are looked up as PNG files: "PortraitID_3.jpg" and "PortraitID_3"
        // both become "PortraitID_3.png". The stored URL itself is changed, not a copy.
        if (m_strLogoURL.endsWith(QLatin1String(".jpg")))
            m_strLogoURL.remove(QLatin1String(".jpg"));
        if (!m_strLogoURL.endsWith(QLatin1String(".png")))
            m_strLogoURL += QLatin1String(".png");
        // The reference names a file of the built-in portrait folder; anything that could leave
        // that folder is not a built-in portrait.
        const QString name = SafeFileNamePart(m_strLogoURL);
        const QString candidate = GetClientPath(kPathGroupPortrait) + name;
        // The name must come through the check unchanged. A space, for example, would turn into
        // "%20", so the two would differ and the default picture would be used, as it is when the
        // image file is not valid.
        m_strLogoPath = !name.isEmpty() && name == m_strLogoURL && IsImageFileValid(candidate)
                            ? candidate
                            : SkinFile(kFixedDefaultHead);
    } else {
        // The face folder is empty for a group id that is not one folder name.
        const QString folder = GetClientPath(kPathUserGroupFace, CUser::GetInstance()->GetUserID(),
                                             SafeFileNamePart(m_strGroupID));
        QString found;
        if (SafeFileNamePart(m_strGroupID).isEmpty() || folder.isEmpty() ||
            !FindImageFile(QStringLiteral("GroupLogo"), folder, found))
            found = SkinFile(kFixedDefaultHead);
        m_strLogoPath = found;
    }
    return m_strLogoPath;
}

CGroupSummary ToGroupSummary(const CGroupDetail& detail)
{
    CGroupSummary summary;
    summary.m_strGroupID = detail.m_strGroupID;
    summary.m_strGroupName = detail.m_strGroupName;
    summary.m_strLogoURL = detail.m_strLogoURL;
    summary.m_strLogoPath = detail.m_strLogoPath;
    summary.m_nGroupType = detail.m_nGroupType;
    summary.m_nAffiliation = detail.m_nAffiliation;
    summary.m_strCreateTime = detail.m_strCreateTime;
    summary.m_strMemberType = detail.m_strMemberType;
    return summary;
}

CGroupMemberSummary ToGroupMemberSummary(const CGroupMemberDetail& detail)
{
    CGroupMemberSummary summary;
    summary.m_strUserID = detail.m_strUserID;
    summary.m_strNick = detail.m_strNick;
    summary.m_strLogoURL = detail.m_strLogoURL;
    summary.m_strLogoPath = detail.m_strLogoPath;
    summary.m_nPresence = detail.m_nPresence;
    summary.m_nAffiliation = detail.m_nAffiliation;
    return summary;
}

QString GroupTypeToString(int type)
{
    return CodeText(type, kGroupTypes);
}

int StringToGroupType(const QString& text)
{
    return TextCode(text, kGroupTypes);
}

QString AffiliationToString(int affiliation)
{
    return CodeText(affiliation, kAffiliations);
}

int StringToAffiliation(const QString& text)
{
    return TextCode(text, kAffiliations);
}

QString SearchModeToString(int mode)
{
    return CodeText(mode, kSearchModes);
}

int StringToSearchMode(const QString& text)
{
    return TextCode(text, kSearchModes);
}

// A session group is stored as 0, closed as 1, open as 2, the pre-assigned kinds as 3 and 4.
int GroupTypeToDBValue(int type)
{
    // The index is the type less one: type 3, a session, gives 0. DBValueToGroupType holds the
    // inverse table, so the two must change together. An unknown type gives -1, which turns back
    // into 0.
    static const int values[] = {2, 1, 0, 3, 4};
    return type >= 1 && type <= 5 ? values[type - 1] : -1;
}

int DBValueToGroupType(int value)
{
    static const int types[] = {3, 2, 1, 4, 5};
    return value >= 0 && value <= 4 ? types[value] : 0;
}

int MsgPolicyToDBValue(int policy)
{
    // Policies 1 to 6 are stored as 0 to 5. An unset policy of 0 gives -1, and DBValueToMsgPolicy
    // turns that back into 0.
    return policy >= 1 && policy <= 6 ? policy - 1 : -1;
}

int DBValueToMsgPolicy(int value)
{
    return value >= 0 && value <= 5 ? value + 1 : 0;
}

int GroupMsgPolicyToInt(GROUP_MESSAGE_POLICY policy)
{
    return policy >= 1 && policy <= 6 ? policy : 0;
}

GROUP_MESSAGE_POLICY IntToGroupMsgPolicy(int value)
{
    return value >= 1 && value <= 6 ? value : 0;
}

QString SafeFileNamePart(const QString& id)
{
    // The dot names are refused explicitly because percent encoding leaves dots as they are, and
    // they would then name a folder.
    if (id.isEmpty() || id == QLatin1String(".") || id == QLatin1String(".."))
        return QString();
    // A single separator or control character rejects the whole id with a null result; it is not
    // encoded away. Callers must therefore check for an empty result before building a path.
    for (const QChar c : id)
        if (c == QLatin1Char('/') || c == QLatin1Char('\\') || c.unicode() < 0x20 || c.unicode() == 0x7f ||
            c.category() == QChar::Other_Control)
            return QString();
    // "a b@c" becomes "a%20b@c": the at sign is kept readable, and other special characters are
    // encoded. The result is plain ASCII, so the Latin-1 conversion loses nothing.
    return QString::fromLatin1(QUrl::toPercentEncoding(id, QByteArrayLiteral("@")));
}

bool IsPathInside(const QString& path, const QString& folder)
{
    if (path.isEmpty() || folder.isEmpty())
        return false;
    // The closing slash keeps a sibling with the same beginning out: "/a/bc" does not start with
    // "/a/b/". It also means that the folder does not count as inside itself. Cleaning both paths
    // first resolves ".." parts, so "/a/b/../c" is compared as "/a/c".
    const QString base = QDir::cleanPath(QDir(folder).absolutePath()) + QLatin1Char('/');
    const QString target = QDir::cleanPath(QDir(path).absolutePath());
    return target.startsWith(base) && target.size() > base.size();
}
