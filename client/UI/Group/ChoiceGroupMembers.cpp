/*
 * Lets the user pick people from a tree of friend sections and hands the choice on: by signal, by
 * accept(), or straight into a send dialog. The candidate tree on the left is filled by buildTree
 * and the address book slot, and replaced by a flat list during a search; the chosen list on the
 * right outlives both. Ids in m_lstChoicedId are the truth about what is chosen, since candidate
 * rows get their widgets only when they come into view. Checking a row runs slot_choiceLinkman,
 * which moves the person in or out, and OK collects the right-hand rows and branches on the used
 * type.
 */
#include "client/UI/Group/ChoiceGroupMembers.h"

#include "client/UI/Base/Q3ButtonGroup.h"
#include "client/UI/Dialog/FSendDlg/FSendDlg.h"
#include "client/UI/Group/GroupForms.h"
#include "client/UI/Group/GroupLinks.h"
#include "client/UI/Group/GroupUiServices.h"
#include "client/UI/Widget/LinkmanCarItem.h"
#include "client/UI/Widget/LinkmanItemGroup.h"
#include "client/UI/Widget/SendStatusLabel.h"
#include "client/UI/Widget/WLineEdit.h"
#include "client/core/GbkText.h"
#include "client/core/KovPathFunctions.h"
#include "client/core/KovPictureFunctions.h"
#include "client/core/pinyin/Pinyin.h"
#include "client/core/rcs/RcsLogSlots.h"
#include "client/logic/Friend/CFriendMgr.h"
#include "client/logic/Message/MessageManager.h"
#include "client/services/CAB/CABRecords.h"

#include <QtCore/QSet>
#include <QtCore/QUuid>
#include <QtGui/QCursor>
#include <QtWidgets/QCheckBox>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QHeaderView>
#include <QtWidgets/QLabel>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QScrollBar>
#include <QtWidgets/QToolButton>
#include <QtWidgets/QTreeWidget>
#include <QtWidgets/QVBoxLayout>

