#include "client/UI/Widget/DescriptionLabel.h"

#include <QtGui/QMouseEvent>
#include <QtWidgets/QBoxLayout>
#include <QtWidgets/QToolButton>

DescriptionLabel::DescriptionLabel(QWidget* parent, Qt::WindowFlags flags) : QLabel(parent, flags)
{
    buildButton();
}

DescriptionLabel::DescriptionLabel(const QString& text, QWidget* parent, Qt::WindowFlags flags)
    : QLabel(text, parent, flags)
{
    buildButton();
}

void DescriptionLabel::buildButton()
{
    m_button = new QToolButton(this);
    m_button->setFixedSize(12, 12);
    m_button->setIcon(QIcon(QStringLiteral(":/Icon/Skins_1/Icon/btn_ChatsDelete.png")));
    connect(m_button, &QToolButton::clicked, this, &DescriptionLabel::sl_XButton_clicked);
    auto* layout = new QHBoxLayout(this);
    layout->addStretch();
    layout->addWidget(m_button);
    layout->setContentsMargins(0, 0, 3, 0);
    m_button->hide();
}

void DescriptionLabel::sl_XButton_clicked()
{
    emit XButtonClicked(this);
}

void DescriptionLabel::enterEvent(QEvent* event)
{
    m_button->show();
    QLabel::enterEvent(event);
}

void DescriptionLabel::leaveEvent(QEvent* event)
{
    m_button->hide();
    QLabel::leaveEvent(event);
}

void DescriptionLabel::mousePressEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton && rect().contains(event->pos())) {
        m_pressedInside = true;
        m_buttonDown = true;
    }
}

void DescriptionLabel::mouseReleaseEvent(QMouseEvent* event)
{
    m_buttonDown = false;
    if (event->button() != Qt::LeftButton || !m_pressedInside)
        return;
    if (!rect().contains(event->pos()))
        m_pressedInside = false;
    QLabel::mouseReleaseEvent(event);
}
