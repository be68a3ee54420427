// The group list answer (1,000 groups) and ten member pages (50 members each), as the group
// service sends them, read by the group adapters' parsers and, in the same run, by a
// QXmlStreamReader pass that takes the same fields from the same texts. The two must give the same
// fields, which the program checks before it measures. Prints the median of each and their ratio
// (adapters / reference); the target is at most 3.
#include "bench/common/Targets.h"
#include "client/core/ClientConfig.h"
#include "client/logic/Group/GroupAdapters.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QElapsedTimer>
#include <QtCore/QXmlStreamReader>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

namespace {

// The program expects kGroups + kPages * kPageSize = 1000 + 10 * 50 = 1500 lines from each reader,
// so changing a size here moves the check in main along with the documents.
constexpr int kGroups = 1000;
constexpr int kPages = 10;
// PageDocument also writes this number as literal text in its app-extend element ("pagesize=50"),
// so the two have to be changed together.
constexpr int kPageSize = 50;
// An odd count gives Median a true middle value: with 15 rounds it is the eighth smallest time.
constexpr int kRounds = 15;
// The group service domain of the configuration (its default when the program folder has none).
std::string GroupDomain()
{
    // The static keeps the configuration lookup to one call. ReferenceFields asks for the domain
    // once per group inside the timed pass, where a repeated lookup would count against the
    // reference.
    static const std::string domain = GetGroupXmppDomain().toStdString();
    return domain;
}

// Builds the same text on each call, with values that vary by group number so that a field taken
// from the wrong group shows up in the comparison. Group 8, for example, gets fixtype "close",
// sort 8 % 7 = 1 and member count 20 + 8 = 28. The escaped angle brackets and the Chinese text
// make both readers decode entities and multi-byte characters.
std::string ListDocument()
{
    std::string out = "<group><to>me@mirel.test/pc</to><query>";
    for (int g = 0; g < kGroups; ++g) {
        const std::string id = std::to_string(g);
        out += "<item jid=\"g" + id + GroupDomain() + "\" type=\"fixed\" fixtype=\"" +
               (g % 2 ? "open" : "close") + "\" sort=\"" + std::to_string(g % 7) +
               "\" affiliation=\"member\" pcpolicy=\"2\" logo=\"http://pic.mirel.test/" + id +
               ".png\"><groupname>群 " + id + " &lt;团队&gt;</groupname><groupdesc>描述 " + id +
               "</groupdesc><membercount>" + std::to_string(20 + g % 30) + "</membercount><owner jid=\"u" +
               id + "@mirel.test\" logo=\"o\"><nick>主 " + id + "</nick></owner><admin><nick>管 " + id +
               "</nick></admin></item>";
    }
    return out + "</query></group>";
}

// Member numbers start at page * kPageSize, so no two pages share a member: page 1 holds u50 to
// u99 and page 10 holds u500 to u549.
std::string PageDocument(int page)
{
    std::string out = "<group><from>g1" + GroupDomain() +
                      "</from><app-extend>pageid=" + std::to_string(page) +
                      ",pagesize=50</app-extend><query>";
    for (int m = 0; m < kPageSize; ++m) {
        const std::string id = std::to_string(page * kPageSize + m);
        // The show value varies too, but neither reader puts it into its lines, so it is parsed
        // without being compared.
        out += "<item jid=\"u" + id + "@mirel.test\" affiliation=\"" + (m == 0 ? "admin" : "member") +
               "\" logo=\"http://pic.mirel.test/u" + id + "\"><groupnick>成员 " + id + "</groupnick><desc>d" +
               id + "</desc><show>" + (m % 3 ? "away" : "dnd") + "</show><status>在 " + id +
               "</status></item>";
    }
    return out + "</query></group>";
}

// The fields both readers take, one line per group or member.
typedef std::vector<QString> Fields;

// Joins each item's fields with '|' in exactly the order ReferenceFields uses; a field added or
// moved here needs the same change there, or the check in main fails. The generated values contain
// no '|', so two different items cannot produce the same line by accident.
Fields AdapterFields(const std::string& list, const std::vector<std::string>& pages)
{
    Fields out;
    CXML document;
    document.SetDoc(list.c_str());
    GetGroupListAdapter groups;
    groups.parser(&document);
    for (const GroupListItem& item : groups.m_groups) {
        const CGroupDetail& g = item.group;
        out.push_back(g.m_strGroupID + '|' + QString::number(g.m_nGroupType) + '|' +
                      QString::number(g.m_nGroupSort) + '|' + g.m_strLogoURL + '|' + g.m_strGroupName + '|' +
                      g.m_strGroupDesc + '|' + QString::number(g.m_nMemberCount) + '|' +
                      item.owner.m_strUserID + '|' + item.owner.m_strNick + '|' + g.m_strAdminNames);
    }
    for (const std::string& page : pages) {
        document.SetDoc(page.c_str());
        // A new adapter for each page means the loop below sees the members of this page alone,
        // while the CXML object is reused through SetDoc.
        GetMemberListAdapter members;
        members.parser(&document);
        for (const MemberListItem& item : members.m_members) {
            const CGroupMemberDetail& m = item.member;
            out.push_back(m.m_strUserID + '|' + QString::number(m.m_nAffiliation) + '|' + m.m_strLogoURL +
                          '|' + m.m_strNick + '|' + m.m_strDesc + '|' + m.m_strStatus);
        }
    }
    return out;
}

QString ReadText(QXmlStreamReader& reader)
{
    // Text inside nested elements is included instead of raising a parse error. The reader is left
    // on the element's end tag, which the readNextStartElement loops of the callers rely on to
    // move to the next sibling.
    return reader.readElementText(QXmlStreamReader::IncludeChildElements);
}

QString BeforeAt(const QString& text)
{
    const int at = text.indexOf(QLatin1Char('@'));
    return at < 0 ? text : text.left(at);
}

// Walks each text once, forward only. The group and query elements are entered by just continuing
// the loop, and the end tag of query makes readNextStartElement return false, which ends the pass.
Fields ReferenceFields(const std::string& list, const std::vector<std::string>& pages)
{
    Fields out;
    {
        // fromRawData does not copy the bytes, so the string has to outlive the reader; both texts
        // belong to the caller and do.
        QXmlStreamReader reader(QByteArray::fromRawData(list.data(), int(list.size())));
        while (reader.readNextStartElement()) {
            if (reader.name() == QLatin1String("group") || reader.name() == QLatin1String("query"))
                continue;
            if (reader.name() != QLatin1String("item")) {
                // Without the skip, the next call would meet the end tag of this element, such as
                // "to", return false and end the loop before the query is reached.
                reader.skipCurrentElement();
                continue;
            }
            // Taken before the children are read, because the reader gives attributes only for the
            // start element it stands on.
            const QXmlStreamAttributes a = reader.attributes();
            // A "fixed" group has its real type in fixtype; for other values the type attribute
            // itself is used.
            const QString type = a.value(QLatin1String("type")) == QLatin1String("fixed")
                                     ? a.value(QLatin1String("fixtype")).toString()
                                     : a.value(QLatin1String("type")).toString();
            QString name, desc, count, owner, ownerNick, admins;
            while (reader.readNextStartElement()) {
                const auto n = reader.name();
                if (n == QLatin1String("groupname"))
                    name = ReadText(reader);
                else if (n == QLatin1String("groupdesc"))
                    desc = ReadText(reader);
                else if (n == QLatin1String("membercount"))
                    count = ReadText(reader);
                else if (n == QLatin1String("owner")) {
                    owner = BeforeAt(reader.attributes().value(QLatin1String("jid")).toString());
                    // Each nick read replaces the one before, which is enough here since the list
                    // gives an owner and an admin one nick each.
                    while (reader.readNextStartElement())
                        ownerNick = ReadText(reader);
                } else if (n == QLatin1String("admin")) {
                    while (reader.readNextStartElement())
                        admins = ReadText(reader);
                } else
                    reader.skipCurrentElement();
            }
            const QString jid = a.value(QLatin1String("jid")).toString();
            // Cuts the domain off, so "g12" followed by the domain becomes "g12". If the domain is
            // not found, indexOf gives -1 and left(-1) keeps the whole text.
            out.push_back(jid.left(jid.indexOf(QString::fromStdString(GroupDomain()))) + '|' +
                          QString::number(StringToGroupType(type)) + '|' +
                          QString::number(a.value(QLatin1String("sort")).toInt()) + '|' +
                          a.value(QLatin1String("logo")).toString() + '|' + name + '|' + desc + '|' +
                          QString::number(count.toInt()) + '|' + owner + '|' + ownerNick + '|' + admins);
        }
    }
    for (const std::string& page : pages) {
        QXmlStreamReader reader(QByteArray::fromRawData(page.data(), int(page.size())));
        while (reader.readNextStartElement()) {
            if (reader.name() == QLatin1String("group") || reader.name() == QLatin1String("query"))
                continue;
            if (reader.name() != QLatin1String("item")) {
                reader.skipCurrentElement();
                continue;
            }
            const QXmlStreamAttributes a = reader.attributes();
            QString nick, desc, status;
            while (reader.readNextStartElement()) {
                const auto n = reader.name();
                if (n == QLatin1String("groupnick"))
                    nick = ReadText(reader);
                else if (n == QLatin1String("desc"))
                    desc = ReadText(reader);
                else if (n == QLatin1String("status"))
                    status = ReadText(reader);
                else
                    reader.skipCurrentElement();
            }
            out.push_back(
                BeforeAt(a.value(QLatin1String("jid")).toString()) + '|' +
                QString::number(StringToAffiliation(a.value(QLatin1String("affiliation")).toString())) + '|' +
                a.value(QLatin1String("logo")).toString() + '|' + nick + '|' + desc + '|' + status);
        }
    }
    return out;
}

// Times each round separately, in milliseconds, and takes the middle one, so a few rounds
// disturbed by other work do not shift the result. Each time includes building the field lines and
// freeing them, for both readers alike.
template <typename Run>
double Median(Run run)
{
    std::vector<double> times;
    for (int r = 0; r < kRounds; ++r) {
        QElapsedTimer timer;
        timer.start();
        run();
        times.push_back(timer.nsecsElapsed() / 1e6);
    }
    std::sort(times.begin(), times.end());
    return times[times.size() / 2];
}

}  // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const std::string list = ListDocument();
    std::vector<std::string> pages;
    for (int p = 1; p <= kPages; ++p)
        pages.push_back(PageDocument(p));

    // This untimed pass also reads the group domain for the first time, so that cost stays out of
    // the measurements.
    Fields adapters = AdapterFields(list, pages);
    Fields reference = ReferenceFields(list, pages);
    // Sorting makes the comparison independent of the order in which the adapters hold their
    // items. Duplicates stay in place, so an item read twice still fails the check.
    std::sort(adapters.begin(), adapters.end());
    std::sort(reference.begin(), reference.end());
    // The count is tested as well as equality, since two readers that both found nothing would
    // otherwise agree.
    if (adapters.size() != size_t(kGroups + kPages * kPageSize) || adapters != reference) {
        std::fprintf(stderr, "the adapters and the reference read different fields (%zu and %zu lines)\n",
                     adapters.size(), reference.size());
        // Shows the first differing pair only: after sorting, one missing line shifts all that
        // follow. If one side is just a shorter beginning of the other, the counts above are the
        // only hint.
        for (size_t i = 0; i < adapters.size() && i < reference.size(); ++i)
            if (adapters[i] != reference[i]) {
                std::fprintf(stderr, "  %s\n  %s\n", adapters[i].toUtf8().constData(),
                             reference[i].toUtf8().constData());
                break;
            }
        return 1;
    }
    const double a = Median([&] { AdapterFields(list, pages); });
    const double b = Median([&] { ReferenceFields(list, pages); });
    std::printf("a %d-group list answer and %d pages of %d members (%zu bytes), median of %d rounds\n",
                kGroups, kPages, kPageSize, list.size() + pages.size() * pages[0].size(), kRounds);
    std::printf("  group adapters                  %9.2f ms\n", a);
    std::printf("  QXmlStreamReader, same fields   %9.2f ms  (same fields)\n", b);
    std::printf("  ratio adapters / reference      %9.2f  (target at most 3) %s\n", a / b,
                benchsupport::AtMost(b > 0 ? a / b : 0.0, 3));
    // A missed ratio is only printed; the exit code is 1 solely when the fields differ.
    return 0;
}