namespace KOVXU {

namespace {

const char kDefaultHead[] = "../Resources/Skins_1/Background/Friend_DefaultHead_0.png";

// The full pinyin of a text, in capitals (whole syllables of the code page's characters).
QString PinyinForm(const QString& text)
{
    // ToPinyin works on code page bytes, so the text is turned into GBK for the call and its
    // answer is turned back.
    return GbkText::FromBytes(ToPinyin(GbkText::ToByteArray(text), false));
}

// Shared by the candidate tree and the chosen tree. The rows are drawn by widgets laid over the
// items, so the header, the branch marks and the icons of the tree itself are switched off. The
// tree takes no focus, which leaves the keyboard with the edit fields.
QTreeWidget* MakeTree(QWidget* parent, const char* name)
{
    auto* tree = new QTreeWidget(parent);
    tree->setObjectName(QString::fromLatin1(name));
    tree->setFixedWidth(208);
    tree->setMinimumHeight(236);
    tree->setColumnCount(1);
    tree->setHeaderLabels({QStringLiteral("1")});
    tree->header()->setVisible(false);
    tree->setRootIsDecorated(false);
    tree->setIndentation(-2);
    tree->setExpandsOnDoubleClick(false);
    tree->setFocusPolicy(Qt::NoFocus);
    tree->setMouseTracking(false);
    tree->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    tree->setIconSize(QSize(0, 0));
    return tree;
}

WLineEdit* MakeEdit(QWidget* parent, const char* name, int maxLength, const char* placeholder)
{
    auto* edit = new WLineEdit(parent);
    edit->setObjectName(QString::fromLatin1(name));
    edit->setMaxLength(maxLength);
    if (placeholder)
        edit->setPlaceholderText(grouplinks::Tr(placeholder));
    return edit;
}

// The height of a candidate row, as its widget asks.
int RowHeight()
{
    // Measured once, on a throwaway widget at the first call, and kept for the life of the
    // program. The items get this height as their size hint, so the tree can lay out and scroll
    // rows that have no widget yet.
    static const int height = [] {
        LinkmanCarItem prototype(nullptr);
        return prototype.sizeHint().height();
    }();
    return height;
}

QPixmap HeadPicture(const QString& face)
{
    QPixmap picture;
    // An empty or unreadable face path ends in the default picture; entered mobile numbers rely on
    // this by passing an empty path.
    if (!LoadHeadPixmap(face, picture, kHeadFriend))
        picture.load(QString::fromLatin1(kDefaultHead));
    return picture;
}

// A row shows its name in the widget laid over it, which the accessibility interface does not
// read; the name is given to the row itself so that a screen reader tells the rows apart.
void NameRow(QTreeWidgetItem* item, const QString& name)
{
    item->setData(0, Qt::AccessibleTextRole, name);
}

}  // namespace

// This form sends by itself: a destination type of 0 makes sendFromPicker send without showing the
// send dialog. The delegated constructor has to come first, as it creates the tree that initData
// fills.
ChoiceGroupMembers::ChoiceGroupMembers(QWidget* parent) : ChoiceGroupMembers(parent, false, 0)
{
    setTitle(grouplinks::Tr("分享广播"));
    setAttribute(Qt::WA_DeleteOnClose, true);
    initData();
    resize(460, 443);
}

// With destination type 1, OK opens the send dialog with the chosen receivers. A load mode other
// than 1 leaves the candidate tree empty here.
ChoiceGroupMembers::ChoiceGroupMembers(QWidget* parent, int loadMode) : ChoiceGroupMembers(parent, false, 1)
{
    setAttribute(Qt::WA_DeleteOnClose, true);
    if (loadMode == 1)
        initSmsData();
    resize(460, 443);
}

// The common part of the constructors: it builds the form and makes the connections, but neither
// fills the tree nor sets delete-on-close; both are up to the constructor that delegates here.
ChoiceGroupMembers::ChoiceGroupMembers(QWidget* parent, bool treeVariant, int destWindowType)
    : BDialog(parent, true), m_bTree(treeVariant), m_iDestWindowType(destWindowType)
{
    // The chosen map travels through the signals, also across queued connections.
    qRegisterMetaType<QMap<QString, QStringList>>("QMap<QString,QStringList>");
    buildForm();
    initConnections();
}

ChoiceGroupMembers::~ChoiceGroupMembers() = default;

// Builds the widgets in code for both variants. The tree variant has a borderless name field with
// a find button at the top, the other a labelled field, so ui.findFriend exists in the first and
// ui.label in the second; code that touches them must check m_bTree. The chosen count is written
// last, once its label exists.
void ChoiceGroupMembers::buildForm()
{
    QWidget* work = mWorkWidget;
    QVBoxLayout* outer = groupforms::WorkColumn(this, "verticalLayout_3");

    ui.widgetTop = new QWidget(work);
    ui.widgetTop->setObjectName(QStringLiteral("widgetTop"));
    ui.widgetTop->setFixedHeight(43);
    auto* top = new QHBoxLayout(ui.widgetTop);
    top->setObjectName(QStringLiteral("horizontalLayout_5"));
    if (m_bTree) {
        top->setSpacing(0);
        top->setContentsMargins(15, 10, 15, 10);
        ui.lineEditName = MakeEdit(ui.widgetTop, "lineEditName", 20, nullptr);
        ui.lineEditName->setFixedHeight(21);
        ui.lineEditName->setStyleSheet(QStringLiteral("border:none;"));
        ui.findFriend = new QPushButton(ui.widgetTop);
        ui.findFriend->setObjectName(QStringLiteral("findFriend"));
        ui.findFriend->setFixedSize(29, 23);
        ui.findFriend->setIcon(QIcon(QStringLiteral(":/Other/Skins_1/Background/GroupTreeFindFriend.png")));
        ui.findFriend->setIconSize(QSize(29, 23));
        top->addWidget(ui.lineEditName);
        top->addWidget(ui.findFriend);
    } else {
        top->setContentsMargins(15, 10, 15, 10);
        ui.label = new QLabel(grouplinks::Tr("聊吧名称："), ui.widgetTop);
        ui.label->setObjectName(QStringLiteral("label"));
        ui.lineEditName = MakeEdit(ui.widgetTop, "lineEditName", 20, "聊吧名称最多10个字");
        ui.lineEditName->setFixedHeight(23);
        top->addWidget(ui.label);
        top->addWidget(ui.lineEditName);
    }
    ui.lineEditName->setFocusPolicy(Qt::ClickFocus);
    outer->addWidget(ui.widgetTop);

    auto* lists = new QHBoxLayout();
    lists->setObjectName(QStringLiteral("horizontalLayout"));
    lists->setSpacing(10);
    lists->setContentsMargins(15, 15, 15, 15);

    ui.widgetFriend = new QWidget(work);
    ui.widgetFriend->setObjectName(QStringLiteral("widgetFriend"));
    auto* friendColumn = new QVBoxLayout(ui.widgetFriend);
    friendColumn->setObjectName(QStringLiteral("verticalLayout_4"));
    friendColumn->setContentsMargins(1, 1, 2, 3);
    friendColumn->setSpacing(0);
    auto* search = new QWidget(ui.widgetFriend);
    search->setObjectName(QStringLiteral("widget"));
    search->setFixedSize(208, 35);
    auto* searchRow = new QHBoxLayout(search);
    searchRow->setObjectName(QStringLiteral("horizontalLayout_4"));
    searchRow->setContentsMargins(5, 6, 5, 6);
    ui.lineEditSearch = MakeEdit(search, "lineEditSearch", 20, "搜索好友");
    ui.lineEditSearch->setFixedHeight(23);
    ui.lineEditSearch->setFocusPolicy(Qt::StrongFocus);
    ui.toolButton = new QToolButton(search);
    ui.toolButton->setObjectName(QStringLiteral("toolButton"));
    ui.toolButton->setMinimumSize(23, 23);
    ui.toolButton->setMaximumSize(22, 23);
    ui.toolButton->setIcon(QIcon(QStringLiteral(":/Icon/Skins_1/Icon/btn_ChatsDelete.png")));
    ui.toolButton->setIconSize(QSize(22, 23));
    ui.toolButton->setFocusPolicy(Qt::ClickFocus);
    searchRow->addWidget(ui.lineEditSearch);
    searchRow->addWidget(ui.toolButton);
    friendColumn->addWidget(search);

    ui.widgetMobile = new QWidget(ui.widgetFriend);
    ui.widgetMobile->setObjectName(QStringLiteral("widgetMobile"));
    auto* mobileRow = new QHBoxLayout(ui.widgetMobile);
    mobileRow->setObjectName(QStringLiteral("horizontalLayout_6"));
    mobileRow->setContentsMargins(5, 4, 5, 4);
    mobileRow->addWidget(new QLabel(grouplinks::Tr("手机号码"), ui.widgetMobile));
    ui.lineEditMobile = MakeEdit(ui.widgetMobile, "lineEditMobile", 11, "请输入11位手机号码");
    ui.toolButtonAddMobile = new QToolButton(ui.widgetMobile);
    ui.toolButtonAddMobile->setObjectName(QStringLiteral("toolButtonAddMobile"));
    ui.toolButtonAddMobile->setIcon(QIcon(QStringLiteral(":/Login/Skins_1/Icon/Login_Register.png")));
    mobileRow->addWidget(ui.lineEditMobile);
    mobileRow->addWidget(ui.toolButtonAddMobile);
    friendColumn->addWidget(ui.widgetMobile);

    ui.widgetSendToMe = new QWidget(ui.widgetFriend);
    ui.widgetSendToMe->setObjectName(QStringLiteral("widgetSendToMe"));
    auto* meRow = new QHBoxLayout(ui.widgetSendToMe);
    meRow->setObjectName(QStringLiteral("horizontalLayout_7"));
    meRow->setContentsMargins(4, 4, 0, 4);
    ui.checkBoxSendToMe = new QCheckBox(ui.widgetSendToMe);
    ui.checkBoxSendToMe->setObjectName(QStringLiteral("checkBoxSendToMe"));
    ui.checkBoxSendToMe->setFixedWidth(18);
    ui.checkBoxSendToMe->setFocusPolicy(Qt::ClickFocus);
    ui.labelName = new QLabel(QStringLiteral("TextLabel"), ui.widgetSendToMe);
    ui.labelName->setObjectName(QStringLiteral("labelName"));
    ui.labelName->setMaximumWidth(102);
    auto* meNote =
        new QLabel(grouplinks::Tr("<a style=\"color:#555555;\">(给自己发短信)</a>"), ui.widgetSendToMe);
    meNote->setObjectName(QStringLiteral("label_4"));
    meNote->setFixedWidth(84);
    meRow->addWidget(ui.checkBoxSendToMe);
    meRow->addWidget(ui.labelName);
    meRow->addWidget(meNote);
    meRow->addStretch();
    friendColumn->addWidget(ui.widgetSendToMe);

    ui.treeWidgetAll = MakeTree(ui.widgetFriend, "treeWidgetAll");
    ui.treeWidgetAll->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Expanding);
    friendColumn->addWidget(ui.treeWidgetAll);
    lists->addWidget(ui.widgetFriend);

