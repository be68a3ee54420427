#include "client/UI/MainWindow/PanelWindows.h"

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

}  // namespace KOVXU
