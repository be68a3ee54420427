// The contact picker's filter over 2,500 friends in 100 sections, typed one keystroke at a time
// (pinyin, characters, user ids), against the friends tab's local search over the same friends in
// the same run, both offscreen and painted after each keystroke. Prints the medians and their ratio
// (target: at most 1.5).
#include "bench/common/Targets.h"
#include "client/UI/ContactList/FriendsListWidget.h"
#include "client/UI/Group/ChoiceGroupMembers.h"
#include "client/UI/Group/GroupUiServices.h"
#include "client/UI/Widget/WLineEdit.h"
#include "tests/client/logic/fakes/OfflineMessageServices.h"

#include <QtCore/QElapsedTimer>
#include <QtWidgets/QApplication>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QListWidget>
#include <QtWidgets/QTreeWidget>

#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

constexpr int kFriends = 2500;
constexpr int kSections = 100;
constexpr double kTargetRatio = 1.5;

const char* const kSurnames[] = {"王", "李", "张", "刘", "陈", "杨", "赵", "黄", "周", "吴"};
const char* const kGiven[] = {"伟", "芳", "娜", "敏", "静", "磊", "洋", "勇",
                              "艳", "杰", "涛", "明", "超", "霞", "平"};

// Reads the index as mixed digits: i % 10 picks the surname, (i / 10) % 15 and (i / 150) % 15 the
// two given characters. Friend 1234 takes entries 4, 3 and 8 and is named 陈敏艳. Names repeat after
// 10 * 15 * 15 = 2,250 friends, so the last 250 share theirs with the first 250; only the ids stay
// unique.
CFriendSummary Friend(int i)
{
    CFriendSummary f;
    // Padding to four digits gives the typed text "friend012" ten ids that start with it,
    // friend0120 to friend0129.
    f.m_strUserID = QStringLiteral("friend%1").arg(i, 4, 10, QLatin1Char('0'));
    f.m_strSysID = QStringLiteral("s%1").arg(i);
    f.m_strNickName = QString::fromUtf8(kSurnames[i % 10]) + QString::fromUtf8(kGiven[(i / 10) % 15]) +
                      QString::fromUtf8(kGiven[(i / 150) % 15]);
    f.m_strSectionID = QStringLiteral("0");
    f.SetPresence(7);
    return f;
}

// Serves the sections from memory, so filling the public map is all the setup needed; group
// members are always empty.
class BenchServices : public KOVXU::GroupUiServices
{
public:
    QMap<QString, FriendSectionInfo> FriendSections() override { return sections; }
    QMap<QString, CGroupMemberSummary> GroupMembers(const QString&) override { return {}; }
    QMap<QString, FriendSectionInfo> sections;
};

double Median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    // For an even count this is the upper of the two middle values; an empty run gives 0, which
    // the ratio below checks for.
    return v.empty() ? 0 : v[v.size() / 2];
}

// Types each text as growing prefixes and times the text change together with its paint. The five
// texts have 27 characters, so three passes give 81 samples.
template <class Type>
std::vector<double> TypeKeys(const QStringList& typed, Type type, std::function<void()> paint)
{
    std::vector<double> ms;
    for (int rep = 0; rep < 3; ++rep) {
        for (const QString& text : typed) {
            for (int n = 1; n <= text.size(); ++n) {
                QElapsedTimer each;
                each.start();
                type(text.left(n));
                paint();
                ms.push_back(each.nsecsElapsed() / 1e6);
            }
            // Clearing happens outside the timer, and the events it leaves are drained here, so
            // the next text starts from an empty field without paying for this one.
            type(QString());
            QCoreApplication::processEvents();
        }
    }
    return ms;
}

}  // namespace

int main(int argc, char** argv)
{
    // Has to come before the QApplication, which picks its platform plugin while being
    // constructed.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    // The message manager the friends tab's rows ask: a session that is not logged in.
    OfflineMessageServices messages;
    MessageManagerServices::Set(&messages);
    BenchServices services;
    for (int s = 0; s < kSections; ++s) {
        FriendSectionInfo section;
        section.m_strSectionID = QString::number(s + 1);
        section.m_strName = QStringLiteral("Section %1").arg(s);
        services.sections.insert(section.m_strSectionID, section);
    }
    KOVXU::FriendsListWidget tab;
    tab.resize(280, 520);
    tab.show();
    tab.Refresh();
    for (int i = 0; i < kFriends; ++i) {
        const CFriendSummary f = Friend(i);
        // The key must match the ids "1" to "100" made above: friend 250 goes to section "51", and
        // each section gets 25 friends.
        services.sections[QString::number(i % kSections + 1)].m_mapMembers.insert(f.m_strUserID, f);
        tab.onNewFriendNeedAdd(f);
    }
    KOVXU::GroupUiServices::Install(&services);
    KOVXU::ChoiceGroupMembers picker(nullptr);
    // The picker lives on the stack, so Qt must not delete it on close.
    picker.setAttribute(Qt::WA_DeleteOnClose, false);
    picker.show();
    QCoreApplication::processEvents();

    const QStringList typed = {QStringLiteral("wangwei"), QString::fromUtf8("李芳"),
                               QStringLiteral("friend012"), QStringLiteral("ZHANG"), QStringLiteral("chen")};
    const std::vector<double> reference = TypeKeys(
        typed, [&](const QString& t) { tab.searchLocalLineEdit->setText(t); },
        [&] {
            // repaint() draws at once, where update() would only post an event and leave the
            // drawing out of the measured time.
            if (tab.searchList()->isVisible())
                tab.searchList()->repaint();
        });
    const std::vector<double> ours = TypeKeys(
        typed, [&](const QString& t) { picker.form().lineEditSearch->setText(t); },
        [&] { picker.form().treeWidgetAll->viewport()->repaint(); });
    const double ref = Median(reference);
    // TypeKeys left both fields empty, so setting the text here is a real change that runs the
    // filter again, after all timing is done.
    std::printf(
        "  rows shown for \"chen\": tab %d, picker %d\n",
        [&] {
            tab.searchLocalLineEdit->setText(QStringLiteral("chen"));
            return tab.searchList()->count();
        }(),
        [&] {
            picker.form().lineEditSearch->setText(QStringLiteral("chen"));
            return picker.form().treeWidgetAll->topLevelItemCount();
        }());
    const double own = Median(ours);
    std::printf("contact picker filter, %d friends in %d sections, one keystroke (median of %zu)\n", kFriends,
                kSections, ours.size());
    std::printf("  friends tab local search: %8.3f ms\n", ref);
    std::printf("  picker filter:            %8.3f ms\n", own);
    std::printf("  ratio %.2f (target at most %.1f) %s\n", ref > 0 ? own / ref : 0.0, kTargetRatio,
                benchsupport::AtMost(ref > 0 ? own / ref : 0.0, kTargetRatio));
    // The installed pointer refers to a local of main, so it is withdrawn before that object is
    // destroyed.
    KOVXU::GroupUiServices::Install(nullptr);
    return 0;
}
