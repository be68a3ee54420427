/*
 * Builds a small frameless card window and fills it with a group's picture, name, bulletin and
 * labels. One instance is made on demand and kept in a file-level pointer that the static
 * functions share. The inner widgets are made once in the constructor, and fill() only replaces
 * their contents through the four setters. placeFor() computes a position without moving the
 * window, so filling, moving and showing stay separate steps for the caller.
 */
#include "client/UI/Group/FGrpTipsWidget.h"

#include "client/UI/Base/MsgListWidget/MsgTextHelpers.h"
#include "client/UI/Widget/MetricsLabel.h"
#include "client/core/KovPictureFunctions.h"

#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QVBoxLayout>

namespace KOVXU {

namespace {

// Null until instance() first runs and again after destroyInstance(). The card has no parent
// widget, so nothing else in this class frees it.
FGrpTipsWidget* card = nullptr;

MetricsLabel* Eliding(QWidget* parent, const char* name, int w, int h)
{
    auto* label = new MetricsLabel(parent);
    label->setObjectName(QString::fromLatin1(name));
    label->setFixedSize(w, h);
    label->setWordWrap(true);
    return label;
}

}  // namespace

FGrpTipsWidget* FGrpTipsWidget::instance()
{
    if (!card)
        card = new FGrpTipsWidget();
    return card;
}

void FGrpTipsWidget::hideShown()
{
    if (card && card->isVisible())
        card->hide();
}

void FGrpTipsWidget::destroyInstance()
{
    // Deleting a null pointer does nothing, so this also works when no card was made. The reset
    // lets a later instance() build a new card instead of returning a dangling pointer.
    delete card;
    card = nullptr;
}

FGrpTipsWidget::FGrpTipsWidget(QWidget* parent)
    : QWidget(parent, Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint)
{
    setObjectName(QStringLiteral("FGrpTipsWidget"));
    QWidget::setWindowTitle(QStringLiteral("FGrpTipsWidget"));
    // The window itself paints no background, so what shows behind the labels is whatever
    // backgroundWidget draws.
    setAttribute(Qt::WA_TranslucentBackground, true);
    auto* outer = new QHBoxLayout(this);
    outer->setObjectName(QStringLiteral("horizontalLayout_3"));
    outer->setSpacing(0);
    outer->setContentsMargins(0, 0, 0, 0);
    auto* background = new QWidget(this);
    background->setObjectName(QStringLiteral("backgroundWidget"));
    auto* column = new QVBoxLayout(background);
    column->setObjectName(QStringLiteral("verticalLayout_2"));
    column->setSpacing(6);
    column->setContentsMargins(10, 10, 0, 0);
    // Made without a parent: column->addLayout() below takes ownership, as row and right do for
    // the layouts added to them.
    auto* row = new QHBoxLayout();
    row->setObjectName(QStringLiteral("horizontalLayout_2"));
    row->setSpacing(6);
    row->setContentsMargins(0, 0, 0, 0);
    auto* left = new QVBoxLayout();
    left->setObjectName(QStringLiteral("verticalLayout"));
    m_head = new QLabel(background);
    m_head->setObjectName(QStringLiteral("headPicLabel"));
    m_head->setFixedSize(100, 100);
    left->addWidget(m_head);
    row->addLayout(left);
    auto* right = new QVBoxLayout();
    right->setObjectName(QStringLiteral("verticalLayout_3"));
    right->setSpacing(4);
    m_name = Eliding(background, "labelName", 150, 18);
    QFont bold = m_name->font();
    // 75 is QFont::Bold on Qt's 0 to 99 weight scale. font() gives a copy, so the change counts
    // only once setFont() hands it back.
    bold.setWeight(75);
    m_name->setFont(bold);
    m_info = Eliding(background, "labelInfomation", 150, 50);
    m_info->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    m_info->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    auto* labelRow = new QHBoxLayout();
    labelRow->setObjectName(QStringLiteral("horizontalLayout"));
    labelRow->setSpacing(6);
    auto* labelTitle = new QLabel(QString::fromUtf8("群标签："), background);
    labelTitle->setObjectName(QStringLiteral("label_3"));
    labelTitle->setFixedHeight(30);
    labelTitle->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    m_labels = Eliding(background, "labelLabel", 100, 30);
    m_labels->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    m_labels->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    labelRow->addWidget(labelTitle);
    labelRow->addWidget(m_labels);
    right->addWidget(m_name);
    right->addWidget(m_info);
    right->addLayout(labelRow);
    row->addLayout(right);
    column->addLayout(row);
    outer->addWidget(background);
    setFixedSize(280, 120);
}

void FGrpTipsWidget::setHeadPic(const QString& path)
{
    QPixmap picture;
    LoadHeadPixmap(path, picture, kHeadFixedGroup);
    // A 200x100 picture becomes 100x50, keeping its shape. A null pixmap skips the scaling but is
    // still set below, which clears the previous group's picture from the shared card.
    if (!picture.isNull())
        picture = picture.scaled(100, 100, Qt::KeepAspectRatio, Qt::SmoothTransformation);
    m_head->setPixmap(picture);
}

void FGrpTipsWidget::setName(const QString& text)
{
    m_name->setText(text);
}

void FGrpTipsWidget::setGroupInfo(const QString& text)
{
    m_info->setTextLines(text, true);
}

void FGrpTipsWidget::setGroupLabel(const QString& text)
{
    m_labels->setTextLines(text, true);
}

void FGrpTipsWidget::fill(const QString& groupId, const QString& name, const QString& picture,
                          const QString& bulletin, const QString& labels)
{
    setHeadPic(picture);
    // Both parts are substituted in one arg() call, so a name that itself contains "%2" is not
    // expanded again.
    setName(name.isEmpty() ? groupId : QStringLiteral("%1(%2)").arg(IsolatePeerText(name), groupId));
    setGroupInfo(bulletin);
    setGroupLabel(QString(labels).replace(QLatin1Char(','), QLatin1Char(';')));
}

QPoint FGrpTipsWidget::placeFor(int widgetGlobalX, int pointerGlobalY) const
{
    // With the card's width of 280, a widget at 300 puts the card at 20. A widget at 200 gives
    // -80, which is below 5, so 560 is added and the card starts at 480, that is 280 to the right
    // of the widget's left edge.
    int x = widgetGlobalX - width();
    if (x < 5)
        x += 2 * width();
    return QPoint(x, pointerGlobalY);
}

}  // namespace KOVXU
