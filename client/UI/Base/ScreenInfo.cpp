/*
 * Answers geometry queries from a replaceable function or, without one, from Qt's primary screen.
 * The functions are process-wide, so setProvider affects the next query from anywhere.
 */
#include "client/UI/Base/ScreenInfo.h"

#include <QtGui/QGuiApplication>
#include <QtGui/QScreen>

namespace KOVXU {

namespace {
std::function<QRect()>& AvailableProvider()
{
    static std::function<QRect()> provider;
    return provider;
}

std::function<QRect()>& ScreenProvider()
{
    static std::function<QRect()> provider;
    return provider;
}
}  // namespace

QRect ScreenInfo::availableGeometry()
{
    if (AvailableProvider())
        return AvailableProvider()();
    QScreen* screen = QGuiApplication::primaryScreen();
    return screen ? screen->availableGeometry() : QRect();
}

QRect ScreenInfo::screenGeometry()
{
    if (ScreenProvider())
        return ScreenProvider()();
    // With only the work area replaced, the whole screen is reported as that same rectangle, so
    // the two answers do not mix a provided area with a real screen.
    if (AvailableProvider())
        return AvailableProvider()();
    QScreen* screen = QGuiApplication::primaryScreen();
    return screen ? screen->geometry() : QRect();
}

void ScreenInfo::setProvider(std::function<QRect()> available, std::function<QRect()> screen)
{
    AvailableProvider() = std::move(available);
    ScreenProvider() = std::move(screen);
}

}  // namespace KOVXU
