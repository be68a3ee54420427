/*
 * Builds the picker for emotions, text symbols and chartlets and turns clicks on its cells into
 * signals. The constructor sets up the form, then the window, then the pages its mode asks for,
 * because the pages need the form's widgets and the fixed width. Symbols and chartlets come from
 * XML files that are read while the process-wide tables are still empty. Each cell carries what
 * its click handler needs in its text, tool tip or user data, so the handlers do not go back to
 * the tables.
 */
#include "client/UI/Widget/Input/MsgFaceWidget.h"

#include "client/core/KovTextFunctions.h"

#include <QtCore/QEvent>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtWidgets/QHeaderView>
#include <QtWidgets/QLabel>

#include <QtXml/QDomDocument>

namespace KOVXU {

namespace {

// Relative paths, resolved against the working directory of the process.
const QString kChartletFile = QStringLiteral("../Resources/Chartlet/Chartlet.xml");
const QString kSymbolFile = QStringLiteral("../Resources/TextSymbols/TextSymbols.xml");
// Stripped from a chartlet's picture path, so signalChartlet carries a path relative to this
// folder.
const QString kChartletFolder = QStringLiteral("../Resources/Chartlet/");

// Holds the two chartlet sets for the life of the process. Set 2 is the second entry and any other
// number gives the first, so the index stays in range.
PickerTable& ChartletSetStorage(int set)
{
    static PickerTable sets[2];
    return sets[set == 2 ? 1 : 0];
}

// Keeps a picker's rows whole in its visible area: whenever the area changes size, the rows share
// its height so that as many rows as fit at about their wanted height are all shown entirely
// (a fixed row height left the last visible row cut off at the lower edge).
class WholeRows : public QObject
{
public:
    // The table is the parent, so the object is deleted with it and callers need not keep the
    // pointer. Nothing is fitted until the first resize.
    WholeRows(QTableWidget* table, int wanted) : QObject(table), m_table(table), m_wanted(wanted)
    {
        table->viewport()->installEventFilter(this);
    }
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() == QEvent::Resize)
            fit();
        // The event is only observed; returning true would keep the resize from the table itself.
        return false;
    }
    void fit()
    {
        const int height = m_table->viewport()->height();
        // Before the first layout the area can have no height, and the rows are then left alone.
        if (height <= 0)
            return;
        // Rounds to the nearest number of rows. With 30 wanted, a height of 154 gives (154 + 15) /
        // 30 = 5 rows of 30 pixels; a height of 10 would give 0, so at least 1 is used to avoid
        // dividing by zero.
        const int rows = qMax(1, (height + m_wanted / 2) / m_wanted);
        for (int r = 0; r < m_table->rowCount(); ++r)
            m_table->setRowHeight(r, height / rows);
    }

private:
    QTableWidget* m_table;
    int m_wanted;
};

void PrepareTable(QTableWidget* table)
{
    table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    table->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    table->horizontalHeader()->hide();
    table->verticalHeader()->hide();
}

// Loads a table once per process: reads the file only while the cache is empty.
bool LoadChartlets()
{
    if (!GetChartletTable().isEmpty())
        return true;
    PickerTable table;
    // A failed read stores nothing, so the next picker tries again.
    if (!ReadPickerTableFile(kChartletFile, table))
        return false;
    PickerTable one;
    PickerTable two;
    for (auto it = table.constBegin(); it != table.constEnd(); ++it) {
        // The folder in the picture path decides the set. An entry from neither folder stays in
        // the full table but is shown on no page. The first element exists because
        // ReadPickerTableFile stores two strings per entry.
        if (it.value().at(0).contains(QLatin1String("001/")))
            one.insert(it.key(), it.value());
        else if (it.value().at(0).contains(QLatin1String("002/")))
            two.insert(it.key(), it.value());
    }
    ChartletSetStorage(1) = one;
    ChartletSetStorage(2) = two;
    // A filled table makes later calls return early, so the sets have to be stored along with it.
    // Filling the table anywhere else would leave both sets empty.
    SetChartletTable(table);
    return true;
}

}  // namespace

// Counts the full rows and adds one for a remainder: 25 cells in 10 columns give 2 + 1 = 3 rows,
// 20 cells give 2. The column count must not be zero.
int FaceGridRows(int cells, int columns)
{
    if (cells <= 0)
        return 0;
    return qMax(1, cells / columns) + (cells % columns ? 1 : 0);
}

// Adds to the table without clearing it. True means that the file could be opened and parsed, not
// that it held entries, so callers check for an empty table themselves.
bool ReadPickerTableFile(const QString& path, PickerTable& table)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    QDomDocument doc;
    if (!doc.setContent(&file))
        return false;
    const QDomNodeList tags = doc.elementsByTagName(QStringLiteral("tag"));
    for (int i = 0; i < tags.count(); ++i) {
        const QDomNodeList children = tags.at(i).childNodes();
        // Every child node counts, including an XML comment, so a tag with anything besides its
        // three elements is skipped.
        if (children.count() != 3)
            continue;
        table.insert(children.at(0).toElement().text(),
                     QStringList{children.at(1).toElement().text(), children.at(2).toElement().text()});
    }
    return true;
}

