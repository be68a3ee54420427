// The emotion picker on the fixture tables: grids, the pages and buttons of each mode, the two
// chartlet sets, and what a click on each kind of cell reports.
#include "client/UI/Base/MsgListWidget/MsgTextHelpers.h"
#include "client/UI/Widget/Input/MsgFaceWidget.h"
#include "tests/client/UI/common/EmotionFixture.h"

#include <gtest/gtest.h>

#include <QtCore/QRegularExpression>
#include <QtTest/QSignalSpy>

using KOVXU::MsgFaceWidget;

namespace {

// Loads the fixture tables ahead of each test body, so a picker built there finds them already in
// place.
class FaceWidget : public ::testing::Test
{
protected:
    void SetUp() override { uitest::UseEmotionFixture(); }
};

// Finds a chartlet table by its object name, where set counts from 1. The result is null when the
// picker has no such child, so callers check it before use.
QTableWidget* ChartletTable(MsgFaceWidget& picker, int set)
{
    return picker.findChild<QTableWidget*>(QStringLiteral("chartletTable%1").arg(set));
}

TEST_F(FaceWidget, GridRows)
{
    struct Case
    {
        int cells;
        int columns;
        int rows;
    };
    // A remainder adds a row: 25 cells in 10 columns give 2 full rows plus 1, while 20 give
    // exactly 2. A count below one full row still gives two, as 5 in 10 and 1 in 4 show, and zero
    // cells give none.
    const Case cases[] = {{25, 10, 3}, {20, 10, 2}, {5, 10, 2}, {0, 10, 0}, {9, 4, 3}, {1, 4, 2}, {4, 4, 1}};
    for (const Case& c : cases)
        EXPECT_EQ(KOVXU::FaceGridRows(c.cells, c.columns), c.rows) << c.cells << " in " << c.columns;
}

TEST_F(FaceWidget, ModesOfferTheirPagesAndButtons)
{
    struct Case
    {
        int mode;
        bool chartlets;
        bool symbols;
    };
    // The mode works like two bits: 1 adds the symbols, 2 adds the chartlets, and 3 has both.
    const Case cases[] = {{0, false, false}, {1, false, true}, {2, true, false}, {3, true, true}};
    for (const Case& c : cases) {
        MsgFaceWidget picker(nullptr, c.mode);
        // The picker is never shown here, and isVisible() is false for children of an unshown
        // window, so the checks ask isHidden() instead.
        EXPECT_FALSE(picker.btEmotion_->isHidden());
        EXPECT_EQ(!picker.btDoMaps_->isHidden(), c.chartlets) << c.mode;
        EXPECT_EQ(!picker.btSymbol_->isHidden(), c.symbols) << c.mode;
        EXPECT_EQ(picker.chartletStack() != nullptr, c.chartlets) << c.mode;
        EXPECT_EQ(picker.findChild<QTableWidget*>(QStringLiteral("symbolTableWidget")) != nullptr, c.symbols);
    }
    // A mode outside 0 to 3 still builds: its emotion grid stays without rows, the chartlet button
    // is not hidden and the size is the fixed one.
    MsgFaceWidget other(nullptr, 7);
    EXPECT_EQ(other.tableWidget->rowCount(), 0);
    EXPECT_FALSE(other.btDoMaps_->isHidden());
    EXPECT_EQ(other.size(), QSize(375, 182));
}

TEST_F(FaceWidget, EmotionGridAndClick)
{
    MsgFaceWidget picker(nullptr, 0);
    QTableWidget* grid = picker.tableWidget;
    EXPECT_EQ(grid->columnCount(), 10);
    EXPECT_EQ(grid->rowCount(), 2);  // two emotions: one row, and the row the remainder adds
    EXPECT_EQ(grid->columnWidth(3), 36);
    ASSERT_TRUE(grid->item(0, 0));
    EXPECT_EQ(grid->item(0, 0)->toolTip(), QStringLiteral("smile"));
    EXPECT_EQ(grid->item(0, 1)->toolTip(), QStringLiteral("cry"));

    QSignalSpy face(&picker, &MsgFaceWidget::signalSelectedFaceFile);
    picker.show();
    // The slot is called with the item directly, so the test needs no mouse position inside the
    // grid.
    picker.onClickedFaceCell(grid->item(0, 1));
    ASSERT_EQ(face.count(), 1);
    EXPECT_EQ(face.at(0).at(0).toString(), uitest::EmotionPicture(QStringLiteral("cry")));
    EXPECT_TRUE(picker.isVisible());
    picker.onClickedFaceCell(nullptr);
    // The item carries its picture path under Qt::UserRole. Neither the null item nor this path
    // emits anything, so the count stays at 1.
    QTableWidgetItem missing;
    missing.setData(Qt::UserRole, QStringLiteral("../Resources/Emotion/exp_gone.png"));
    picker.onClickedFaceCell(&missing);
    EXPECT_EQ(face.count(), 1);
}

TEST_F(FaceWidget, ChartletSetsAndChoice)
{
    MsgFaceWidget picker(nullptr, 3);
    QTableWidget* one = ChartletTable(picker, 1);
    QTableWidget* two = ChartletTable(picker, 2);
    ASSERT_TRUE(one && two);
    EXPECT_EQ(one->columnCount(), 4);
    // Nine chartlets in four columns need three rows, so the ninth, at index 8, lands in row 2,
    // column 0.
    EXPECT_EQ(one->rowCount(), 3);
    EXPECT_EQ(two->rowCount(), 2);
    EXPECT_EQ(one->columnWidth(0), 89);
    EXPECT_EQ(one->rowHeight(0), 89);
    // The later "a9" replaced the earlier one; the nameless tag and set 3 are not shown.
    EXPECT_EQ(one->item(2, 0)->toolTip(), QStringLiteral("九"));
    EXPECT_EQ(one->item(2, 0)->data(Qt::UserRole).toString(), QStringLiteral("001/9b.png"));
    EXPECT_EQ(KOVXU::ChartletSet(1).size(), 9);
    EXPECT_EQ(GetChartletTable().size(), 11);

    // The ids count from 0, unlike the set numbers in the table names: 1 turns to the second page,
    // and 2 leaves the page as it was.
    picker.onClickedChartletButton(1);
    EXPECT_EQ(picker.chartletStack()->currentIndex(), 1);
    picker.onClickedChartletButton(2);
    EXPECT_EQ(picker.chartletStack()->currentIndex(), 1);

    QSignalSpy chartlet(&picker, &MsgFaceWidget::signalChartlet);
    picker.show();
    picker.onClickedChartletCell(one->item(0, 0));
    // Choosing a chartlet hides the picker, unlike choosing an emotion, so it is shown again
    // before the second choice.
    picker.show();
    picker.onClickedChartletCell(one->item(0, 1));
    ASSERT_EQ(chartlet.count(), 2);
    EXPECT_FALSE(picker.isVisible());
    EXPECT_EQ(chartlet.at(0).at(1).toString(), QStringLiteral("一1"));
    EXPECT_EQ(chartlet.at(0).at(2).toString(), QStringLiteral("001/1.png"));
    // The first argument is an id made for the choice itself. Two choices must not share one.
    const QString id1 = chartlet.at(0).at(0).toString();
    const QString id2 = chartlet.at(1).at(0).toString();
    EXPECT_NE(id1, id2);
    // Five groups of lowercase hex digits, 8 + 4 + 4 + 4 + 12 = 32, joined by four underscores
    // make the 36 characters checked below.
    const QRegularExpression form(
        QStringLiteral("^[0-9a-f]{8}_[0-9a-f]{4}_[0-9a-f]{4}_[0-9a-f]{4}_[0-9a-f]{12}$"));
    EXPECT_TRUE(form.match(id1).hasMatch()) << id1.toStdString();
    EXPECT_EQ(id1.size(), 36);
}

TEST_F(FaceWidget, SymbolsAndPageButtons)
{
    MsgFaceWidget picker(nullptr, 1);
    auto* symbols = picker.findChild<QTableWidget*>(QStringLiteral("symbolTableWidget"));
    ASSERT_TRUE(symbols);
    EXPECT_EQ(symbols->columnCount(), 4);
    EXPECT_EQ(symbols->rowCount(), 2);
    EXPECT_EQ(symbols->columnWidth(0), 89);
    EXPECT_EQ(symbols->item(0, 1)->text(), QStringLiteral("<3"));
    EXPECT_EQ(symbols->item(0, 1)->toolTip(), QStringLiteral("heart"));

    QSignalSpy text(&picker, &MsgFaceWidget::signalSymbolText);
    picker.show();
    picker.onClickedSymbolCell(symbols->item(0, 0));
    picker.onClickedSymbolCell(symbols->item(0, 2));  // empty symbol
    // Two cells were clicked but one text arrived, because a cell without a symbol reports
    // nothing.
    ASSERT_EQ(text.count(), 1);
    EXPECT_EQ(text.at(0).at(0).toString(), QStringLiteral("(^_^)"));
    EXPECT_TRUE(picker.isVisible());

    picker.btSymbol_->click();
    // The symbol page keeps index 2 even in this mode, where the chartlet button is hidden.
    EXPECT_EQ(picker.stackedWidget->currentIndex(), 2);
    picker.btEmotion_->click();
    EXPECT_EQ(picker.stackedWidget->currentIndex(), 0);
}

}  // namespace