    ui.widgetChoiced = new QWidget(work);
    ui.widgetChoiced->setObjectName(QStringLiteral("widgetChoiced"));
    auto* chosenColumn = new QVBoxLayout(ui.widgetChoiced);
    chosenColumn->setObjectName(QStringLiteral("verticalLayout_2"));
    chosenColumn->setContentsMargins(1, 1, 2, 3);
    chosenColumn->setSpacing(0);
    ui.labelChoice = new QLabel(ui.widgetChoiced);
    ui.labelChoice->setObjectName(QStringLiteral("labelChoice"));
    ui.labelChoice->setFixedSize(208, 35);
    QFont bold = ui.labelChoice->font();
    bold.setWeight(75);
    ui.labelChoice->setFont(bold);
    ui.labelChoice->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    ui.treeWidgetChoiced = MakeTree(ui.widgetChoiced, "treeWidgetChoiced");
    ui.treeWidgetChoiced->header()->setStretchLastSection(true);
    chosenColumn->addWidget(ui.labelChoice);
    chosenColumn->addWidget(ui.treeWidgetChoiced);
    lists->addWidget(ui.widgetChoiced);
    outer->addLayout(lists);

    auto* bottom = new QWidget(work);
    bottom->setObjectName(QStringLiteral("dialogBottomWidget"));
    bottom->setFixedHeight(37);
    auto* bottomRow = new QHBoxLayout(bottom);
    bottomRow->setObjectName(QStringLiteral("horizontalLayout_2"));
    bottomRow->setContentsMargins(-1, 7, -1, 5);
    bottomRow->addStretch();
    ui.dlgBottomButtonGroup = new Q3ButtonGroup(bottom);
    ui.dlgBottomButtonGroup->setObjectName(QStringLiteral("dlgBottomButtonGroup"));
    ui.dlgBottomButtonGroup->setFixedHeight(25);
    auto* buttons = new QHBoxLayout(ui.dlgBottomButtonGroup);
    buttons->setObjectName(QStringLiteral("horizontalLayout_3"));
    buttons->setSpacing(8);
    buttons->setContentsMargins(0, 0, 0, 1);
    buttons->setAlignment(Qt::AlignTop);
    ui.pushButtonOk = new QPushButton(grouplinks::Tr("确定"), ui.dlgBottomButtonGroup);
    ui.pushButtonOk->setObjectName(QStringLiteral("pushButtonOk"));
    ui.pushButtonCancel = new QPushButton(grouplinks::Tr("取消"), ui.dlgBottomButtonGroup);
    ui.pushButtonCancel->setObjectName(QStringLiteral("pushButtonCancel"));
    for (QPushButton* button : {ui.pushButtonOk, ui.pushButtonCancel}) {
        button->setFixedSize(60, 23);
        button->setFocusPolicy(Qt::ClickFocus);
        buttons->addWidget(button);
    }
    // These ids are what onDlgBottomButtonGroupClicked tests: 0 confirms, 1 cancels.
    ui.dlgBottomButtonGroup->insert(ui.pushButtonOk, 0);
    ui.dlgBottomButtonGroup->insert(ui.pushButtonCancel, 1);
    bottomRow->addWidget(ui.dlgBottomButtonGroup);
    outer->addWidget(bottom);

    if (!m_bTree)
        setTabOrder(ui.lineEditName, ui.lineEditSearch);
    setTabOrder(ui.lineEditSearch, ui.toolButton);
    setTabOrder(ui.toolButton, ui.pushButtonCancel);
    setTabOrder(ui.pushButtonCancel, ui.pushButtonOk);
    refreshCount();
}

// The optional parts start hidden, and a caller's mode shows those it needs, as setUsedType does
// with the top row for type 3.
void ChoiceGroupMembers::initConnections()
{
    m_pStatusLabel = new eLum::SendStatusLabel(this, true);
    m_pStatusLabel->hide();
    ui.toolButton->hide();
    ui.widgetMobile->hide();
    ui.widgetSendToMe->hide();
    ui.widgetTop->hide();
    connect(ui.dlgBottomButtonGroup, &Q3ButtonGroup::clicked, this,
            &ChoiceGroupMembers::onDlgBottomButtonGroupClicked);
    connect(ui.lineEditSearch, &QLineEdit::textChanged, this, &ChoiceGroupMembers::slot_searchFriend);
    // Scrolling, opening a section and, through the event filter, resizing or showing the tree can
    // bring bare rows into view; all of them end in fillVisibleRows, which gives those rows their
    // widgets.
    connect(ui.treeWidgetAll->verticalScrollBar(), &QScrollBar::valueChanged, this,
            &ChoiceGroupMembers::fillVisibleRows);
    connect(ui.treeWidgetAll, &QTreeWidget::itemExpanded, this, &ChoiceGroupMembers::fillVisibleRows);
    ui.treeWidgetAll->viewport()->installEventFilter(this);
    connect(CMessageMgr::GetInstance(), &CMessageMgr::signalMulSendStatus, this,
            &ChoiceGroupMembers::Slot_MulSdStatChange);
    // The tree variant stops here: the mobile number, the send-to-me box and the address book
    // answer have no effect in it.
    if (m_bTree)
        return;
    connect(ui.lineEditMobile, &QLineEdit::textChanged, this, &ChoiceGroupMembers::slot_editMobileChanged);
    connect(ui.toolButtonAddMobile, &QToolButton::clicked, this,
            &ChoiceGroupMembers::slot_toolButtonAddMobile_clicked);
    connect(ui.checkBoxSendToMe, &QCheckBox::clicked, this, &ChoiceGroupMembers::slot_sendMsgToMe);
    connect(CFriendMgr::GetInstance(), &CFriendMgr::signalAddrbookInfo, this,
            &ChoiceGroupMembers::slotDownLoadAddressFinished);
}

// Turns the picker into a share window. Type 2 is set directly, not through setUsedType, so the
// title stays as it was; it makes sendFromPicker attach this content and keep the window open for
// the send status.
void ChoiceGroupMembers::setShareContent(const QString& text, const CMultiMediaInfo& media)
{
    m_strShareText = text;
    m_shareMedia = media;
    ui.widgetTop->hide();
    m_iUsedType = 2;
    resize(460, 400);
}

