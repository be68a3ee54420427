// A layout that places its items left to right at their preferred sizes and wraps to a new row
// when the next item would pass the right edge, like words in a paragraph. Its height follows
// its width, so a parent layout gives it as many rows as the width needs. Items are never
// stretched or shrunk; one wider than the layout stays alone in its row.
#pragma once

#include <QtCore/QList>
#include <QtWidgets/QLayout>
#include <QtWidgets/QStyle>

namespace KOVXU {

class FlowLayout : public QLayout
{
public:
    // Sets all four contents margins to margin; a negative spacing is taken from the parent (the
    // parent widget's style metric, or the parent layout's spacing).
    explicit FlowLayout(QWidget* parent, int margin = -1, int hSpacing = -1, int vSpacing = -1);
    ~FlowLayout() override;

    void addItem(QLayoutItem* item) override;
    // Puts widget at index (0 or less first, at or past the end last) without reparenting it;
    // returns 0.
    int insertWidget(int index, QWidget* widget);
    int horizontalSpacing() const;
    int verticalSpacing() const;
    Qt::Orientations expandingDirections() const override;
    bool hasHeightForWidth() const override;
    int heightForWidth(int width) const override;
    int count() const override;
    QLayoutItem* itemAt(int index) const override;
    QSize minimumSize() const override;
    void setGeometry(const QRect& rect) override;
    QSize sizeHint() const override;
    QLayoutItem* takeAt(int index) override;

private:
    int doLayout(const QRect& rect, bool testOnly) const;
    int smartSpacing(QStyle::PixelMetric metric) const;

    QList<QLayoutItem*> m_items;
    int m_hSpace;
    int m_vSpace;
};

}  // namespace KOVXU
