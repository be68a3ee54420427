/*
 * Joins the editable face of the account field with its XListView. The list reports a press on its
 * delete box to onClickedXButton, which asks, removes the item and passes the account on. The
 * spacer row added by showPopup has an empty text, and the deletion code recognises it by that.
 */
#include "client/UI/Widget/XComboBox.h"

#include "client/UI/Base/XMessageBox.h"
#include "client/UI/Widget/XListView.h"

#include <QtWidgets/QLineEdit>
#include <QtWidgets/QStyleOptionComboBox>
#include <QtWidgets/QStylePainter>

namespace KOVXU {

namespace {
const char* const kDefaultHead = "../Resources/Skins_1/Background/Friend_DefaultHead_0.png";
}

XComboBox::XComboBox(QWidget* parent)
    : QComboBox(parent), m_firstPopup(true), m_spacerAdded(false), m_list(nullptr)
{
    m_list = new XListView(this);
    setView(m_list);
    connect(m_list, &XListView::XButtonClicked, this, &XComboBox::onClickedXButton);
    // The head picture depends on the typed text, so each edit repaints the whole face.
    connect(this, &QComboBox::editTextChanged, this, [this] { update(); });
    m_imeGuard.disable(this);
}

void XComboBox::showPopup()
{
    if (m_firstPopup) {
        if (count() > 1) {
            addItem(QIcon(QString()), QString(), QVariant());
            m_spacerAdded = true;
        }
        // Cleared even when no spacer was needed, so the row count is examined at the first popup
        // only.
        m_firstPopup = false;
    }
    QComboBox::showPopup();
}

QIcon XComboBox::faceIcon() const
{
    if (currentText().isEmpty() || findText(currentText(), Qt::MatchExactly | Qt::MatchCaseSensitive) == -1)
        return QIcon(QString::fromUtf8(kDefaultHead));
    return itemIcon(currentIndex());
}

void XComboBox::paintEvent(QPaintEvent*)
{
    QStylePainter painter(this);
    painter.setPen(palette().color(QPalette::Text));
    QStyleOptionComboBox option;
    initStyleOption(&option);
    // The same test as in faceIcon; change both together. It follows initStyleOption, which would
    // otherwise overwrite the icon.
    if (currentText().isEmpty() || findText(currentText(), Qt::MatchExactly | Qt::MatchCaseSensitive) == -1)
        option.currentIcon = QIcon(QString::fromUtf8(kDefaultHead));
    painter.drawComplexControl(QStyle::CC_ComboBox, option);
    painter.drawControl(QStyle::CE_ComboBoxLabel, option);
}

void XComboBox::focusInEvent(QFocusEvent* event)
{
    QComboBox::focusInEvent(event);
    m_imeGuard.disable(this);
}

void XComboBox::focusOutEvent(QFocusEvent* event)
{
    m_imeGuard.restore(this);
    QComboBox::focusOutEvent(event);
}

void XComboBox::onClickedXButton(const QModelIndex& index)
{
    // Copied now because removeItem invalidates the index, while the signal still needs the name.
    const QString account = index.data(Qt::DisplayRole).toString();
    if (account.isEmpty())
        return;
    const int answer = XMessageBox::showWarningQuestion(
        this, tr("提示"), tr("<a style=\"color:#F46F2C;\">确定删除此帐号么？</a>"), false);
    if (answer != 1)
        return;
    const int row = findText(account, Qt::MatchExactly | Qt::MatchCaseSensitive);
    if (row != -1)
        removeItem(row);
    // Two accounts and the spacer make three rows; after one deletion two remain, and the spacer
    // goes too.
    if (count() == 2) {
        m_spacerAdded = false;
        const int spacer = findText(QString(), Qt::MatchExactly | Qt::MatchCaseSensitive);
        if (spacer != -1)
            removeItem(spacer);
    }
    emit signalClickedButtonX(account);
}

}  // namespace KOVXU
