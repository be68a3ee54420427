// A title-bar button that draws one of three cached pictures (normal, hover, pressed) and nothing
// else. The pictures of every kind are loaded once, by the first button, and shared.
#pragma once

#include <QtWidgets/QToolButton>

namespace iKov {

enum TitleButtonKind { KindMinimize = 0, KindClose = 1, KindRestore = 2, KindMaximize = 3 };

class TitleButton : public QToolButton
{
public:
    TitleButton(int kind, QWidget* parent);

    int kind() const { return _kind; }
    // Kinds 2 and 3 (the maximise button's two faces) hide and show the button again, which
    // repaints it and drops a stale hover state.
    void setKind(int kind);

    // The picture state the button paints now: 0 normal, 1 hover, 2 pressed.
    int pictureState() const;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    int _kind;
};

}  // namespace iKov
