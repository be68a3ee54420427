/*
 * Runs a section header whose check box and expand arrow work independently. A change of the check
 * box reaches sl_checkedGroup, which asks the owner through sl_ToolChecked; on a refusal it starts
 * a timer that leads to sl_clearCheck. m_suppressNext links these two, so that the undoing uncheck
 * is not offered as a new change. A mouse release inside the header goes to sl_clicked, which
 * turns m_expanded over and brings the tree item and the arrow picture into line with it.
 */
#include "client/UI/Widget/LinkmanItemGroup.h"

#include <QtCore/QTimer>
#include <QtGui/QMouseEvent>
#include <QtGui/QPainter>
#include <QtWidgets/QBoxLayout>
#include <QtWidgets/QCheckBox>
#include <QtWidgets/QLabel>
#include <QtWidgets/QStyleOption>
#include <QtWidgets/QTreeWidgetItem>

namespace {
const char* const kClosedArrow =
    "background:url(:/QTreeView/Skins_1/Icon/ArrowRight.png);min-width:12px;max-width:12px;max-height:12px;";
const char* const kOpenArrow =
    "background:url(:/QTreeView/Skins_1/Icon/ArrowDown.png);min-width:12px;max-width:12px;max-height:12px;"
    "margin-top:2px;";
const int kHeaderUndoDelayMs = 100;
}  // namespace

LinkmanItemGroup::LinkmanItemGroup(QTreeWidgetItem* treeItem, QWidget* parent)
    : QWidget(parent),
      m_checkBox(new QCheckBox(this)),
      m_arrowLabel(new QLabel(this)),
      m_nameLabel(new QLabel(this)),
      m_numberLabel(new QLabel(this)),
      m_treeItem(treeItem),
      m_expanded(false),
      m_expandable(true),
      m_suppressNext(false)
{
    setObjectName(QStringLiteral("LinkmanItemGroup"));
    m_checkBox->setObjectName(QStringLiteral("cb_box"));
    m_arrowLabel->setObjectName(QStringLiteral("l_icon"));
    m_nameLabel->setObjectName(QStringLiteral("l_name"));
    m_nameLabel->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    m_numberLabel->setObjectName(QStringLiteral("l_Num"));

    auto* layout = new QHBoxLayout(this);
    layout->addWidget(m_checkBox);
    layout->addWidget(m_arrowLabel);
    layout->addWidget(m_nameLabel);
    layout->addWidget(m_numberLabel);
    layout->setSpacing(6);
    layout->setContentsMargins(4, 0, 0, 0);

    connect(m_checkBox, &QCheckBox::stateChanged, this, &LinkmanItemGroup::sl_checkedGroup);
    m_arrowLabel->setStyleSheet(QString::fromUtf8(kClosedArrow));
}

void LinkmanItemGroup::setText(const QString& text)
{
    m_nameLabel->setText(text);
}

// Goes through the check box, so a change to 0 or 2 made here is offered to the owner just like a
// click; setting the state it already has emits nothing.
void LinkmanItemGroup::setCheckState(int state)
{
    if (state < Qt::Unchecked || state > Qt::Checked)
        return;
    m_checkBox->setCheckState(static_cast<Qt::CheckState>(state));
}

int LinkmanItemGroup::checkState() const
{
    return m_checkBox->checkState();
}

void LinkmanItemGroup::sl_checkedGroup(int state)
{
    // A partial state is a display matter for the owner to set: it is not offered, and it leaves a
    // pending undo untouched.
    if (state != Qt::Unchecked && state != Qt::Checked)
        return;
    bool consent = true;
    if (!m_suppressNext)
        emit sl_ToolChecked(this, state, consent);
    m_suppressNext = false;
    if (consent)
        return;
    // Example: state 2 is refused, the flag is set, and after the delay the box goes to 0; that
    // change finds the flag, skips the signal and clears it.
    m_suppressNext = true;
    QTimer::singleShot(kHeaderUndoDelayMs, this, &LinkmanItemGroup::sl_clearCheck);
}

void LinkmanItemGroup::sl_clearCheck()
{
    // A refused uncheck has nothing to undo; the pending undo is dropped (see the contact row).
    if (m_checkBox->checkState() == Qt::Unchecked) {
        m_suppressNext = false;
        return;
    }
    m_checkBox->setCheckState(Qt::Unchecked);
}

void LinkmanItemGroup::sl_clicked()
{
    if (!m_expandable)
        return;
    // The header keeps its own flag and does not read the tree item's, so the two agree as long as
    // the section is opened and closed here.
    m_expanded = !m_expanded;
    if (m_treeItem)
        m_treeItem->setExpanded(m_expanded);
    m_arrowLabel->setStyleSheet(QString::fromUtf8(m_expanded ? kOpenArrow : kClosedArrow));
}

void LinkmanItemGroup::mousePressEvent(QMouseEvent*)
{
    // Taken and left alone: the header acts on the release, which the press must keep for it.
}

void LinkmanItemGroup::mouseReleaseEvent(QMouseEvent* event)
{
    // A release after dragging off the header is dropped, which lets the user abandon a click.
    const QPoint pos = event->pos();
    if (pos.x() >= 0 && pos.x() <= width() && pos.y() >= 0 && pos.y() <= height())
        sl_clicked();
}

void LinkmanItemGroup::paintEvent(QPaintEvent*)
{
    QStyleOption option;
    option.initFrom(this);
    QPainter painter(this);
    style()->drawPrimitive(QStyle::PE_Widget, &option, &painter, this);
}