// Both sets are empty until LoadChartlets has succeeded.
const PickerTable& ChartletSet(int set)
{
    return ChartletSetStorage(set);
}

// Mode 0 shows emotions alone, 1 adds symbols, 2 adds chartlets and 3 shows all three. The buttons
// of pages that were not asked for are hidden.
MsgFaceWidget::MsgFaceWidget(QWidget* parent, int FaceWidgetMode)
    : QWidget(parent), m_iFaceMode(FaceWidgetMode)
{
    setupUi(this);
    initWidget();
    if (m_iFaceMode >= 0 && m_iFaceMode <= 3)
        initEmotionPage();
    if (m_iFaceMode == 1 || m_iFaceMode == 3)
        initSymbolPage();
    if (m_iFaceMode == 2 || m_iFaceMode == 3)
        initChartletPage();
    if (m_iFaceMode == 0 || m_iFaceMode == 1)
        btDoMaps_->hide();
    if (m_iFaceMode == 0 || m_iFaceMode == 2)
        btSymbol_->hide();
}

MsgFaceWidget::~MsgFaceWidget() = default;

void MsgFaceWidget::initWidget()
{
    // The picker is picked from with the mouse alone and never takes the keyboard: shown or
    // clicked, it leaves its owner's window active, so what the user types next goes on into the
    // owner's editor. (A window of its own that took the focus would keep it: its owner counts as
    // active while a window of its own is, and asking the owner to be activated again does nothing.)
    setWindowFlags(Qt::Tool | Qt::FramelessWindowHint | Qt::WindowDoesNotAcceptFocus);
    setAttribute(Qt::WA_ShowWithoutActivating);
    setAttribute(Qt::WA_TranslucentBackground);
    // Must precede the page functions, which derive their column widths from width(): 375 / 4 - 4
    // = 89.
    setFixedSize(375, 182);
    m_pChartletStack = nullptr;
    connect(buttonGroup, &Q3ButtonGroup::clicked, this, &MsgFaceWidget::onClickedButtonGroup);
    PrepareTable(tableWidget);
    tableWidget->setIconSize(QSize(24, 24));
    connect(tableWidget, &QTableWidget::itemClicked, this, &MsgFaceWidget::onClickedFaceCell);
}

void MsgFaceWidget::initEmotionPage()
{
    const EmotionTable& table = GetEmotionTable();
    const int n = table.size();
    if (n == 0)
        return;
    tableWidget->setColumnCount(10);
    tableWidget->setRowCount(FaceGridRows(n, 10));
    int i = 0;
    for (auto it = table.constBegin(); it != table.constEnd(); ++it, ++i) {
        const QString path = it.value().first;
        QString tip = it.value().second;
        // A code such as "[abc]" is shown as "abc" in the tip.
        tip.remove(QLatin1Char('[')).remove(QLatin1Char(']'));
        auto* item = new QTableWidgetItem(QIcon(path), QString());
        // onClickedFaceCell reads the path back from here, as an icon does not reveal its file.
        item->setData(Qt::UserRole, path);
        item->setToolTip(tip);
        // Fills row by row: entry 23 goes to row 2, column 3. The table takes ownership of the
        // item.
        tableWidget->setItem(i / 10, i % 10, item);
    }
    // Ten columns of 36 take 360 of the 375 pixels; the horizontal scroll bar is off, so wider
    // ones would be cut.
    for (int c = 0; c < 10; ++c)
        tableWidget->setColumnWidth(c, 36);
}

void MsgFaceWidget::initSymbolPage()
{
    if (GetTextSymbolTable().isEmpty()) {
        PickerTable table;
        if (ReadPickerTableFile(kSymbolFile, table))
            SetTextSymbolTable(table);
    }
    const PickerTable& symbols = GetTextSymbolTable();
    // With no symbols the page stays empty and no table is created.
    if (symbols.isEmpty())
        return;
    auto* table = new QTableWidget(page_3);
    table->setObjectName(QStringLiteral("symbolTableWidget"));
    PrepareTable(table);
    connect(table, &QTableWidget::itemClicked, this, &MsgFaceWidget::onClickedSymbolCell);
    hPage3Layout_->addWidget(table);
    table->setColumnCount(4);
    table->setRowCount(FaceGridRows(symbols.size(), 4));
    int i = 0;
    for (auto it = symbols.constBegin(); it != symbols.constEnd(); ++it, ++i) {
        // value() gives an empty string where the list is too short, while at() requires the index
        // to exist.
        auto* item = new QTableWidgetItem(QIcon(), it.value().value(0));
        item->setToolTip(it.value().value(1));
        table->setItem(i / 4, i % 4, item);
    }
    for (int c = 0; c < 4; ++c)
        table->setColumnWidth(c, width() / 4 - 4);
    new WholeRows(table, 30);
}

