#include "client/UI/ContactList/AddressBookWidget.h"

#include "client/UI/Widget/SendStatusLabel.h"
#include "client/core/KovPathFunctions.h"
#include "client/core/KovPictureFunctions.h"
#include "client/core/rcs/RcsLogSlots.h"
#include "client/logic/Friend/CFriendMgr.h"
#include "client/services/CAB/PersonManager.h"
#include "client/services/CAB/PersonService.h"
#include "client/services/CAB/PersonSummary.h"
#include "client/services/CAB/Stranger.h"

#include <QtWidgets/QVBoxLayout>

namespace KOVXU {

namespace {

QIcon HeadIcon(const QString& path)
{
    return QIcon(GetFriendHeadPixmap(path).scaled(38, 38, Qt::IgnoreAspectRatio, Qt::SmoothTransformation));
}

QString DefaultHead()
{
    return QStringLiteral("%1%2").arg(GetClientPath(5), QStringLiteral("Friend_DefaultHead_0.png"));
}

}  // namespace

AddressBookWidget::AddressBookWidget(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("AddressBookWidget"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    mAddressBookModel = new AddressBookItemModel(this);
    mView = new AddressBookView(this);
    mView->setObjectName(QStringLiteral("addressBookView"));
    mView->setMouseTracking(true);
    mView->setEditTriggers(QAbstractItemView::NoEditTriggers);
    mView->setDropIndicatorShown(false);
    mView->setDragEnabled(true);
    mView->setIconSize(QSize(38, 38));
    mView->setModel(mAddressBookModel);
    layout->addWidget(mView);
    mLoadingLabel = new eLum::SendStatusLabel(this, false);
    mLoadingLabel->hide();
    connect(this, &AddressBookWidget::signalStrangerFaceChanged, this,
            &AddressBookWidget::OnStrangerFaceChanged);
}

AddressBookWidget::~AddressBookWidget()
{
    if (eLum::StrangerManager* strangers = eLum::PersonService::GetInstance().GetStrangerManager()) {
        for (int r = 0; r < mAddressBookModel->rowCount(); ++r) {
            const QString userID = mAddressBookModel->item(r).contact.m_contact.Account;
            if (eLum::Person* person = strangers->GetPerson(userID))
                person->UnRegisterCallBackFun(this, &AddressBookWidget::strangerFaceCallback);
        }
    }
}

bool AddressBookWidget::isShowingLoading() const
{
    return !mLoadingLabel->isHidden();
}

void AddressBookWidget::IsShowLoading(bool show)
{
    mLoadingLabel->resize(size());
    const QString resources = GetClientPath(2);
    mLoadingLabel->setStyleSheet(QStringLiteral("background-image: url(%1);")
                                     .arg(resources + tr("Skins_1/Background/send_Background.png")));
    mLoadingLabel->setInfo(resources + tr("Skins_1/Icon/send_Loading.gif"), QString());
    mLoadingLabel->setVisible(show);
    if (show)
        mLoadingLabel->raise();
}

void AddressBookWidget::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    mLoadingLabel->resize(size());
}

void AddressBookWidget::slotShowAddressBook(const QList<AddrBookFriend>& friends,
                                            const QList<AddrBookFriend>& strangers,
                                            const QList<AddrBookFriend>& nonUsers)
{
    mAddressBookModel->clearItems();
    mStrangerCount = 0;
    eLum::StrangerManager* manager = eLum::PersonService::GetInstance().GetStrangerManager();
    QString head = DefaultHead();
    for (const AddrBookFriend& entry : strangers) {
        AddressBookItem item;
        item.contact = entry;
        item.kind = entry.m_contact.Kind;
        const QString userID = entry.m_contact.Account;
        if (manager && !userID.isEmpty()) {
            eLum::Person* person = manager->GetPerson(userID);
            if (!person) {
                person = new eLum::Stranger(userID);
                if (!manager->AddPerson(person)) {
                    delete person;
                    person = nullptr;
                }
            }
            if (person) {
                person->RegisterCallBackFun(this, &AddressBookWidget::strangerFaceCallback);
                QString logo;
                person->GetLogoPath(logo);
                if (!logo.isEmpty())
                    head = logo;
            }
        }
        item.icon = HeadIcon(head);
        mAddressBookModel->appendItem(item);
        ++mStrangerCount;
    }
    for (const AddrBookFriend& entry : friends) {
        AddressBookItem item;
        item.contact = entry;
        item.kind = entry.m_contact.Kind;
        QString face;
        if (!CFriendMgr::GetInstance()->GetFriendFaceByUserID(entry.m_contact.Account, face) ||
            face.isEmpty())
            face = DefaultHead();
        item.icon = HeadIcon(face);
        mAddressBookModel->appendItem(item);
    }
    const QIcon defaultIcon = HeadIcon(DefaultHead());
    for (const AddrBookFriend& entry : nonUsers) {
        AddressBookItem item;
        item.contact = entry;
        item.kind = entry.m_contact.Kind;
        item.icon = defaultIcon;
        mAddressBookModel->appendItem(item);
    }
    IsShowLoading(false);
    RCS_LOG(3, "KOVXU::AddressBookWidget::slotShowAddressBook", "%s", "End Get Addrbook");
}

void AddressBookWidget::FriendAdded(const CFriendSummary& summary)
{
    mAddressBookModel->markAsFriend(summary.m_strUserID, kAddrBookFriend, mStrangerCount);
}

void AddressBookWidget::OnStrangerFaceChanged(const QString& userID, const QString& nickName,
                                              const QString& facePath)
{
    mAddressBookModel->updateFace(userID, nickName, facePath);
}

void AddressBookWidget::strangerFaceCallback(void* context, eLum::ELumNotifyInfo* info)
{
    if (!context || !info || !info->GetResult())
        return;
    auto* stranger = dynamic_cast<eLum::Stranger*>(info->GetSender());
    if (!stranger)
        return;
    stranger->UnRegisterCallBackFun(context, &AddressBookWidget::strangerFaceCallback);
    const eLum::PersonSummary* summary = stranger->GetSummary();
    emit static_cast<AddressBookWidget*>(context)->signalStrangerFaceChanged(
        stranger->GetMirelID(), summary ? summary->NickName() : QString(),
        summary ? summary->LogoPath() : QString());
}

}  // namespace KOVXU
