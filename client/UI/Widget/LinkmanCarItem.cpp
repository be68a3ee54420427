#include "client/UI/Widget/LinkmanCarItem.h"

#include <QtCore/QHash>
#include <QtCore/QTimer>
#include <QtGui/QIcon>
#include <QtGui/QPainter>
#include <QtWidgets/QBoxLayout>
#include <QtWidgets/QCheckBox>
#include <QtWidgets/QLabel>
#include <QtWidgets/QStyleOption>
#include <QtWidgets/QToolButton>

namespace {
// Relative to the program folder, which start-up makes the current directory.
const char* const kRowDefaultHead = "../Resources/Skins_1/Background/Friend_DefaultHead_0.png";
const int kRowUndoDelayMs = 100;

// The delete button's icon, loaded once: every row of a picker has the button, and a row made for
// each keystroke of a search would otherwise read the image again. Kept for the process.
const QIcon& DeleteIcon()
{
    static const QIcon* icon = new QIcon(QStringLiteral(":/Icon/Skins_1/Icon/btn_ChatsDelete.png"));
    return *icon;
}

// The default head picture at `side` x `side`, scaled once per side (the file ships with the
// program and does not change while it runs).
QPixmap DefaultHead(int side)
{
    static QHash<int, QPixmap>* scaled = new QHash<int, QPixmap>;
    const auto found = scaled->constFind(side);
    if (found != scaled->constEnd())
        return *found;
    QPixmap picture(QString::fromUtf8(kRowDefaultHead));
    if (!picture.isNull())
        picture = picture.scaled(side, side, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    scaled->insert(side, picture);
    return picture;
}
}  // namespace

LinkmanCarItem::LinkmanCarItem(QTreeWidgetItem* treeItem, QWidget* parent)
    : QWidget(parent),
      m_checkBox(new QCheckBox(this)),
      m_textLabel(new QLabel(this)),
      m_pictureLabel(new QLabel(this)),
      m_deleteButton(new QToolButton(this)),
      m_hoverEnabled(false),
      m_treeItem(treeItem),
      m_suppressNext(false)
{
    setObjectName(QStringLiteral("linkmancarItem"));
    m_checkBox->setObjectName(QStringLiteral("cb_box"));
    m_textLabel->setObjectName(QStringLiteral("l_number"));
    m_textLabel->setTextFormat(Qt::PlainText);
    // The name takes the row's free width and is elided to whatever width it gets.
    m_textLabel->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    m_textLabel->setMinimumWidth(1);
    m_textLabel->installEventFilter(this);
    m_pictureLabel->setObjectName(QStringLiteral("l_name"));
    m_pictureLabel->setTextFormat(Qt::PlainText);
    m_deleteButton->setObjectName(QStringLiteral("toolButtonX"));
    m_deleteButton->setIcon(DeleteIcon());
    m_deleteButton->hide();

    auto* layout = new QHBoxLayout(this);
    layout->addWidget(m_checkBox);
    layout->addWidget(m_pictureLabel);
    layout->addWidget(m_textLabel);
    layout->addStretch();
    layout->addWidget(m_deleteButton);
    layout->setSpacing(10);
    layout->setContentsMargins(25, 5, 0, 5);

    connect(m_checkBox, &QCheckBox::stateChanged, this, &LinkmanCarItem::sl_checkBox);
    connect(m_deleteButton, &QToolButton::clicked, this, &LinkmanCarItem::sl_deleteItem);
    connect(m_deleteButton, &QToolButton::clicked, this, qOverload<>(&LinkmanCarItem::sl_deleteGroupItem));
}

void LinkmanCarItem::showText(const QString& text)
{
    m_fullText = text;
    m_textLabel->setText(m_textLabel->fontMetrics().elidedText(text, Qt::ElideRight, m_textLabel->width()));
}

bool LinkmanCarItem::eventFilter(QObject* watched, QEvent* event)
{
    // A row filled before its tree was laid out would keep a name elided to a width the label no
    // longer has, so the name follows the label's width.
    if (watched == m_textLabel && event->type() == QEvent::Resize && !m_fullText.isEmpty()) {
        const QString shown =
            m_textLabel->fontMetrics().elidedText(m_fullText, Qt::ElideRight, m_textLabel->width());
        if (shown != m_textLabel->text())
            m_textLabel->setText(shown);
    }
    return QWidget::eventFilter(watched, event);
}

void LinkmanCarItem::showPicture(const QPixmap& picture, int side)
{
    m_pictureLabel->setMaximumSize(side, side);
    m_pictureLabel->setPixmap(picture.scaled(side, side, Qt::IgnoreAspectRatio, Qt::SmoothTransformation));
}

void LinkmanCarItem::showFriend(const QString& facePath, const QString& name)
{
    const QPixmap picture = facePath.isEmpty() ? QPixmap() : QPixmap(facePath);
    if (picture.isNull()) {
        m_pictureLabel->setMaximumSize(22, 22);
        m_pictureLabel->setPixmap(DefaultHead(22));
    } else {
        showPicture(picture, 22);
    }
    showText(name);
}

void LinkmanCarItem::showChosen(const QPixmap& picture, const QString& text, int side)
{
    m_checkBox->hide();
    showPicture(picture, side);
    showText(text);
    m_hoverEnabled = true;
}

void LinkmanCarItem::setItemInfo(const QPixmap& picture, const QString& text)
{
    showChosen(picture, text, 22);
}

void LinkmanCarItem::setSmallItemInfo(const QPixmap& picture, const QString& text)
{
    showChosen(picture, text, 16);
}

void LinkmanCarItem::setChecked(bool checked)
{
    m_checkBox->setChecked(checked);
}

bool LinkmanCarItem::isChecked() const
{
    return m_checkBox->isChecked();
}

QString LinkmanCarItem::itemText() const
{
    return m_textLabel->text();
}

void LinkmanCarItem::sl_checkBox(int state)
{
    bool consent = true;
    if (!m_suppressNext)
        emit sl_stateChanged(this, state, consent);
    m_suppressNext = false;
    if (consent)
        return;
    // The refused state shows for a moment, then the undoing uncheck passes here unoffered.
    m_suppressNext = true;
    QTimer::singleShot(kRowUndoDelayMs, this, &LinkmanCarItem::sl_clearCheck);
}

void LinkmanCarItem::sl_deleteItem()
{
    emit sl_deleteThisItem(this);
}

void LinkmanCarItem::sl_deleteGroupItem()
{
    emit sl_deleteGroupItem(this);
}

void LinkmanCarItem::sl_clearCheck()
{
    // Already unchecked (a refused uncheck): no change comes to take the pending undo away, so it
    // is dropped here, lest it swallow the next real change.
    if (!m_checkBox->isChecked()) {
        m_suppressNext = false;
        return;
    }
    m_checkBox->setChecked(false);
}

void LinkmanCarItem::enterEvent(QEvent* event)
{
    QWidget::enterEvent(event);
    if (!m_hoverEnabled)
        return;
    m_deleteButton->show();
    setStyleSheet(tr("#linkmancarItem{background:#fff4dc;}"));
}

void LinkmanCarItem::leaveEvent(QEvent* event)
{
    QWidget::leaveEvent(event);
    if (!m_hoverEnabled)
        return;
    m_deleteButton->hide();
    setStyleSheet(tr("#linkmancarItem{background:#transparent;}"));
}

void LinkmanCarItem::paintEvent(QPaintEvent*)
{
    // Lets style sheets paint this plain widget (the hover background relies on it).
    QStyleOption option;
    option.initFrom(this);
    QPainter painter(this);
    style()->drawPrimitive(QStyle::PE_Widget, &option, &painter, this);
}
