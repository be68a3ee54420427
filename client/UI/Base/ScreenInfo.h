// The work area (the screen less the task bars) that windows are placed in. It is the primary
// screen's available geometry unless a provider has been set, which tests do to place task bars at
// the top or left and to change the work area while windows are open.
#pragma once

#include <QtCore/QRect>

#include <functional>

namespace KOVXU {

class ScreenInfo
{
public:
    // The primary screen's work area, or the provider's answer; an empty rectangle without a screen.
    static QRect availableGeometry();
    // The whole primary screen, or the provider's answer.
    static QRect screenGeometry();

    // Replaces both answers; null functions restore the screens' own.
    static void setProvider(std::function<QRect()> available, std::function<QRect()> screen = {});
};

}  // namespace KOVXU
