#include "client/UI/Widget/BChatDialog.h"

#include "client/UI/Base/GreyPicture.h"
#include "client/UI/Base/ScreenInfo.h"
#include "client/core/KovPictureFunctions.h"

#include <QtGui/QMouseEvent>
#include <QtGui/QPainter>

namespace KOVXU {

namespace {

// The built-in service contact: as a friend only the call button remains, as a stranger none.
const char* const kServiceContact = "75757";
const int kTitleHeight = 60;

}  // namespace

BChatDialog::BChatDialog(QWidget* parent) : QDialog(parent)
{
    ui.setupUi(this);
    setAttribute(Qt::WA_DeleteOnClose);
    setAttribute(Qt::WA_AlwaysShowToolTips);
    setWindowFlags(Qt::FramelessWindowHint | Qt::Dialog | Qt::WindowSystemMenuHint |
                   Qt::WindowMinimizeButtonHint);
    mWorkWidget = ui.baseWorkWidget;
    mMaximized = false;
    ui.btAsFriend->hide();
    for (QWidget* watched :
         {static_cast<QWidget*>(ui.pushButtonClose_2), static_cast<QWidget*>(ui.pushButtonMax_2),
          static_cast<QWidget*>(ui.pushButtonMin_2), static_cast<QWidget*>(ui.ride8PushButton),
          static_cast<QWidget*>(ui.juBaoPushButton), static_cast<QWidget*>(ui.fileTsPushButton),
          static_cast<QWidget*>(ui.voipButton), static_cast<QWidget*>(ui.FGrpSetPushButton),
          static_cast<QWidget*>(ui.headPicLabel), ui.functionButtonWidget, static_cast<QWidget*>(ui.label_2),
          static_cast<QWidget*>(ui.displayNameLabel), ui.baseWorkWidget})
        watched->installEventFilter(this);
    ui.buttonVLayout->setAlignment(ui.titleBarButtonGroup, Qt::AlignRight | Qt::AlignTop);
    ui.titleHLayout_0->setAlignment(ui.vLayout_1, Qt::AlignTop);
    ui.titleHLayout_0->setAlignment(ui.headPicLabel, Qt::AlignLeft | Qt::AlignTop);
    ui.titleHLayout_0->setAlignment(ui.logoLabel, Qt::AlignRight | Qt::AlignTop);
    ui.vLayout_1->setAlignment(ui.hLayout_2, Qt::AlignTop);
    connect(ui.displayNameLabel, &QLabel::linkActivated, this, &BChatDialog::onClickedDisplayNameLabel);
    connect(ui.headPicLabel, &ClickLabel::clicked, this, &BChatDialog::onClickedHeadIcon);
    connect(ui.buttonGroup, &Q3ButtonGroup::clicked, this, &BChatDialog::onClickTitleFunctionButton);
    connect(ui.btAsFriend, &QPushButton::clicked, this, &BChatDialog::onClickButtonAsFriend);
    mChatType = kNotSet;
    setMinimumSize(400, 500);
}

BChatDialog::~BChatDialog() = default;

void BChatDialog::setChatIdAndType(const QString& id, int type)
{
    mChatId = id;
    mChatType = type;
    const bool service = id == QLatin1String(kServiceContact);
    switch (type) {
        case kTempGroup:
            for (QWidget* w :
                 {ui.fileTsPushButton, ui.juBaoPushButton, ui.ride8PushButton, ui.FGrpSetPushButton})
                w->hide();
            break;
        case kFixedGroup:
            for (QWidget* w : {ui.fileTsPushButton, ui.juBaoPushButton, ui.ride8PushButton})
                w->hide();
            break;
        case kFriend:
            for (QWidget* w :
                 {static_cast<QWidget*>(ui.btAsFriend), static_cast<QWidget*>(ui.FGrpSetPushButton),
                  static_cast<QWidget*>(ui.juBaoPushButton)})
                w->hide();
            ui.buttonGroup->show();
            ui.fileTsPushButton->show();
            if (service) {
                ui.ride8PushButton->hide();
                ui.fileTsPushButton->hide();
            }
            break;
        case kStranger:
            ui.buttonGroup->hide();
            ui.btAsFriend->show();
            if (service) {
                ui.ride8PushButton->hide();
                ui.fileTsPushButton->hide();
                ui.btAsFriend->hide();
            }
            break;
        default:
            break;
    }
}

void BChatDialog::showAddMemberButton(bool hideOthers)
{
    ui.ride8PushButton->show();
    ui.ride8PushButton->setToolTip(QStringLiteral("添加成员"));
    if (hideOthers)
        for (QWidget* w : {ui.fileTsPushButton, ui.FGrpSetPushButton, ui.juBaoPushButton})
            w->hide();
}

void BChatDialog::setHeadIcon(const QString& path, int grey, int mobile)
{
    QPixmap head;
    LoadPixmapByFormat(path, head);
    if (head.isNull()) {
        ui.headPicLabel->setPixmap(QPixmap());
        return;
    }
    const QSize size(40, 40);
    if (grey == 1) {
        ui.headPicLabel->setPixmap(
            KOVXU::GreyPicture(head.scaled(size, Qt::IgnoreAspectRatio, Qt::SmoothTransformation)));
        return;
    }
    QPixmap shown = head.scaled(size, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    if (mobile == 1) {
        QPixmap badge;
        LoadHeadPixmap(QStringLiteral(":/Status/Skins_1/Icon/FriendStatus_Mobile.png"), badge, kHeadFriend);
        if (!badge.isNull()) {
            // The badge sticks out 3 pixels to the right and below and is cut off there.
            QPainter painter(&shown);
            painter.drawPixmap(40 - badge.width() + 3, 40 - badge.height() + 3, badge);
        }
    }
    ui.headPicLabel->setPixmap(shown);
}

void BChatDialog::setDisplayName(const QString& name)
{
    mDisplayName = name;
    setWindowTitle(name);
    if (mChatType == kTempGroup) {
        ui.displayNameLabel->setTextFormat(Qt::PlainText);
        ui.displayNameLabel->setText(name);
        ui.displayNameLabel->setCursor(Qt::ArrowCursor);
    } else if (mChatType == kFixedGroup || mChatType == kFriend || mChatType == kStranger) {
        // The name is escaped for the rich text; so is the id, which comes from the peer too (an
        // id with a quote would otherwise end the link early).
        ui.displayNameLabel->setTextFormat(Qt::RichText);
        ui.displayNameLabel->setText(QStringLiteral("<a style = \"color:black;\" href=\"KOVCHAT:%1\">%2</a>")
                                         .arg(mChatId.toHtmlEscaped(), name.toHtmlEscaped()));
    }
}

void BChatDialog::setSignature(const QString& text)
{
    ui.label_2->setText(text);
}

void BChatDialog::setFunctionButtonsEnabled(bool on)
{
    for (QWidget* w : {static_cast<QWidget*>(ui.ride8PushButton), static_cast<QWidget*>(ui.fileTsPushButton),
                       static_cast<QWidget*>(ui.juBaoPushButton), static_cast<QWidget*>(ui.label_2),
                       static_cast<QWidget*>(ui.headPicLabel)})
        w->setEnabled(on);
}

void BChatDialog::on_titleBarButtonGroup_clicked(int id)
{
    if (id == 0)
        showMinimized();
    else if (id == 1)
        toggleMaximized();
    else if (id == 2)
        close();
}

void BChatDialog::onClickedDisplayNameLabel(const QString& link)
{
    if (link.isEmpty())
        return;
    const QStringList parts = link.split(QLatin1Char(':'), Qt::KeepEmptyParts, Qt::CaseSensitive);
    if (parts.size() == 2)
        emit signalClickedDisplayNameLabel(parts.at(1));
}

void BChatDialog::onClickedHeadIcon()
{
    emit signalClickedIcon(mChatId);
}

void BChatDialog::onClickTitleFunctionButton(int id)
{
    static const int codes[] = {0, 1, 2, 3, 5};
    if (id >= 0 && id < 5)
        emit signalClickButton(codes[id], mChatId);
}

void BChatDialog::onClickButtonAsFriend()
{
    emit signalClickButton(4, mChatId);
}

void BChatDialog::toggleMaximized()
{
    if (ui.pushButtonMax_2->isChecked()) {
        mNormalGeometry = frameGeometry();
        setGeometry(ScreenInfo::availableGeometry());
        ui.pushButtonMax_2->setIcon(QIcon(QStringLiteral(":/titleBar/Skins_1/Icon/titleBarRecover.png")));
        ui.pushButtonMax_2->setToolTip(QStringLiteral("还原"));
        mMaximized = true;
    } else {
        setGeometry(mNormalGeometry);
        ui.pushButtonMax_2->setIcon(QIcon(QStringLiteral(":/titleBar/Skins_1/Icon/titleBarMax.png")));
        ui.pushButtonMax_2->setToolTip(QStringLiteral("最大化"));
        mMaximized = false;
    }
}

bool BChatDialog::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::MouseButtonPress || event->type() == QEvent::MouseButtonRelease)
        emit signalMousePressed(mChatId);
    return QDialog::eventFilter(watched, event);
}

void BChatDialog::mousePressEvent(QMouseEvent* event)
{
    QDialog::mousePressEvent(event);
    if (event->buttons() == Qt::LeftButton && !mMaximized)
        mDragOffset = event->globalPos() - frameGeometry().topLeft();
}

void BChatDialog::mouseDoubleClickEvent(QMouseEvent* event)
{
    QDialog::mouseDoubleClickEvent(event);
    if (event->buttons() == Qt::LeftButton && QRect(0, 0, width(), kTitleHeight).contains(event->pos())) {
        ui.pushButtonMax_2->setChecked(!ui.pushButtonMax_2->isChecked());
        toggleMaximized();
    }
}

void BChatDialog::mouseMoveEvent(QMouseEvent* event)
{
    QDialog::mouseMoveEvent(event);
    if (event->buttons() == Qt::LeftButton && !mMaximized && event->pos().y() < kTitleHeight)
        move(event->globalPos() - mDragOffset);
    emit signalMousePressed(mChatId);
}

}  // namespace KOVXU
