// The group tab's two hot paths, each beside its reference in the same run:
// - the enterprise branch of 5,000 tree groups (five levels, every group under a father listed
//   before or after it) built from the portal's flat list through the id index, against one direct
//   fill of a QStandardItemModel with the same tree in parent order (the lower bound); both models
//   are compared row by row and must be the same;
// - 1,000 group rows painted offscreen into a QImage by the group list's painter (head, owner mark
//   and policy badge, the mark and badge pictures kept in the pixmap cache), against the standard
//   QStyledItemDelegate over the same model.
// Prints the median of each and the ratios (ours / reference; the target is at most 2 for both).
#include "bench/common/Targets.h"
#include "client/UI/Group/GroupListWidget.h"
#include "client/UI/Group/GroupTreeView.h"

#include <QtCore/QElapsedTimer>
#include <QtCore/QTemporaryDir>
#include <QtGui/QPainter>
#include <QtGui/QStandardItemModel>
#include <QtWidgets/QApplication>

#include <algorithm>
#include <cstdio>
#include <random>
#include <vector>

namespace {

constexpr int kGroups = 5000;
constexpr int kRows = 1000;
constexpr int kRounds = 9;

double Median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

// A tree of kGroups groups: ten roots, each later group under a random earlier one; the list is
// shuffled so that fathers come after their children as often as before.
QList<CTreeGroupItem> MakeTree()
{
    std::mt19937 random(7);
    QList<CTreeGroupItem> groups;
    std::vector<int> sons(kGroups, 0);
    std::vector<int> father(kGroups, -1);
    for (int i = 10; i < kGroups; ++i) {
        father[i] = static_cast<int>(random() % i);
        ++sons[father[i]];
    }
    for (int i = 0; i < kGroups; ++i) {
        CTreeGroupItem g;
        g.groupid = QStringLiteral("org.%1").arg(i);
        g.groupname = QString::fromUtf8("部门 %1").arg(i);
        g.fatherid = father[i] < 0 ? QString() : QStringLiteral("org.%1").arg(father[i]);
        g.ifhasson = sons[i] ? QStringLiteral("1") : QStringLiteral("0");
        g.ownerid = QStringLiteral("owner");
        g.orgname = QStringLiteral("org");
        g.grouprelationid = QStringLiteral("rel%1").arg(i);
        groups.append(g);
    }
    std::shuffle(groups.begin(), groups.end(), random);
    return groups;
}

QStandardItem* Top(QStandardItemModel& model)
{
    model.clear();
    auto* top = new QStandardItem(QString::fromUtf8("我的企业群"));
    top->setData(QStringLiteral("10000MyTreeGroup"), KOVXU::kRoleGroupId);
    model.appendRow(top);
    return top;
}

// The reference: the same rows and roles, appended under parents already made, in the order the
// branch has them (children in list order), with no look-ups beyond the prepared order.
void DirectFill(QStandardItem* top, const QList<CTreeGroupItem>& groups,
                const std::vector<std::pair<int, int>>& order, const QIcon& icon)
{
    std::vector<QStandardItem*> made(groups.size() + 1, nullptr);
    made[groups.size()] = top;
    for (const auto& step : order) {
        const CTreeGroupItem& g = groups[step.first];
        auto* row = new QStandardItem(g.groupname);
        row->setData(QStringLiteral("2"), KOVXU::kRoleNodeKind);
        row->setData(icon, Qt::DecorationRole);
        row->setData(g.groupid, KOVXU::kRoleGroupId);
        row->setData(g.ownerid, KOVXU::kRoleUnread);
        row->setData(g.orgname, KOVXU::kRolePicturePath);
        row->setData(g.grouprelationid, KOVXU::kRoleMark);
        row->setData(g.ifhasson, KOVXU::kRolePolicy);
        row->setData(g.grouprelationid, KOVXU::kRoleBadge);
        row->setData(QStringLiteral("1"), 45);
        made[step.second]->appendRow(row);
        made[step.first] = row;
        if (g.ifhasson != QLatin1String("1")) {
            auto* placeholder = new QStandardItem(QString());
            placeholder->setData(QStringLiteral("2"), KOVXU::kRoleNodeKind);
            placeholder->setData(QStringLiteral("10000test"), KOVXU::kRoleGroupId);
            placeholder->setData(icon, Qt::DecorationRole);
            row->appendRow(placeholder);
        }
    }
}

// (record, parent record or groups.size() for the top) in parent order, worked out beforehand.
std::vector<std::pair<int, int>> ParentOrder(const QList<CTreeGroupItem>& groups)
{
    QHash<QString, QVector<int>> kids;
    for (int i = 0; i < groups.size(); ++i)
        kids[groups[i].fatherid].append(i);
    std::vector<std::pair<int, int>> order;
    std::vector<std::pair<int, int>> todo;
    for (int i : kids.value(QString()))
        todo.emplace_back(i, groups.size());
    std::reverse(todo.begin(), todo.end());
    while (!todo.empty()) {
        const auto step = todo.back();
        todo.pop_back();
        order.push_back(step);
        const QVector<int> children = kids.value(groups[step.first].groupid);
        for (int k = children.size() - 1; k >= 0; --k)
            todo.emplace_back(children[k], step.first);
    }
    return order;
}

bool Same(QStandardItem* a, QStandardItem* b)
{
    if (a->rowCount() != b->rowCount() || a->text() != b->text())
        return false;
    for (int role : {int(KOVXU::kRoleGroupId), int(KOVXU::kRoleNodeKind), int(KOVXU::kRolePolicy), 45})
        if (a->data(role) != b->data(role))
            return false;
    for (int i = 0; i < a->rowCount(); ++i)
        if (!Same(a->child(i), b->child(i)))
            return false;
    return true;
}

double PaintAll(QAbstractItemDelegate& delegate, QStandardItemModel& model, QStandardItem* parent,
                QImage& image, QWidget* view)
{
    QElapsedTimer timer;
    timer.start();
    QPainter painter(&image);
    QStyleOptionViewItem option;
    option.decorationSize = QSize(38, 38);
    option.font = QApplication::font();
    option.widget = view;
    option.features |= QStyleOptionViewItem::HasDecoration | QStyleOptionViewItem::HasDisplay;
    for (int row = 0; row < parent->rowCount(); ++row) {
        option.rect = QRect(0, (row % 17) * 58, 260, 58);
        option.state = QStyle::State_Enabled | (row % 7 == 0 ? QStyle::State_MouseOver : QStyle::State_None);
        delegate.paint(&painter, option, model.indexFromItem(parent->child(row)));
    }
    painter.end();
    return timer.nsecsElapsed() / 1e6;
}

}  // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);

    // ---- The enterprise branch ----
    const QList<CTreeGroupItem> groups = MakeTree();
    const std::vector<std::pair<int, int>> order = ParentOrder(groups);
    const QIcon icon(KOVXU::CachedPicture(QStringLiteral("../Resources/Skins_1/Icon/GroupTreeNormal.png")));
    std::vector<double> built, filled;
    QStandardItemModel ours, reference;
    for (int round = 0; round < kRounds; ++round) {
        QStandardItem* top = Top(ours);
        QHash<QString, QStandardItem*> index;
        QElapsedTimer timer;
        timer.start();
        KOVXU::BuildTreeBranch(top, groups, &index);
        built.push_back(timer.nsecsElapsed() / 1e6);
        QStandardItem* refTop = Top(reference);
        timer.restart();
        DirectFill(refTop, groups, order, icon);
        filled.push_back(timer.nsecsElapsed() / 1e6);
        if (!Same(top, refTop)) {
            std::printf("the branch and the direct fill differ\n");
            return 1;
        }
    }
    const double a = Median(built), b = Median(filled);
    std::printf(
        "enterprise branch of %d groups: index build %.2f ms, direct fill %.2f ms, ratio %.2f (target <= "
        "2) %s\n",
        kGroups, a, b, a / b, benchsupport::AtMost(b > 0 ? a / b : 0.0, 2));

    // ---- 1,000 painted group rows ----
    QTemporaryDir dir;
    const QString mark = dir.path() + "/FGroup_Owner.png";
    const QString badge = dir.path() + "/Message_status_2.png";
    QPixmap picture(16, 16);
    picture.fill(Qt::darkYellow);
    picture.save(mark);
    picture.fill(Qt::red);
    picture.save(badge);
    QPixmap head(38, 38);
    head.fill(Qt::darkCyan);
    const QIcon headIcon(head);
    QStandardItemModel model;
    auto* mine = new QStandardItem(QString::fromUtf8("我的群"));
    model.appendRow(mine);
    for (int i = 0; i < kRows; ++i) {
        auto* item = new QStandardItem(QString::fromUtf8("群 %1 的名字").arg(i));
        item->setData(headIcon, Qt::DecorationRole);
        item->setData(QStringLiteral("g%1").arg(i), KOVXU::kRoleGroupId);
        item->setData(QStringLiteral("0"), KOVXU::kRoleNodeKind);
        item->setData(i % 4 == 0 ? QString::fromUtf8("未读消息(3)") : QString(), KOVXU::kRoleUnread);
        item->setData(i % 3 == 0 ? 3 : 2, KOVXU::kRolePolicy);
        item->setData(badge, KOVXU::kRoleBadge);
        if (i % 10 == 0)
            item->setData(mark, KOVXU::kRoleMark);
        mine->appendRow(item);
    }
    KOVXU::GroupTreeView view;
    view.setModel(&model);
    KOVXU::GroupStyledItemDelegate* painter = view.painter();
    QStyledItemDelegate standard;
    QImage image(260, 17 * 58, QImage::Format_ARGB32_Premultiplied);
    PaintAll(*painter, model, mine, image, &view);
    PaintAll(standard, model, mine, image, &view);
    std::vector<double> painted, plain;
    for (int round = 0; round < 15; ++round) {
        painted.push_back(PaintAll(*painter, model, mine, image, &view));
        plain.push_back(PaintAll(standard, model, mine, image, &view));
    }
    const double c = Median(painted), d = Median(plain);
    std::printf(
        "group rows painted (%d): painter %.2f ms, standard delegate %.2f ms, ratio %.2f (target <= 2) %s\n",
        kRows, c, d, c / d, benchsupport::AtMost(d > 0 ? c / d : 0.0, 2));
    return 0;
}