// With keep set, OK ends in accept() and sends nothing; the caller then reads the choice from the
// dialog, which must therefore outlive its closing. Passing false later clears the flag but does
// not bring delete-on-close back.
void ChoiceGroupMembers::setKeepOnClose(bool keep)
{
    m_bShowType = keep;
    if (keep)
        setAttribute(Qt::WA_DeleteOnClose, false);
}

void ChoiceGroupMembers::setUsedType(int type)
{
    m_iUsedType = type;
    if (type == 0)
        setTitle(grouplinks::Tr("选择接收人"));
    else if (type == 3)
        setTitle(grouplinks::Tr("创建聊吧"));
    else
        setTitle(grouplinks::Tr("选择好友"));
    // Type 3 alone needs the name row. For the others the window loses exactly that row's fixed
    // height: 443 less 43 gives 400.
    if (type == 3) {
        ui.widgetTop->show();
        return;
    }
    ui.widgetTop->hide();
    resize(460, 400);
}

QString ChoiceGroupMembers::getLiaoBaName() const
{
    return ui.lineEditName->realText().trimmed();
}

// Checking the row has the same effect as a click by the user: the row's signal runs
// slot_choiceLinkman, which adds the person to the chosen list. An id without a candidate row is
// ignored.
void ChoiceGroupMembers::setSeclectFriendToCreatRide8(const QString& userId)
{
    if (LinkmanCarItem* shown = row(userId))
        shown->setChecked(true);
}

void ChoiceGroupMembers::initData()
{
    buildTree(false);
}

void ChoiceGroupMembers::initSmsData()
{
    // The sections must be built first: buildTree empties the tree and the contact map, and the
    // address book part leaves out people the map already holds.
    buildTree(true);
    GroupUiServices& services = GroupUiServices::Get();
    if (!services.IsMyNumRNSection())
        return;
    QList<AddrBookFriend> friends, strangers, others;
    // Lists that are at hand are added at once. Otherwise they are requested, and the answer comes
    // through signalAddrbookInfo to the same slot.
    if (services.AddrBookLists(&friends, &strangers, &others))
        slotDownLoadAddressFinished(friends, strangers, others);
    else
        services.RequestAddrBook();
}

// Rebuilds the candidates from scratch but leaves the chosen list alone. Rows made later read
// their check mark from m_lstChoicedId, so a choice survives a rebuild, for instance when the
// search field is emptied. The row maps and search rows are cleared together with the tree,
// because they refer to its items.
void ChoiceGroupMembers::buildTree(bool smsOnly)
{
    ui.treeWidgetAll->clear();
    ui.treeWidgetAll->setUniformRowHeights(false);  // section headers and rows differ in height
    m_lstSearchRows.clear();
    m_shownSearchRows.clear();
    m_mapFriendSummary.clear();
    m_mapFriendItem.clear();
    m_bShowGroup = true;

    GroupUiServices& services = GroupUiServices::Get();
    const QMap<QString, FriendSectionInfo> sections = services.FriendSections();
    // Members of the group being extended are fetched once and left out of the candidates below,
    // so nobody already in it can be picked again.
    const QMap<QString, CGroupMemberSummary> present = services.GroupMembers(m_strGroupID);
    const QString serviceContact = services.ServiceContactAccount();
    bool expandedOne = false;
    ui.treeWidgetAll->setUpdatesEnabled(false);
    for (const FriendSectionInfo& section : sections) {
        if (section.m_strSectionID.isEmpty() || section.m_mapMembers.isEmpty())
            continue;
        auto* item = new QTreeWidgetItem(ui.treeWidgetAll);
        auto* header = new LinkmanItemGroup(item);
        header->setText(section.m_strName);
        NameRow(item, section.m_strName);
        connect(header, &LinkmanItemGroup::sl_ToolChecked, this,
                &ChoiceGroupMembers::slot_choiceLinkmanGroup);
        ui.treeWidgetAll->setItemWidget(item, 0, header);
        int added = 0;
        bool allChecked = true;
        for (CFriendSummary summary : section.m_mapMembers) {
            if (summary.m_strUserID == serviceContact || summary.m_strSysID == serviceContact)
                continue;
            if (smsOnly && !services.CanSendShortMessage(summary.m_strUserID))
                continue;
            if (present.contains(summary.m_strUserID))
                continue;
            PickerContact contact{summary, summary.GetFacePath()};
            addCandidateRow(item, contact);
            ++added;
            if (!m_lstChoicedId.contains(summary.m_strUserID))
                allChecked = false;
        }
        // A section whose listed people are all chosen already gets a checked header. The state
        // goes through setHeaderState, so it does not act on the rows.
        if (allChecked)
            setHeaderState(header, Qt::Checked);
        if (!expandedOne) {
            expandedOne = true;
            header->sl_clicked();
        }
        // The filters above can drop every member of a section; its header is then hidden instead
        // of standing there empty.
        if (added == 0)
            item->setHidden(true);
    }
    ui.treeWidgetAll->setUpdatesEnabled(true);
    fillVisibleRows();
}

// Adds a bare item without its widget; rowWidget makes that when the row is needed. A row under a
// section is also entered in the contact map and the search rows, while a row without a parent
// goes to the top level and is not searchable. For a person in several sections m_mapFriendItem
// keeps the row added last.
QTreeWidgetItem* ChoiceGroupMembers::addCandidateRow(QTreeWidgetItem* parent, const PickerContact& contact)
{
    const QString id = contact.summary.m_strUserID;
    auto* item = parent ? new QTreeWidgetItem(parent) : new QTreeWidgetItem(ui.treeWidgetAll);
    item->setData(0, Qt::UserRole, id);
    item->setSizeHint(0, QSize(0, RowHeight()));
    NameRow(item, contact.GetShowName());
    m_mapFriendItem.insert(id, item);
    // The tree no longer equals the last search result, so the shortcut in slot_searchFriend must
    // not take it for that.
    m_shownSearchRows.clear();
    if (parent) {
        const bool shared = m_mapFriendSummary.contains(id);
        m_mapFriendSummary.insert(id, contact);
        const QString memo = contact.summary.m_strMemoName;
        const QString nick = contact.summary.m_strNickName;
        SearchRow search;
        search.fields = QStringList{id.toUpper(),   memo.toUpper(),   nick.toUpper(),
                                    PinyinForm(id), PinyinForm(memo), PinyinForm(nick)};
        // One string holds all six forms, so a search needs a single comparison per row. The line
        // break keeps a match from running across two fields: id AB and memo CD give AB, break,
        // CD, and the key BC does not match.
        search.forms = search.fields.join(QLatin1Char('\n'));
        search.id = id;
        search.shared = shared;
        // A second row of the same id marks the earlier ones too, so a search can tell from any of
        // them that the person is listed more than once.
        if (shared) {
            for (SearchRow& other : m_lstSearchRows)
                other.shared = other.shared || other.id == id;
        }
        m_lstSearchRows.append(search);
    }
    return item;
}

