/*
 * Fills a BDialog with a text, a picture and up to two buttons, and turns clicks into dialog
 * results or signals. showTip builds the box on the stack, applies the setters and blocks in exec
 * until it closes. A box built by hand uses the same setters. The look type is only stored, and is
 * read when a group link is clicked.
 */
#include "client/UI/Base/TipDlg.h"

#include <QtGui/QPixmap>

namespace KOVXU {

TipDlg::TipDlg(QWidget* parent) : BDialog(parent, true), m_lookType(LOOK_NORMAL)
{
    // Registered by name so that the signal's LOOK_TYPE argument can also travel through queued
    // connections.
    qRegisterMetaType<LOOK_TYPE>("LOOK_TYPE");
    // Creates the buttons and labels, so it has to come before the connections and label settings
    // below.
    setupUi(mWorkWidget);
    setMinButtonHidden(true);
    setStyleSheet(QStringLiteral("#widget{background:white;}"));
    setWindowModality(Qt::WindowModal);
    // Changing window flags hides a visible widget, so this is done here, before the box is first
    // shown.
    setWindowFlags(windowFlags() | Qt::WindowStaysOnTopHint);
    resize(330, 185);
    connect(pushButtonOk, &QPushButton::clicked, this, &QDialog::accept);
    connect(pushButtonCancel, &QPushButton::clicked, this, &QDialog::reject);
    // With external opening off, QLabel emits linkActivated instead of passing the link to the
    // desktop.
    linklabel->setOpenExternalLinks(false);
    linklabel->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::LinksAccessibleByMouse |
                                       Qt::LinksAccessibleByKeyboard);
    connect(linklabel, &QLabel::linkActivated, this, &TipDlg::onLinkLabelClicked);
}

int TipDlg::showTip(QWidget* parent, const QString& title, const QString& titleIcon, const QString& text,
                    int iconType, bool agreeWording)
{
    Q_UNUSED(titleIcon);
    TipDlg tip(parent);
    tip.setTitle(title);
    tip.setText(text);
    tip.setIconType(iconType);
    tip.setCancelButtonHidden(true);
    tip.setAgreeButtons(agreeWording);
    // This later call decides: the right button appears for icon type 1 and stays hidden for the
    // others.
    tip.setCancelButtonHidden(iconType != 1);
    return tip.exec();
}

void TipDlg::setTipInfo(const QString& title, const QString& titleIcon, const QString& text, int iconType)
{
    Q_UNUSED(titleIcon);
    setTitle(title);
    setText(text);
    setIconType(iconType);
}

void TipDlg::setText(const QString& text)
{
    linklabel->setText(text);
}

// Types outside 0 to 3 leave the current picture unchanged.
void TipDlg::setIconType(int iconType)
{
    const char* path = nullptr;
    switch (iconType) {
        case 0:
            path = "../Resources/Skins_1/Icon/icon_Success.png";
            break;
        case 1:
            path = "../Resources/Skins_1/Icon/icon_YellowCardWarning.png";
            break;
        case 2:
            path = "../Resources/Skins_1/Icon/icon_Failure.png";
            break;
        case 3:
            labelPic->hide();
            return;
        default:
            return;
    }
    // A picture that cannot be loaded leaves the place empty.
    const QPixmap picture(QString::fromUtf8(path));
    // Scaling keeps proportions within 48 by 48, so a 96 by 48 picture becomes 48 by 24.
    if (picture.isNull())
        labelPic->setPixmap(QPixmap());
    else
        labelPic->setPixmap(picture.scaled(48, 48, Qt::KeepAspectRatio, Qt::SmoothTransformation));
}

void TipDlg::setCancelButtonHidden(bool hidden)
{
    pushButtonCancel->setHidden(hidden);
}

// Changes only the wording; the left button still accepts and the right one still rejects.
void TipDlg::setAgreeButtons(bool agreeWording)
{
    pushButtonOk->setText(agreeWording ? QStringLiteral("同意") : QStringLiteral("确定"));
    pushButtonCancel->setText(agreeWording ? QStringLiteral("拒绝") : QStringLiteral("取消"));
}

void TipDlg::setLookType(LOOK_TYPE lookType)
{
    m_lookType = lookType;
}

// "GID:12" splits into "GID" and "12" and emits the group signal with "12"; "GID:" leaves one part
// and emits nothing. The prefixes cannot overlap, because the first three letters of a "GMID" link
// are "GMI".
void TipDlg::onLinkLabelClicked(const QString& link)
{
    // A group or user link without an id after the colon names nothing and is ignored.
    if (link.left(3) == QLatin1String("GID")) {
        const QStringList parts = link.split(QLatin1Char(':'), Qt::SkipEmptyParts, Qt::CaseSensitive);
        if (parts.size() > 1)
            emit lookupGrpDetails(m_lookType, parts.at(1));
    }
    if (link.left(3) == QLatin1String("FID")) {
        const QStringList parts = link.split(QLatin1Char(':'), Qt::SkipEmptyParts, Qt::CaseSensitive);
        // The link carries only the user id, so the system id is sent empty.
        if (parts.size() > 1)
            emit loopupFriendDetails(QString(), parts.at(1));
    }
    // Only the last four characters are examined: "GMID:7:true" emits true and any other ending
    // false. The member id is not passed on.
    if (link.left(4) == QLatin1String("GMID"))
        emit lookFGroupMemberDetails(link.right(4) == QLatin1String("true"));
}

}  // namespace KOVXU
