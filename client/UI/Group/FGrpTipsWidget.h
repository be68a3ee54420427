// The group card beside a list while the pointer rests on a group's picture: the picture, the
// name line, the bulletin and the labels. One card serves the process; the lists fill, place and
// hide it, and the main window deletes it at the end.
#pragma once

#include <QtWidgets/QWidget>

class QLabel;

namespace KOVXU {

class MetricsLabel;

// Declares its meta-object: the style sheet's rule for the card matches it by its class name.
class FGrpTipsWidget : public QWidget
{
    Q_OBJECT
public:
    // The process-wide card, made without parent on the first call.
    static FGrpTipsWidget* instance();
    // Deletes the card when one was made (the main window's end).
    static void destroyInstance();
    // Hides the card when one was made and shows (makes none).
    static void hideShown();

    void setHeadPic(const QString& path);
    void setName(const QString& text);
    void setGroupInfo(const QString& text);
    void setGroupLabel(const QString& text);

    // Fills the card for a group: the name line is the id alone for a group without name, else
    // "name(id)"; the labels' commas show as semicolons.
    void fill(const QString& groupId, const QString& name, const QString& picture, const QString& bulletin,
              const QString& labels);
    // The card's place left of a widget at widgetGlobalX (moved right by twice its width when it
    // would start less than 5 pixels from the desktop's left edge), at the pointer's height.
    QPoint placeFor(int widgetGlobalX, int pointerGlobalY) const;

    QLabel* headLabel() const { return m_head; }
    MetricsLabel* nameLabel() const { return m_name; }
    MetricsLabel* infoLabel() const { return m_info; }
    MetricsLabel* labelLabel() const { return m_labels; }

private:
    explicit FGrpTipsWidget(QWidget* parent = nullptr);

    QLabel* m_head;
    MetricsLabel* m_name;
    MetricsLabel* m_info;
    MetricsLabel* m_labels;
};

}  // namespace KOVXU
