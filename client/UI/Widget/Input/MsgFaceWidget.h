// The emotion picker: a small popup with up to three pages, emotions (pictures that stand in the
// text as codes), chartlets (large stickers sent as messages of their own, in two sets) and text
// symbols (ready-made strings). It reports the user's choice by signal; showing and placing it is
// its owner's business, and it hides itself only after a chartlet choice.
//
// Emotions come from the process-wide emotion table; chartlets from
// "../Resources/Chartlet/Chartlet.xml" and symbols from "../Resources/TextSymbols/TextSymbols.xml",
// each read once per process into the process-wide tables (a file that is missing or broken is
// tried again by the next picker). The pages are built once, in the constructor.
#pragma once

#include "client/UI/Base/MsgListWidget/MsgTextHelpers.h"
#include "client/UI/Widget/Input/ui_MsgFaceWidget.h"

#include <QtWidgets/QWidget>

class QStackedWidget;
class QTableWidgetItem;

namespace KOVXU {

class MsgFaceWidget : public QWidget, public Ui::MsgFaceWidget
{
    Q_OBJECT
public:
    // Mode: 0 emotions, 1 emotions and text symbols, 2 emotions and chartlets, 3 all three; any
    // other value builds no page.
    explicit MsgFaceWidget(QWidget* parent = nullptr, int FaceWidgetMode = 3);
    ~MsgFaceWidget() override;

    int faceMode() const { return m_iFaceMode; }
    QStackedWidget* chartletStack() const { return m_pChartletStack; }

signals:
    // Absolute path of the emotion picture.
    void signalSelectedFaceFile(const QString& path);
    void signalSymbolText(const QString& text);
    // New message id, chartlet name, path relative to "../Resources/Chartlet/".
    void signalChartlet(const QString& messageId, const QString& name, const QString& path);

public slots:
    void onClickedButtonGroup(int id);
    void onClickedFaceCell(QTableWidgetItem* item);
    void onClickedSymbolCell(QTableWidgetItem* item);
    void onClickedChartletCell(QTableWidgetItem* item);
    void onClickedChartletButton(int id);

private:
    void initWidget();
    void initEmotionPage();
    void initSymbolPage();
    void initChartletPage();

    int m_iFaceMode = 3;
    QStackedWidget* m_pChartletStack = nullptr;
};

// Rows of a picker grid of n cells in the given number of columns: n / columns, at least 1, and
// one more when n is not a multiple of columns; 0 for no cells.
int FaceGridRows(int cells, int columns);

// Reads a picker table file: every "tag" element with exactly three child nodes gives key ->
// [second child's text, third child's text]; false when the file cannot be opened or parsed.
bool ReadPickerTableFile(const QString& path, PickerTable& table);
// The chartlets of set 1 ("001/" in the path) and set 2 ("002/"), split when the file was read.
const PickerTable& ChartletSet(int set);

}  // namespace KOVXU
