// 1,000 member rows of a group painted offscreen into a QImage by the member list's painter, and,
// in the same run over the same model, by the standard QStyledItemDelegate. Every row carries a
// 25x25 head, a presence icon and, for every tenth row, the owner mark; the painter keeps the
// pictures it loaded, so a paint reads no file. Then a panel-style lookup of 2,000 rows by user id
// through a hash against the linear walk over the model. Prints the median of each and the ratios
// (painter / standard; the target is at most 2).
#include "bench/common/Targets.h"
#include "client/UI/Group/MemberTreeView.h"

#include <QtCore/QDir>
#include <QtCore/QElapsedTimer>
#include <QtCore/QHash>
#include <QtCore/QTemporaryDir>
#include <QtGui/QPainter>
#include <QtGui/QStandardItemModel>
#include <QtWidgets/QApplication>

#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

constexpr int kRows = 1000;
constexpr int kRounds = 15;

double Median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

double PaintAll(QAbstractItemDelegate& delegate, QStandardItemModel& model, QImage& image)
{
    QElapsedTimer timer;
    timer.start();
    QPainter painter(&image);
    QStyleOptionViewItem option;
    option.decorationSize = QSize(25, 25);
    option.font = QApplication::font();
    for (int row = 0; row < model.rowCount(); ++row) {
        option.rect = QRect(0, (row % 30) * 34, 220, 34);
        option.state = QStyle::State_Enabled | (row % 7 == 0 ? QStyle::State_MouseOver : QStyle::State_None);
        delegate.paint(&painter, option, model.index(row, 0));
    }
    painter.end();
    return timer.nsecsElapsed() / 1e6;
}

}  // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QTemporaryDir dir;
    const QString mark = dir.path() + "/mark.png";
    const QString status = dir.path() + "/status.png";
    QPixmap picture(40, 40);
    picture.fill(Qt::darkYellow);
    picture.save(mark);
    QPixmap dot(10, 10);
    dot.fill(Qt::green);
    dot.save(status);
    QPixmap head(25, 25);
    head.fill(Qt::darkCyan);
    const QIcon headIcon(head);

    QStandardItemModel model;
    for (int i = 0; i < kRows; ++i) {
        auto* item = new QStandardItem(QString::fromUtf8("成员 %1 的名字").arg(i));
        item->setData(headIcon, Qt::DecorationRole);
        item->setData(QStringLiteral("u%1").arg(i), KOVXU::kMemberIdRole);
        item->setData(i % 3 == 0 ? 8 : 7, KOVXU::kMemberPresenceRole);
        item->setData(status, KOVXU::kMemberStatusIconRole);
        if (i % 10 == 0)
            item->setData(mark, KOVXU::kMemberMarkRole);
        model.appendRow(item);
    }
    KOVXU::MemberStyledItemDelegate painter;
    QStyledItemDelegate standard;
    QImage image(220, 30 * 34, QImage::Format_ARGB32_Premultiplied);
    PaintAll(painter, model, image);
    PaintAll(standard, model, image);
    std::vector<double> ours, reference;
    for (int round = 0; round < kRounds; ++round) {
        ours.push_back(PaintAll(painter, model, image));
        reference.push_back(PaintAll(standard, model, image));
    }
    const double a = Median(ours), b = Median(reference);
    std::printf(
        "member rows painted (%d): painter %.2f ms, standard delegate %.2f ms, ratio %.2f (target <= 2) %s\n",
        kRows, a, b, a / b, benchsupport::AtMost(b > 0 ? a / b : 0.0, 2));

    // Rows of a 2,000-member panel found by user id: the panel's hash against a walk of the model.
    QStandardItemModel big;
    QHash<QString, QStandardItem*> rows;
    for (int i = 0; i < 2000; ++i) {
        auto* item = new QStandardItem(QStringLiteral("m%1").arg(i));
        item->setData(QStringLiteral("u%1").arg(i), KOVXU::kMemberIdRole);
        big.appendRow(item);
        rows.insert(QStringLiteral("u%1").arg(i), item);
    }
    std::vector<double> hashed, walked;
    for (int round = 0; round < 5; ++round) {
        QElapsedTimer timer;
        timer.start();
        int found = 0;
        for (int i = 0; i < 2000; ++i)
            found += rows.value(QStringLiteral("u%1").arg(i)) != nullptr;
        hashed.push_back(timer.nsecsElapsed() / 1e6);
        timer.restart();
        int walkedFound = 0;
        for (int i = 0; i < 2000; ++i) {
            const QString id = QStringLiteral("u%1").arg(i);
            for (int r = 0; r < big.rowCount(); ++r)
                if (big.item(r)->data(KOVXU::kMemberIdRole).toString() == id) {
                    ++walkedFound;
                    break;
                }
        }
        walked.push_back(timer.nsecsElapsed() / 1e6);
        if (found != walkedFound)
            return 1;
    }
    std::printf("2,000 rows found by id: hash %.2f ms, model walk %.2f ms, ratio %.4f\n", Median(hashed),
                Median(walked), Median(hashed) / Median(walked));
    return 0;
}