// Returns the row's widget and makes it on first need. It is meant for candidate rows: a section
// header holds another widget type, which the cast would miss and the code below would replace, so
// callers pass items that carry a user id.
LinkmanCarItem* ChoiceGroupMembers::rowWidget(QTreeWidgetItem* item)
{
    if (!item)
        return nullptr;
    if (auto* made = qobject_cast<LinkmanCarItem*>(ui.treeWidgetAll->itemWidget(item, 0)))
        return made;
    const QString id = item->data(0, Qt::UserRole).toString();
    auto* made = new LinkmanCarItem(item);
    made->setFriendSummary(m_mapFriendSummary.value(id));
    made->setItemId(id);
    // The check mark is restored before the signal is connected. The other way round, restoring it
    // would run slot_choiceLinkman as if the user had clicked.
    made->setChecked(m_lstChoicedId.contains(id));
    connect(made, &LinkmanCarItem::sl_stateChanged, this, &ChoiceGroupMembers::slot_choiceLinkman);
    ui.treeWidgetAll->setItemWidget(item, 0, made);
    return made;
}

LinkmanCarItem* ChoiceGroupMembers::row(const QString& userId)
{
    return rowWidget(m_mapFriendItem.value(userId));
}

// Walks down from the item at the top edge and stops at the first one that begins below the
// viewport. If rows were 40 pixels high in a viewport of 236, those starting at 0 to 200 would get
// widgets and the one at 240 would end the loop. An empty tree gives no first item, and collapsed
// rows are passed over by itemBelow.
void ChoiceGroupMembers::fillVisibleRows()
{
    QTreeWidget* tree = ui.treeWidgetAll;
    const int bottom = tree->viewport()->height();
    for (QTreeWidgetItem* item = tree->itemAt(0, 0); item; item = tree->itemBelow(item)) {
        if (tree->visualItemRect(item).top() > bottom)
            break;
        // Section headers carry no user id and already have their own widget.
        if (!item->data(0, Qt::UserRole).toString().isEmpty())
            rowWidget(item);
    }
}

bool ChoiceGroupMembers::eventFilter(QObject* watched, QEvent* event)
{
    // The filter sees the event before the viewport handles it, when the rows do not yet have
    // their new places. The queued call runs after that, and the event itself is passed on.
    if (watched == ui.treeWidgetAll->viewport() &&
        (event->type() == QEvent::Resize || event->type() == QEvent::Show))
        QMetaObject::invokeMethod(this, &ChoiceGroupMembers::fillVisibleRows, Qt::QueuedConnection);
    return BDialog::eventFilter(watched, event);
}

// Null for a row of the flat search result, which has no section above it.
LinkmanItemGroup* ChoiceGroupMembers::headerOf(LinkmanCarItem* row) const
{
    QTreeWidgetItem* section = row && row->treeItem() ? row->treeItem()->parent() : nullptr;
    return section ? qobject_cast<LinkmanItemGroup*>(ui.treeWidgetAll->itemWidget(section, 0)) : nullptr;
}

// Asks the chosen ids and not the row widgets, because rows that were not in view yet have none. A
// section without rows counts as all checked.
bool ChoiceGroupMembers::sectionAllChecked(QTreeWidgetItem* section) const
{
    for (int i = 0; i < section->childCount(); ++i)
        if (!m_lstChoicedId.contains(section->child(i)->data(0, Qt::UserRole).toString()))
            return false;
    return true;
}

void ChoiceGroupMembers::setHeaderState(LinkmanItemGroup* header, int state)
{
    // A header changed by the picker itself does not act on its rows.
    const bool was = m_bSettingHeader;
    m_bSettingHeader = true;
    header->setCheckState(state);
    // The former value is put back, not false, so a nested call does not lift the guard of the
    // outer one.
    m_bSettingHeader = was;
}

void ChoiceGroupMembers::slotDownLoadAddressFinished(const QList<AddrBookFriend>& friends,
                                                     const QList<AddrBookFriend>& strangers,
                                                     const QList<AddrBookFriend>& others)
{
    ui.treeWidgetAll->setUniformRowHeights(false);  // a section header joins the rows
    // The new section changes the tree, so a later search has to build its result again.
    m_shownSearchRows.clear();
    auto* item = new QTreeWidgetItem(ui.treeWidgetAll);
    auto* header = new LinkmanItemGroup(item);
    header->setText(grouplinks::Tr("通讯录"));
    NameRow(item, grouplinks::Tr("通讯录"));
    connect(header, &LinkmanItemGroup::sl_ToolChecked, this, &ChoiceGroupMembers::slot_choiceLinkmanGroup);
    ui.treeWidgetAll->setItemWidget(item, 0, header);
    // The order matters for a person found in several lists: the first list that has the person
    // supplies the row, and the later ones skip it.
    for (const QList<AddrBookFriend>* list : {&friends, &strangers, &others})
        addAddrBookFriends(header, *list);
}

void ChoiceGroupMembers::addAddrBookFriends(LinkmanItemGroup* header, const QList<AddrBookFriend>& list)
{
    for (const AddrBookFriend& entry : list) {
        CFriendSummary summary;
        summary.m_strUserID = entry.m_contact.UserID;
        summary.m_strNickName = CABProfileShowName(entry.m_contact);
        summary.m_strFacePath = entry.m_strHeadPath;
        // Entries without a user id could be neither chosen nor found again. Those in the map are
        // listed already, as a friend or from an earlier address book entry, because
        // addCandidateRow puts each new one into it.
        if (summary.m_strUserID.isEmpty() || m_mapFriendSummary.contains(summary.m_strUserID))
            continue;
        addCandidateRow(header->treeItem(), PickerContact{summary, summary.m_strFacePath});
    }
}

