#include "client/UI/Dialog/FSendDlg/MessageReceiverForm.h"

#include "client/UI/Dialog/FSendDlg/SendDialogServices.h"
#include "client/UI/Widget/FlowLayout.h"

#include <QtCore/QRegExp>
#include <QtGui/QKeyEvent>
#include <QtGui/QRegExpValidator>

namespace KOVXU {

MessageReceiverLabel::MessageReceiverLabel(QWidget* parent) : QLabel(parent) {}

MessageReceiverLabel::MessageReceiverLabel(const QString& text, const QString& number, QWidget* parent)
    : QLabel(text, parent), m_number(number)
{
}

MessageReceiverLineEdit::MessageReceiverLineEdit(QWidget* parent) : QLineEdit(parent)
{
    connect(this, &QLineEdit::textChanged, this, &MessageReceiverLineEdit::onTextChanged);
}

MessageReceiverLineEdit::MessageReceiverLineEdit(const QString& text, QWidget* parent)
    : QLineEdit(text, parent)
{
    connect(this, &QLineEdit::textChanged, this, &MessageReceiverLineEdit::onTextChanged);
}

QSize MessageReceiverLineEdit::sizeHint() const
{
    return QSize(10, QLineEdit::sizeHint().height());
}

void MessageReceiverLineEdit::onTextChanged(const QString& text)
{
    setFixedWidth(fontMetrics().horizontalAdvance(text) + 15);
}

void MessageReceiverLineEdit::keyPressEvent(QKeyEvent* event)
{
    const bool empty = text().isEmpty();
    switch (event->key()) {
        case Qt::Key_Backspace:
        case Qt::Key_Delete:
            if (empty) {
                event->accept();
                emit removeKeyRequested(event->key());
                return;
            }
            break;
        case Qt::Key_Left:
        case Qt::Key_Right:
        case Qt::Key_Home:
        case Qt::Key_End:
            if (empty) {
                event->accept();
                emit moveCursorRequested(event->key());
                return;
            }
            break;
        case Qt::Key_Semicolon:
            if (empty) {
                event->ignore();
            } else {
                event->accept();
                emit editingFinished();
            }
            return;
        default:
            break;
    }
    QLineEdit::keyPressEvent(event);
}

MessageReceiverForm::MessageReceiverForm(QWidget* parent) : QFrame(parent)
{
    layout = new FlowLayout(this, -1, -1, -1);
    setObjectName(QStringLiteral("MessageReceiverForm"));
    lineEdit = new MessageReceiverLineEdit(this);
    lineEdit->setToolTip(QCoreApplication::translate("MessageReceiverForm", "请输入11位手机号码！"));
    lineEdit->setValidator(new QRegExpValidator(
        QRegExp(QStringLiteral("^1[0-9]{10}$"), Qt::CaseSensitive, QRegExp::RegExp), lineEdit));
    lineEdit->setMaxLength(11);
    connect(lineEdit, &MessageReceiverLineEdit::removeKeyRequested, this,
            &MessageReceiverForm::onEditRemoveKeyRequested);
    connect(lineEdit, &QLineEdit::editingFinished, this, &MessageReceiverForm::onEditFinished);
    connect(lineEdit, &MessageReceiverLineEdit::moveCursorRequested, this,
            &MessageReceiverForm::onEditMoveCusrorRequested);
    layout->addWidget(lineEdit);
}

int MessageReceiverForm::editIndex() const
{
    return layout->indexOf(lineEdit);
}

void MessageReceiverForm::insertReceiver(int index, const QString& text, const QString& number)
{
    const QString html = text.toHtmlEscaped() + QStringLiteral(
                                                    "<a href='KOV:1'><img width='16' height='16' "
                                                    "src=':/Icon/Skins_1/Icon/btn_ChatsDelete.png'/></a>");
    auto* label = new MessageReceiverLabel(html, number, this);
    label->setTextFormat(Qt::RichText);
    label->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::LinksAccessibleByMouse |
                                   Qt::LinksAccessibleByKeyboard);
    connect(label, &QLabel::linkActivated, this, &MessageReceiverForm::onItemRemoveRequested);
    label->setFocusPolicy(Qt::NoFocus);
    if (!SendDialogServices::Get().IsFreeSM(number)) {
        label->setStyleSheet(QStringLiteral("background-color:#fcdd88;"));
        label->setCharged(true);
        ++chargedCount;
    }
    label->show();
    layout->insertWidget(index, label);
    ++count;
    emit signalChargeNumberChanged(chargedCount, count);
    lineEdit->clear();
}

void MessageReceiverForm::addReceiver(const QString& text, const QString& number)
{
    insertReceiver(editIndex(), text, number);
}

QStringList MessageReceiverForm::receiverNumbers() const
{
    QStringList numbers;
    for (QObject* child : children()) {
        if (auto* label = qobject_cast<MessageReceiverLabel*>(child))
            numbers << label->number();
    }
    return numbers;
}

void MessageReceiverForm::setInputEnabled(bool enabled)
{
    if (!enabled)
        lineEdit->hide();
}

void MessageReceiverForm::onEditFinished()
{
    const QString text = lineEdit->text().trimmed();
    if (text.isEmpty())
        return;
    insertReceiver(editIndex(), text, text);
}

void MessageReceiverForm::removeLabel(MessageReceiverLabel* label)
{
    if (!label)
        return;
    layout->removeWidget(label);
    if (label->charged())
        --chargedCount;
    --count;
    emit signalChargeNumberChanged(chargedCount, count);
    label->deleteLater();
    label->hide();
    label->setParent(nullptr);
}

void MessageReceiverForm::onEditRemoveKeyRequested(int key)
{
    const int i = editIndex();
    const int n = layout->count();
    int target = -1;
    if (key == Qt::Key_Backspace && i > 0)
        target = i - 1;
    else if (key == Qt::Key_Delete && i < n - 1)
        target = i + 1;
    if (target < 0)
        return;
    QLayoutItem* item = layout->itemAt(target);
    removeLabel(item ? qobject_cast<MessageReceiverLabel*>(item->widget()) : nullptr);
}

void MessageReceiverForm::onItemRemoveRequested()
{
    removeLabel(qobject_cast<MessageReceiverLabel*>(sender()));
    lineEdit->setFocus();
}

void MessageReceiverForm::moveEdit(int index)
{
    layout->removeWidget(lineEdit);
    if (index >= layout->count())
        layout->addWidget(lineEdit);
    else
        layout->insertWidget(index, lineEdit);
}

void MessageReceiverForm::onEditMoveCusrorRequested(int key)
{
    const int i = editIndex();
    const int n = layout->count();
    switch (key) {
        case Qt::Key_Left:
            if (i > 0)
                moveEdit(i - 1);
            break;
        case Qt::Key_Right:
            if (i < n - 2)
                moveEdit(i + 1);
            else if (i == n - 2)
                moveEdit(n - 1);
            break;
        case Qt::Key_Home:
            if (i != 0)
                moveEdit(0);
            break;
        case Qt::Key_End:
            if (i < n - 1)
                moveEdit(n - 1);
            break;
        default:
            break;
    }
}

}  // namespace KOVXU