void MsgFaceWidget::initChartletPage()
{
    // Leaves m_pChartletStack null, which onClickedChartletButton checks for.
    if (!LoadChartlets() || GetChartletTable().isEmpty())
        return;
    m_pChartletStack = new QStackedWidget(page_2);
    m_pChartletStack->setObjectName(QStringLiteral("chartletStack"));
    const int cell = width() / 4 - 4;
    for (int set = 1; set <= 2; ++set) {
        auto* setPage = new QWidget(m_pChartletStack);
        auto* layout = new QVBoxLayout(setPage);
        layout->setContentsMargins(0, 0, 0, 0);
        auto* table = new QTableWidget(setPage);
        table->setObjectName(QStringLiteral("chartletTable%1").arg(set));
        connect(table, &QTableWidget::itemClicked, this, &MsgFaceWidget::onClickedChartletCell);
        table->setIconSize(QSize(66, 66));
        PrepareTable(table);
        layout->addWidget(table);
        // Added even when the set turns out empty, so that page index 0 stays set 1 and index 1
        // stays set 2.
        m_pChartletStack->addWidget(setPage);
        const PickerTable& chartlets = ChartletSet(set);
        if (chartlets.isEmpty())
            continue;
        table->setColumnCount(4);
        table->setRowCount(FaceGridRows(chartlets.size(), 4));
        int i = 0;
        for (auto it = chartlets.constBegin(); it != chartlets.constEnd(); ++it, ++i) {
            const QString path = it.value().value(0);
            auto* item = new QTableWidgetItem(QIcon(path), QString());
            item->setToolTip(it.value().value(1));
            // "../Resources/Chartlet/001/a.png" becomes "001/a.png"; a path with another beginning
            // is kept whole. The icon above needs the full path.
            QString relative = path;
            if (relative.startsWith(kChartletFolder))
                relative = relative.mid(kChartletFolder.size());
            item->setData(Qt::UserRole, relative);
            table->setItem(i / 4, i % 4, item);
        }
        for (int c = 0; c < 4; ++c)
            table->setColumnWidth(c, cell);
        // Starting height equal to the column width; WholeRows adjusts it once the visible area
        // changes size.
        for (int r = 0; r < table->rowCount(); ++r)
            table->setRowHeight(r, cell);
        new WholeRows(table, cell);
    }

    auto* bar = new Q3ButtonGroup(page_2);
    bar->setObjectName(QStringLiteral("btGrp"));
    bar->setExclusive(false);
    bar->setStyleSheet(
        QStringLiteral("#btGrp{background:rgb(254,167,64);}#btGrp QPushButton{border:1px solid "
                       "#E5C9A3;background:#fdeed1;}"));
    bar->setFixedHeight(28);
    connect(bar, &Q3ButtonGroup::clicked, this, &MsgFaceWidget::onClickedChartletButton);
    auto* barLayout = new QHBoxLayout(bar);
    barLayout->setContentsMargins(0, 0, 0, 0);
    barLayout->setSpacing(18);
    const QString icons[2] = {QStringLiteral(":/Other/Skins_1/Icon/chartlet1.png"),
                              QStringLiteral(":/Other/Skins_1/Icon/chartlet2.png")};
    for (int b = 0; b < 2; ++b) {
        auto* button = new QPushButton(bar);
        button->setFixedWidth(70);
        button->setIcon(QIcon(icons[b]));
        button->setIconSize(QSize(26, 26));
        button->setCheckable(true);
        // Matches the stack, which starts on its first page.
        button->setChecked(b == 0);
        // The id equals the stack's page index, and onClickedChartletButton passes it straight on.
        bar->insert(button, b);
        barLayout->addWidget(button);
    }
    auto* filler = new QLabel(bar);
    // Takes up the spare width, so the two buttons stay at the left.
    filler->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    barLayout->addWidget(filler);
    vLayout2->addWidget(m_pChartletStack);
    vLayout2->addWidget(bar);
}

void MsgFaceWidget::onClickedButtonGroup(int id)
{
    // The button ids in the form have to match the order of its pages.
    stackedWidget->setCurrentIndex(id);
}

void MsgFaceWidget::onClickedFaceCell(QTableWidgetItem* item)
{
    if (!item)
        return;
    const QString path = item->data(Qt::UserRole).toString();
    if (path.isEmpty())
        return;
    const QFileInfo info(path);
    // Checked at the click, since the file may have disappeared after the table was built.
    if (info.exists())
        emit signalSelectedFaceFile(info.absoluteFilePath());
}

void MsgFaceWidget::onClickedSymbolCell(QTableWidgetItem* item)
{
    if (!item || item->text().isEmpty())
        return;
    emit signalSymbolText(item->text());
}

void MsgFaceWidget::onClickedChartletCell(QTableWidgetItem* item)
{
    if (!item)
        return;
    const QString path = item->data(Qt::UserRole).toString();
    const QString name = item->toolTip();
    // The tip doubles as the name that is sent, so an entry without one cannot be picked.
    if (path.isEmpty() || name.isEmpty())
        return;
    emit signalChartlet(CreateUuidString(), name, path);
    // The picker closes after a chartlet, while picking an emotion or symbol leaves it open for
    // more.
    hide();
}

void MsgFaceWidget::onClickedChartletButton(int id)
{
    if ((id == 0 || id == 1) && m_pChartletStack)
        m_pChartletStack->setCurrentIndex(id);
}

}  // namespace KOVXU