// Applies a click on a section header to its rows. ok goes back to the header, and false refuses
// the click. Changes made through setHeaderState come here too and end at the guard, or else the
// header of a partly chosen section would act on all its rows.
void ChoiceGroupMembers::slot_choiceLinkmanGroup(LinkmanItemGroup* header, int state, bool& ok)
{
    ok = true;
    if (m_bSettingHeader || !header || !header->treeItem())
        return;
    QTreeWidgetItem* section = header->treeItem();
    // Counted ahead, so that a section is taken whole or not at all. With a limit of 50, 45 people
    // chosen and a section of 8 rows of which 2 are among them, 6 would be added; 51 is over the
    // limit and no row changes.
    int newlyChosen = 0;
    for (int i = 0; i < section->childCount(); ++i)
        if (!m_lstChoicedId.contains(section->child(i)->data(0, Qt::UserRole).toString()))
            ++newlyChosen;
    // The limit counts only the rows this check would add, not those already chosen.
    if (shortMessageMode() && state == Qt::Checked &&
        m_lstChoicedId.size() + m_iSelectedCount + newlyChosen > kMaxShortMessageReceivers) {
        GroupUiServices::Get().ShowToolTip(QCursor::pos(), grouplinks::Tr("亲，只能选50个好友哦！"));
        ok = false;
        return;
    }
    for (int i = 0; i < section->childCount(); ++i) {
        QTreeWidgetItem* item = section->child(i);
        const bool chosen = m_lstChoicedId.contains(item->data(0, Qt::UserRole).toString());
        // Rows already in the wanted state are skipped. For the others rowWidget makes the widget
        // even out of view, since it is the widget's signal that leads to slot_choiceLinkman and
        // so to the chosen list.
        if (state == Qt::Checked ? !chosen : chosen)
            rowWidget(item)->setChecked(state == Qt::Checked);
    }
}

// The one place where a candidate's check mark becomes a choice, for clicks on a row, on a section
// header and for checks made by code. Setting ok to false refuses the check. At the limit one more
// is refused: with 50 allowed, the 50th person passes while 49 are chosen, and the 51st does not.
void ChoiceGroupMembers::slot_choiceLinkman(LinkmanCarItem* row, int state, bool& ok)
{
    ok = true;
    if (!row)
        return;
    if (shortMessageMode() && state == Qt::Checked &&
        m_lstChoicedId.size() + m_iSelectedCount >= kMaxShortMessageReceivers) {
        GroupUiServices::Get().ShowToolTip(QCursor::pos(), grouplinks::Tr("亲，只能选50个好友哦！"));
        ok = false;
        return;
    }
    const QString id = row->itemId();
    LinkmanItemGroup* header = m_bShowGroup ? headerOf(row) : nullptr;
    if (state == Qt::Checked) {
        // A person listed in two sections can be checked in the second row as well; the chosen
        // list keeps one entry.
        if (m_lstChoicedId.contains(id))
            return;
        if (row->treeItem())
            row->treeItem()->setSelected(true);
        // The kept contact carries the face path. If the id is not in the map, the data held by
        // the row itself is used.
        PickerContact contact = m_mapFriendSummary.value(id);
        if (contact.summary.m_strUserID.isEmpty())
            contact = row->friendSummary<PickerContact>();
        // The person must be in the chosen ids before the section is tested, as sectionAllChecked
        // reads them.
        addChosen(contact);
        if (header && sectionAllChecked(row->treeItem()->parent()))
            setHeaderState(header, Qt::Checked);
    } else {
        // Here the header changes before the person is taken out, which is harmless: it depends on
        // its own former state and not on the chosen ids.
        if (header && header->checkState() != Qt::PartiallyChecked)
            setHeaderState(header, Qt::PartiallyChecked);
        takeChosen(id);
    }
    refreshCount();
}

// Adds the visible row, the map entry and the id together; takeChosen undoes all three. It does
// not look for duplicates, so the caller tests m_lstChoicedId first.
void ChoiceGroupMembers::addChosen(const PickerContact& contact)
{
    const QString id = contact.summary.m_strUserID;
    auto* item = new QTreeWidgetItem(ui.treeWidgetChoiced);
    auto* chosen = new LinkmanCarItem(item);
    chosen->setFriendSummary(contact);
    chosen->setItemId(id);
    chosen->setItemInfo(HeadPicture(contact.face), contact.GetShowName());
    NameRow(item, contact.GetShowName());
    ui.treeWidgetChoiced->setItemWidget(item, 0, chosen);
    connect(chosen, &LinkmanCarItem::sl_deleteThisItem, this, &ChoiceGroupMembers::sl_removeChoicedItem);
    m_mapChoicedItem.insert(id, item);
    m_lstChoicedId.append(id);
}

// Deleting the item also takes it out of the tree. An id that is not chosen changes nothing.
void ChoiceGroupMembers::takeChosen(const QString& id)
{
    if (QTreeWidgetItem* item = m_mapChoicedItem.take(id))
        delete item;
    m_lstChoicedId.removeAll(id);
}

void ChoiceGroupMembers::refreshCount()
{
    if (m_bTree)
        ui.labelChoice->setText(grouplinks::Tr(" 您已选择(%1)位").arg(m_lstChoicedId.size()));
    else
        ui.labelChoice->setText(grouplinks::Tr(" 已选择 %1 位好友").arg(m_lstChoicedId.size()));
}

// Handles the delete button of a chosen row. How the entry got there decides the way out: an
// entered number and the user's own entry have no candidate row to uncheck and are taken out
// directly, while a candidate is unchecked so that its row and section header follow.
void ChoiceGroupMembers::sl_removeChoicedItem(LinkmanCarItem* row)
{
    if (!row)
        return;
    const QString id = row->itemId();
    if (id.isEmpty() || row->friendSummary<PickerContact>().summary.m_strUserID.isEmpty()) {
        // An entered number: its text is its id.
        const QString number = id.isEmpty() ? row->itemText() : id;
        RCS_LOG(4, "ChoiceGroupMembers", "remove a chosen number");
        takeChosen(number);
        refreshCount();
        return;
    }
    if (!m_bTree && id == GroupUiServices::Get().UserId()) {
        // setChecked does not emit clicked, so slot_sendMsgToMe does not run and the entry has to
        // be taken out here.
        ui.checkBoxSendToMe->setChecked(false);
        takeChosen(id);
        refreshCount();
        return;
    }
    // A shown row that is checked is unchecked, which takes the entry out; an entry without a
    // checked row (one added from a user search) is taken out directly.
    LinkmanCarItem* shown = this->row(id);
    if (shown && shown->isChecked()) {
        shown->setChecked(false);
        return;
    }
    takeChosen(id);
    refreshCount();
}

