#include "client/UI/MainWindow/PanelWindows.h"

#include "client/UI/Dialog/FSendDlg/FSendDlg.h"

namespace KOVXU {

namespace {

PanelWindows* g_panelWindows = nullptr;

}  // namespace

PanelWindows::~PanelWindows() = default;

PanelWindows* PanelWindows::instance()
{
    static DefaultPanelWindows* fallback = new DefaultPanelWindows;  // lives as long as the program
    return g_panelWindows ? g_panelWindows : fallback;
}

void PanelWindows::setInstance(PanelWindows* windows)
{
    g_panelWindows = windows;
}

QWidget* DefaultPanelWindows::CreateShortMessageDlg()
{
    auto* dialog = new FSendDlg(nullptr);  // deletes itself when it closes
    dialog->setSMSMode();
    dialog->updateRNSectionFlag();
    return dialog;
}

}  // namespace KOVXU
