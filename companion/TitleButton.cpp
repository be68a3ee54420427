#include "companion/TitleButton.h"

#include <QtGui/QPainter>
#include <QtGui/QPixmap>

#include <vector>

namespace iKov {

namespace {

// Twelve pictures, three per kind in the order of TitleButtonKind: entry kind * 3 + state.
std::vector<QPixmap>& TitleButtonImages()
{
    static std::vector<QPixmap> images;
    return images;
}

void LoadTitleButtonImages()
{
    std::vector<QPixmap>& images = TitleButtonImages();
    if (!images.empty())
        return;
    static const char* const kNames[] = {"btn_min", "btn_close", "btn_max", "btn_max2"};
    static const char* const kStates[] = {"", "_hover", "_pressed"};
    for (const char* name : kNames) {
        for (const char* state : kStates)
            images.emplace_back(
                QString(":/Resources/%1%2.png").arg(QLatin1String(name), QLatin1String(state)));
    }
}

}  // namespace

TitleButton::TitleButton(int kind, QWidget* parent) : QToolButton(parent), _kind(kind)
{
    setFixedSize(19, 15);
    setFocusPolicy(Qt::NoFocus);
    setAutoRaise(true);
    LoadTitleButtonImages();
}

void TitleButton::setKind(int kind)
{
    _kind = kind;
    if (kind == KindRestore || kind == KindMaximize) {
        hide();
        show();
    }
}

int TitleButton::pictureState() const
{
    if (isDown())
        return 2;
    return underMouse() ? 1 : 0;
}

void TitleButton::paintEvent(QPaintEvent*)
{
    const std::vector<QPixmap>& images = TitleButtonImages();
    const size_t index = static_cast<size_t>(_kind) * 3 + static_cast<size_t>(pictureState());
    if (_kind < 0 || index >= images.size())
        return;
    QPainter painter(this);
    painter.drawPixmap(0, 0, images[index]);
}

}  // namespace iKov