// Replaces the tree by a flat list of the people whose id, memo name, nickname or their pinyin
// contain the key. The search runs over the kept rows, not over the tree, so a new key also works
// when the tree shows an earlier result. An empty key brings the sections back.
void ChoiceGroupMembers::slot_searchFriend(const QString& text)
{
    const QString key = text.trimmed();
    // Added blanks do not start a new search. In the tree variant an empty key passes even when
    // unchanged, so emptying the field rebuilds the sections there.
    if (key == m_strSearchKey && !(m_bTree && key.isEmpty()))
        return;
    if (key.isEmpty()) {
        m_strSearchKey.clear();
        if (shortMessageMode())
            initSmsData();
        else
            initData();
        return;
    }
    m_bShowGroup = false;
    m_strSearchKey = key;
    // The kept forms are in capitals, so one case fold of the key serves every comparison.
    const QString folded = key.toUpper();
    // A key with a line break could match across the joined fields, so it is compared with each
    // field by itself.
    const bool joinedForms = !folded.contains(QLatin1Char('\n'));
    QVector<int> matches;
    QSet<QString> sharedTaken;  // user ids of several rows: the first matching row stands
    for (int r = 0; r < m_lstSearchRows.size(); ++r) {
        const SearchRow& entry = m_lstSearchRows.at(r);
        const bool match = joinedForms ? entry.forms.contains(folded)
                                       : std::any_of(entry.fields.begin(), entry.fields.end(),
                                                     [&](const QString& f) { return f.contains(folded); });
        if (!match)
            continue;
        // A person with rows 3 and 17 appears once, as row 3. Rows that are not shared skip the
        // set, which keeps the usual case cheap.
        if (entry.shared) {
            if (sharedTaken.contains(entry.id))
                continue;
            sharedTaken.insert(entry.id);
        }
        matches.append(r);
    }
    // A key that finds the rows already shown (a longer key of the same name, say) leaves them,
    // and the row widgets made for them, as they are; the list shows from its top, as a new
    // result does.
    if (!matches.isEmpty() && matches == m_shownSearchRows &&
        ui.treeWidgetAll->topLevelItemCount() == matches.size()) {
        ui.treeWidgetAll->scrollToTop();
        fillVisibleRows();
        return;
    }
    // The map points at items that the tree's clear() below deletes, so it is filled again with
    // the new ones. People outside the result have no row for now, and sl_removeChoicedItem takes
    // them out directly.
    m_mapFriendItem.clear();
    QList<QTreeWidgetItem*> items;
    items.reserve(matches.size());
    const QSize rowSize(0, RowHeight());
    for (const int r : matches) {
        const QString& id = m_lstSearchRows.at(r).id;
        const auto contact = m_mapFriendSummary.constFind(id);
        if (contact == m_mapFriendSummary.constEnd())
            continue;
        auto* item = new QTreeWidgetItem();
        item->setData(0, Qt::UserRole, id);
        item->setSizeHint(0, rowSize);
        NameRow(item, contact->GetShowName());
        m_mapFriendItem.insert(id, item);
        items << item;
    }
    // The result is a flat list of rows of one height: the view lays it out from the first row
    // alone instead of asking every row. Clearing and adding repaint nothing by themselves (the
    // view paints once, later), so updates need not be switched off around them; switching them
    // walks every child widget of the tree.
    ui.treeWidgetAll->setUniformRowHeights(true);
    ui.treeWidgetAll->clear();
    ui.treeWidgetAll->addTopLevelItems(items);
    // Indexes into the search rows, remembered for the comparison above; they hold until a row is
    // added or the tree is rebuilt, and both clear this list.
    m_shownSearchRows = matches;
    fillVisibleRows();
}

void ChoiceGroupMembers::slot_editMobileChanged(const QString& text)
{
    const QString number = text.trimmed();
    // Numbers and user ids share the chosen ids, so a number that is already in the list cannot be
    // added twice.
    ui.toolButtonAddMobile->setEnabled(number.size() == 11 && !m_lstChoicedId.contains(number));
}

void ChoiceGroupMembers::slot_toolButtonAddMobile_clicked()
{
    const QString number = ui.lineEditMobile->text().trimmed();
    if (number.isEmpty() || m_lstChoicedId.contains(number))
        return;
    // The row gets an id and a text but no friend summary. That empty summary is how
    // sl_removeChoicedItem and the OK handler recognise an entered number.
    auto* item = new QTreeWidgetItem(ui.treeWidgetChoiced);
    auto* chosen = new LinkmanCarItem(item);
    chosen->setItemId(number);
    chosen->setItemInfo(HeadPicture(QString()), number);
    NameRow(item, number);
    ui.treeWidgetChoiced->setItemWidget(item, 0, chosen);
    connect(chosen, &LinkmanCarItem::sl_deleteThisItem, this, &ChoiceGroupMembers::sl_removeChoicedItem);
    m_mapChoicedItem.insert(number, item);
    m_lstChoicedId.append(number);
    ui.toolButtonAddMobile->setEnabled(false);
}

// Runs on the user's click on the box, so the box already has its new state. The user has no
// candidate row, which is why the entry is made here from the own id, name and picture, without
// slot_choiceLinkman.
void ChoiceGroupMembers::slot_sendMsgToMe()
{
    GroupUiServices& services = GroupUiServices::Get();
    const QString own = services.UserId();
    if (!ui.checkBoxSendToMe->isChecked()) {
        takeChosen(own);
        return;
    }
    if (m_lstChoicedId.contains(own))
        return;
    CFriendSummary me;
    me.m_strUserID = own;
    me.m_strMemoName = services.ShowName();
    addChosen(PickerContact{me, services.FacePath()});
}

// Collects the chosen rows and then takes one of four ways: a named chat with its members (type
// 3), a plain map of members (type 1), accept() for a dialog that is kept, or sending from here.
// The earlier selection is dropped first, also on cancel, so a caller that keeps the dialog finds
// no old receivers after it.
void ChoiceGroupMembers::onDlgBottomButtonGroupClicked(int id)
{
    m_lstSelectFriend.clear();
    if (id == 1) {
        close();
        return;
    }
    if (id != 0)
        return;
    m_mapSelectedMember.clear();
    // The right-hand tree is read from top to bottom, so the receivers go out in the order in
    // which they were chosen.
    for (int i = 0; i < ui.treeWidgetChoiced->topLevelItemCount(); ++i) {
        auto* row = qobject_cast<LinkmanCarItem*>(
            ui.treeWidgetChoiced->itemWidget(ui.treeWidgetChoiced->topLevelItem(i), 0));
        if (!row)
            continue;
        CFriendSummary summary = row->friendSummary<PickerContact>().summary;
        // For an entered number the row's id, the number itself, takes the place of the missing
        // user id.
        if (summary.m_strUserID.isEmpty())
            summary.m_strUserID = row->itemId();
        m_lstSelectFriend.append(summary);
        m_mapSelectedMember.insert(summary.m_strUserID,
                                   {summary.m_strUserID, summary.m_strSysID, summary.GetShowName()});
    }
    GroupUiServices& services = GroupUiServices::Get();
    if (m_iUsedType == 3 && !m_bTree) {
        if (m_mapSelectedMember.isEmpty()) {
            services.ShowTip(this, grouplinks::Tr("提示"), grouplinks::Tr("请添加聊吧成员！"), 1);
            return;
        }
        const int maximum = services.MaxTempGroupMembers();
        // One place below the maximum stays free: with a maximum of 50, 49 people pass and 50 are
        // refused, and the tip names 49.
        if (m_lstChoicedId.size() >= maximum) {
            services.ShowTip(this, grouplinks::Tr("提示"),
                             grouplinks::Tr("您最多可以选择%1个好友加入聊吧。").arg(maximum - 1), 1);
            return;
        }
        emit signalSelectedFriendInfo(m_mapSelectedMember, m_strGroupID, getLiaoBaName());
        // A kept dialog goes on from here and ends in accept() below, as type 3 does not match the
        // branch for type 1.
        if (!m_bShowType) {
            close();
            return;
        }
    }
    if (m_iUsedType == 1) {
        if (m_mapSelectedMember.isEmpty())
            return;
        emit signalSelectedFriendMap(m_mapSelectedMember, m_strGroupID);
        close();
        return;
    }
    if (m_bShowType) {
        accept();
        return;
    }
    if (m_lstSelectFriend.isEmpty())
        return;
    sendFromPicker();
}

// Hands the receivers to a send dialog, which is either shown for the user to write in
// (destination type other than 0) or used unseen to send at once. In both cases the receivers and
// a shared content must be set before it is shown or told to send.
void ChoiceGroupMembers::sendFromPicker()
{
    GroupUiServices& services = GroupUiServices::Get();
    // The send dialog that carries a direct send is never shown; it goes once the send is handed
    // over (or refused).
    auto* send = new FSendDlg();
    if (shortMessageMode())
        send->setSMSMode();
    send->setReceivers(m_lstSelectFriend);
    if (m_iUsedType == 0)
        send->updateRNSectionFlag();
    if (m_iUsedType == 2) {
        send->setShareContent(m_strShareText, m_shareMedia);
        if (m_bTree)
            Slot_MulSdStatChange(m_strMsgId, 1);
    }
    if (services.IsOffline()) {
        services.ShowTip(this, grouplinks::Tr("提示"),
                         grouplinks::Tr("您已经处于离线状态，暂时无法发送消息，请上线后再次尝试！"), 2);
        // The send dialog has no parent and was not shown, so nothing else would delete it on this
        // way out.
        send->deleteLater();
        return;
    }
    if (m_iDestWindowType != 0) {
        send->setAttribute(Qt::WA_DeleteOnClose, true);
        send->show();
    } else {
        // The id is stored before the send starts, because status reports are matched against it.
        // Without the braces and with underscores for the hyphens it has 36 characters: 32
        // hexadecimal digits and 4 underscores.
        m_strMsgId = QUuid::createUuid().toString().remove(QLatin1Char('{')).remove(QLatin1Char('}'));
        m_strMsgId.replace(QLatin1Char('-'), QLatin1Char('_'));
        send->onClickedSendMsg(m_strMsgId, send->getInputText(), QString());
        if (m_iUsedType == 2)
            Slot_MulSdStatChange(m_strMsgId, 1);
        send->deleteLater();
    }
    // A share stays open so that its status label can show how the send went.
    if (m_iUsedType != 2)
        close();
}

void ChoiceGroupMembers::Slot_MulSdStatChange(const QString& msgId, int status)
{
    // The manager's signal reaches all open pickers, so a report about another send is dropped
    // here.
    if (msgId != m_strMsgId) {
        RCS_LOG(4, "ChoiceGroupMembers", "消息的strMsgId不匹配");
        return;
    }
    const int w = width();
    const int h = height();
    // The label is centred by sevenths and fourteenths: 3/14, 8/14 and 3/14 of the width, 5/14,
    // 4/14 and 5/14 of the height. In a window of 460 by 400 it is 262 by 114 and sits at 98, 142,
    // rounded down. The size is worked out at each report, so it follows a resized window.
    m_pStatusLabel->resize(w * 4 / 7, h * 2 / 7);
    m_pStatusLabel->move(w * 3 / 14, h * 5 / 14);
    const QString folder = GetClientPath(2);
    m_pStatusLabel->setBackground(folder + QStringLiteral("Skins_1/Background/share_status_Background.png"));
    QString icon;
    QString text;
    switch (status) {
        case 1:
            icon = QStringLiteral("Skins_1/Icon/send_Loading.gif");
            text = grouplinks::Tr("正在发送...");
            break;
        case 2:
            icon = QStringLiteral("Skins_1/Icon/send_Success.png");
            text = grouplinks::Tr("发送成功！");
            break;
        case 3:
            icon = QStringLiteral("Skins_1/Icon/send_Failure.png");
            text = grouplinks::Tr("发送失败！");
            break;
        // An unknown status is logged, and the label then shows without icon and text.
        default:
            RCS_LOG(4, "ChoiceGroupMembers", "unkown status!");
            break;
    }
    m_pStatusLabel->status = status;
    m_pStatusLabel->setInfo(icon.isEmpty() ? QString() : folder + icon, text);
    m_pStatusLabel->show();
    // From the first matching report on, OK is disabled, so a second click cannot send the same
    // share again.
    ui.pushButtonOk->setEnabled(false);
}

}  // namespace KOVXU
