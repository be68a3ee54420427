// The dialog object: construction, page navigation, change tracking and the bottom bar, the sound
// list, the status and file pages, the device test, the password change and the network status.
// Loading and saving are in SystemSettingsData.cpp, the binding page in SystemSettingsBind.cpp.
#include "client/UI/Settings/SystemSettingsDlg.h"

#include "client/UI/Base/TipDlg.h"
#include "client/UI/Base/XMessageBox.h"
#include "client/UI/Settings/HotKeyEdit.h"
#include "client/UI/Settings/SettingsDlgServices.h"
#include "client/UI/Settings/SettingsMicroblog.h"
#include "client/UI/Settings/SettingsValues.h"
#include "client/UI/Widget/Video/VideoTestDlg.h"
#include "client/core/rcs/RcsLogSlots.h"

#include <QtCore/QDir>
#include <QtCore/QFileInfo>
#include <QtCore/QTimer>
#include <QtCore/QUrl>
#include <QtGui/QDesktopServices>
#include <QtGui/QTextCursor>
#include <QtMultimedia/QSoundEffect>
#include <QtWidgets/QDateTimeEdit>
#include <QtWidgets/QFileDialog>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QHeaderView>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QTreeWidget>

namespace KOVXU {

namespace {

// The one dialog object, made on demand by GetInstance. The destructor sets it back to null, so a
// later GetInstance builds a fresh dialog instead of returning a dead pointer.
SystemSettingsDlg* s_pSystemSettingsDlg = nullptr;

// Relative to the process's working directory, as are the default sound paths in initWidgets.
const char kOfflineIcon[] = "../resources/skins_1/icon/searchIcon.png";
// Counted in QString units (UTF-16), so a character outside the basic plane, such as many emoji,
// uses two of the 100.
const int kAutoReplyLimit = 100;

// Makes a click into a time field select the part (hours or minutes) it lands in, so that typed
// digits replace that part: left alone, a click leaves the cursor in a part that is already full,
// and the field refuses every digit typed there (only the arrows would change it).
class SelectPartOnClick : public QObject
{
public:
    // The filter is a child of the field it watches, so it is deleted with the field and m_edit
    // cannot outlive its target.
    explicit SelectPartOnClick(QDateTimeEdit* edit) : QObject(edit), m_edit(edit) {}

protected:
    // Only observes: it returns false for every event, so the field still handles its clicks
    // itself.
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() == QEvent::MouseButtonRelease) {
            // The lambda captures the field and not the filter. The field is also the timer's
            // context object, so a field destroyed before the timer fires cancels the call.
            QDateTimeEdit* edit = m_edit;
            // After the line edit has placed its cursor, which names the part.
            QTimer::singleShot(0, edit, [edit] {
                // Focus may have moved on before the queued call runs; selecting a section then
                // would change a field the user has already left.
                if (edit->hasFocus())
                    edit->setSelectedSection(edit->currentSection());
            });
        }
        return false;
    }

private:
    QDateTimeEdit* m_edit;
};

// On the field's text and on its frame around it (a click into the frame's padding lands there).
void SelectPartsOnClick(QDateTimeEdit* edit)
{
    // One filter serves both objects, since it always acts on the field and ignores which object
    // received the event.
    auto* selector = new SelectPartOnClick(edit);
    edit->installEventFilter(selector);
    if (QLineEdit* line = edit->findChild<QLineEdit*>())
        line->installEventFilter(selector);
}

}  // namespace

SystemSettingsDlg* SystemSettingsDlg::GetInstance()
{
    // Created without a parent widget, so no parent will delete it.
    if (!s_pSystemSettingsDlg)
        s_pSystemSettingsDlg = new SystemSettingsDlg;
    return s_pSystemSettingsDlg;
}

// Lets a caller find out whether the dialog exists without creating it, which GetInstance would
// do.
bool SystemSettingsDlg::HasInstance()
{
    return s_pSystemSettingsDlg != nullptr;
}

// The order in the body matters: setupUi creates the widgets that all later steps use, the service
// signals are connected next, and the offline state is applied last, over the defaults set by
// initWidgets.
SystemSettingsDlg::SystemSettingsDlg()
    : BDialog(nullptr, true),
      m_pFriendMsgFileLabel(nullptr),
      m_pGroupMsgFileLabel(nullptr),
      m_pFriendOnlineFileLabel(nullptr),
      m_pSystemMsgFileLabel(nullptr),
      m_pFriendMsgFileButton(nullptr),
      m_pGroupMsgFileButton(nullptr),
      m_pFriendOnlineFileButton(nullptr),
      m_pSystemMsgFileButton(nullptr),
      m_bFriendMsgSoundOn(true),
      m_bGroupMsgSoundOn(true),
      m_bFriendOnlineSoundOn(true),
      m_bSystemMsgSoundOn(true),
      m_bMailTipOn(true),
      m_pGetMsgHotKeyEdit(nullptr),
      m_pFeedsHotKeyEdit(nullptr),
      m_nNetStatus(1),
      m_pDelayTimer(nullptr),
      m_bChanged(true)
{
    setupUi(mWorkWidget);
    // The left groups behave as one set of radio buttons each.
    // The group learns its checked button only from a check made while it is exclusive, so each
    // group's first button is checked again.
    for (Q3ButtonGroup* g :
         {leftbuttonGroupPage1, leftbuttonGroupPage2, leftbuttonGroupPage3, leftbuttonGroupPage4}) {
        g->setExclusive(true);
        if (QAbstractButton* first = g->find(0)) {
            // setChecked(true) on a button that is already checked does nothing, so it is
            // unchecked first to make the second call a real change that the group notices.
            first->setChecked(false);
            first->setChecked(true);
        }
    }
    label_17->hide();

    // Requests go out through this shared object and their answers come back as signals. Qt drops
    // these connections when the dialog is destroyed, so a late answer does not reach a deleted
    // dialog.
    SettingsDlgServices* services = SettingsDlgServices::instance();
    connect(services, &SettingsDlgServices::SigModifyPwdResult, this,
            &SystemSettingsDlg::SlotModifyPwdResult);
    connect(services, &SettingsDlgServices::SigModityMsgPlcyResult, this,
            &SystemSettingsDlg::SlotModityMsgPlcyResult);
    connect(services, &SettingsDlgServices::SigQueryDNDRule, this, &SystemSettingsDlg::SlotSMSDNDInit);
    connect(services, &SettingsDlgServices::SigQueryMsgPlcyResult, this,
            &SystemSettingsDlg::SlotQueryOffLineMsgPcReceivingPropertyResult);
    connect(services, &SettingsDlgServices::SigSetComConfig, this,
            &SystemSettingsDlg::SlotQueryComConfigResponse);
    connect(services, &SettingsDlgServices::signalSetConfigResponse, this,
            &SystemSettingsDlg::SlotSetConfigResponse);
    connect(services, &SettingsDlgServices::signalQueryConfigResponse, this,
            &SystemSettingsDlg::SlotQueryConfigResponse);
    connect(services, &SettingsDlgServices::SigGetMyDetailInfoResult, this,
            &SystemSettingsDlg::SlotGetMyDetailInfoResult);
    connect(services, &SettingsDlgServices::SigNetworkStatus, this, &SystemSettingsDlg::slot_NetworkStatus);

    initWidgets();
    // The signal reports the status when it is sent, so a dialog opened while already offline runs
    // the same slot by hand. Without this the account controls would start enabled.
    if (services->IsOffline()) {
        m_nNetStatus = -1;
        slot_NetworkStatus(-1);
    }
}

SystemSettingsDlg::~SystemSettingsDlg()
{
    // The microblog object is shared and can outlive this dialog. An empty function replaces its
    // second listener, so no callback into the deleted dialog stays there.
    SettingsMicroblog* microblog = SettingsMicroblog::instance();
    if (microblog->HasService())
        microblog->SetSecondListener(std::function<void()>());
    // The pointer is already null if the test window has closed and deleted itself; deleting null
    // does nothing.
    delete m_pVideoTestDlg.data();
    delete m_pDelayTimer;
    // Cleared only if it still names this object, so destroying another instance would not lose
    // the current one.
    if (s_pSystemSettingsDlg == this)
        s_pSystemSettingsDlg = nullptr;
}

// Sets the built-in defaults, connects the widgets and fills in the parts made in code. It runs
// once, from the constructor; a second run would connect each slot again and add the sound rows
// twice.
void SystemSettingsDlg::initWidgets()
{
    setTitle(QStringLiteral("系统设置"));
    setTitleIcon(QStringLiteral(":/Icon/Skins_1/Icon/SysSetting.png"));
    setMinButtonHidden(false);
    // Changed is true while Apply is disabled: until clearChanged runs, OK saves even if the user
    // has touched nothing.
    m_bChanged = true;
    pushButtonApply->setEnabled(false);
    setFixedSize(522, 450);
    const QFont arial(QStringLiteral("Arial"), 9);
    for (QLineEdit* e : {lineEditOldPsd, lineEditNewPsd, lineEditCheckPsd}) {
        e->setEchoMode(QLineEdit::Password);
        e->setFont(arial);
    }
    // Done before toolBox is connected below, so choosing the first section here does not run
    // on_toolBoxIndexChanged.
    toolBox->setCurrentIndex(0);
    // The time fields follow the do-not-disturb box; on_checkBoxNoDisturb_clicked enables them
    // when it is ticked.
    timeEditFrom->setEnabled(false);
    timeEditTo->setEnabled(false);
    SelectPartsOnClick(timeEditFrom);
    SelectPartsOnClick(timeEditTo);
    // These paths are relative to the working directory; play turns them into absolute ones at the
    // time of playing.
    m_strFriendMsgSound = QStringLiteral("../Resources/Audio/friendmsg.wav");
    m_strGroupMsgSound = QStringLiteral("../Resources/Audio/groupmsg.wav");
    m_strFriendOnlineSound = QStringLiteral("../Resources/Audio/friendonline.wav");
    m_strSystemMsgSound = QStringLiteral("../Resources/Audio/system.wav");
    m_bFriendMsgSoundOn = m_bGroupMsgSoundOn = m_bFriendOnlineSoundOn = m_bSystemMsgSoundOn = true;
    m_bMailTipOn = true;
    clearPasswords();

    connect(leftbuttonGroupPage1, &Q3ButtonGroup::clicked, this,
            &SystemSettingsDlg::on_leftbuttonGroupPage1_clicked);
    connect(leftbuttonGroupPage2, &Q3ButtonGroup::clicked, this,
            &SystemSettingsDlg::on_leftbuttonGroupPage2_clicked);
    connect(leftbuttonGroupPage3, &Q3ButtonGroup::clicked, this,
            &SystemSettingsDlg::on_leftbuttonGroupPage3_clicked);
    connect(leftbuttonGroupPage4, &Q3ButtonGroup::clicked, this,
            &SystemSettingsDlg::on_leftbuttonGroupPage4_clicked);
    connect(toolBox, &QToolBox::currentChanged, this, &SystemSettingsDlg::on_toolBoxIndexChanged);
    // stateChanged also fires when code sets the box, unlike clicked, so the dependent controls
    // stay in step when stored values are loaded into the boxes as well as when the user clicks.
    connect(checkBoxSoundClosed, &QCheckBox::stateChanged, this,
            &SystemSettingsDlg::on_checkBoxSoundClosed_checked);
    connect(checkBoxNoDisturb, &QCheckBox::stateChanged, this,
            &SystemSettingsDlg::on_checkBoxNoDisturb_clicked);
    connect(checkBoxLeave, &QCheckBox::stateChanged, this, &SystemSettingsDlg::on_checkBoxLeave_clicked);
    connect(dlgBottomButtonGroup, &Q3ButtonGroup::clicked, this,
            &SystemSettingsDlg::on_bottomButtonGroup_clicked);
    connect(pushButtonPersonal, &QPushButton::clicked, this,
            &SystemSettingsDlg::on_pushButtonPersonal_clicked);
    connect(pushButtonChangeOk, &QPushButton::clicked, this,
            &SystemSettingsDlg::on_pushButtonChangeOk_clicked);
    connect(pushButton_MobileBind, &QPushButton::clicked, this,
            &SystemSettingsDlg::on_pushButtonMobileBind_clicked);
    connect(pushButton_EmailBind, &QPushButton::clicked, this,
            &SystemSettingsDlg::on_pushButtonEmailBind_clicked);
    connect(pushButton_SinaBind, &QPushButton::clicked, this,
            &SystemSettingsDlg::on_pushButtonSinaBind_clicked);
    connect(pushButtonOpenSelfFloder, &QPushButton::clicked, this,
            &SystemSettingsDlg::on_pushButtonOpenSelfFloder_clicked);
    connect(pushButtonChangeFileTSDir, &QPushButton::clicked, this,
            &SystemSettingsDlg::on_pushButtonChangeFileTSDir_clicked);
    connect(pushButtonVideoSet, &QPushButton::clicked, this, &SystemSettingsDlg::SlotpushButtonVideoSet);
    connect(pushButtonAudioSet, &QPushButton::clicked, this, &SystemSettingsDlg::SlotpushButtonAudioSet);
    connect(textEditAutoReply, &QTextEdit::textChanged, this, &SystemSettingsDlg::SlotAutoReplyTextChanged);

    // Pages 3, 4, 5, 6 and 10 are out of the user's reach.
    for (QWidget* w :
         std::initializer_list<QWidget*>{pushButtonAutoReply, pushButtonUpdate, pushButtonFileManager,
                                         offlinewidget, pushButtonVideoAudio, pushButtonOnlineStatus})
        w->hide();

    initSoundList();
    treeWidgetHotKey->header()->setSectionResizeMode(QHeaderView::ResizeToContents);

    // Made here, before connectChangeTracking looks for HotKeyEdit children; an edit created after
    // that search would not enable Apply.
    m_pGetMsgHotKeyEdit = new HotKeyEdit(treeWidgetHotKey);
    m_pFeedsHotKeyEdit = new HotKeyEdit(treeWidgetHotKey);
    for (HotKeyEdit* e : {m_pGetMsgHotKeyEdit, m_pFeedsHotKeyEdit}) {
        e->setFixedHeight(30);
        connect(e, &HotKeyEdit::signal_HotKeyText, this, &SystemSettingsDlg::slot_SetHotKeyTextToItem);
    }
    // The tree takes ownership of a widget set on an item. Rows 0 and 1 must exist by now, as a
    // null item cannot hold a widget.
    treeWidgetHotKey->setItemWidget(treeWidgetHotKey->topLevelItem(0), 1, m_pGetMsgHotKeyEdit);
    treeWidgetHotKey->setItemWidget(treeWidgetHotKey->topLevelItem(1), 1, m_pFeedsHotKeyEdit);
}

// Builds four rows whose order is a contract: 0 friend message, 1 group message, 2 friend online,
// 3 system message. soundFile, soundOn and both click handlers index by the same numbers, so a new
// or moved row must be changed in all of them.
void SystemSettingsDlg::initSoundList()
{
    // Column numbers are used by the click handler: 0 is the name, 1 plays the sound, 2 switches
    // it on or off, and 3 holds the file label and its edit button.
    treeWidgetSound->setHeaderLabels({QStringLiteral("声音类型"), QStringLiteral("试听"),
                                      QStringLiteral("状态"), QStringLiteral("声音文件")});
    treeWidgetSound->header()->setSectionResizeMode(QHeaderView::Fixed);
    treeWidgetSound->setColumnWidth(0, 60);
    treeWidgetSound->setColumnWidth(1, 30);
    treeWidgetSound->setColumnWidth(2, 30);
    const QString names[] = {QStringLiteral("好友消息"), QStringLiteral("群消息"), QStringLiteral("好友上线"),
                             QStringLiteral("系统消息")};
    for (const QString& name : names) {
        auto* item = new QTreeWidgetItem(QStringList{name});
        m_listSoundItem.append(item);
    }
    // The items must be in the tree before the loop below, because setItemWidget works only on an
    // item that belongs to the tree.
    treeWidgetSound->insertTopLevelItems(0, m_listSoundItem);
    treeWidgetSound->setMouseTracking(true);
    treeWidgetSound->setStyleSheet(QStringLiteral("QTreeWidget::item{height:28px}"));

    // The label starts with the stored file setting of the row; initData shows the rule's result.
    const char* const keys[] = {"FriendMsgSoundFile", "GroupMessageSoundFile", "FriendOnlineSoundFile",
                                "SystemMessageSoundFile"};
    const char* const defaults[] = {"friendmsg.wav", "groupmsg.wav", "friendonline.wav", "system.wav"};
    // Addresses of the member pointers, so the loop can store each new label in its own member;
    // the button table works the same way.
    QLabel** labels[] = {&m_pFriendMsgFileLabel, &m_pGroupMsgFileLabel, &m_pFriendOnlineFileLabel,
                         &m_pSystemMsgFileLabel};
    QPushButton** buttons[] = {&m_pFriendMsgFileButton, &m_pGroupMsgFileButton, &m_pFriendOnlineFileButton,
                               &m_pSystemMsgFileButton};
    for (int row = 0; row < 4; ++row) {
        QTreeWidgetItem* item = m_listSoundItem[row];
        item->setIcon(1, QIcon(QStringLiteral(":/Chat/Skins_1/Icon/audioSpeaker.png")));
        item->setText(2, row == 0 ? QStringLiteral("开启") : QStringLiteral("关闭"));
        auto* cell = new QWidget;
        auto* layout = new QHBoxLayout(cell);
        layout->setContentsMargins(0, 0, 0, 0);
        *labels[row] = new QLabel(
            SettingsValues::ReadText(QString::fromLatin1(keys[row]), QString::fromLatin1(defaults[row])),
            cell);
        *buttons[row] = new QPushButton(cell);
        (*buttons[row])->setFlat(true);
        (*buttons[row])->setMaximumSize(20, 20);
        (*buttons[row])->setIcon(QIcon(QStringLiteral(":/Icon/Skins_1/Icon/icon_RightMenuEdit.png")));
        layout->addWidget(*labels[row]);
        layout->addWidget(*buttons[row]);
        // The tree now owns the cell, and the cell owns the label and button, so none of them is
        // deleted by hand.
        treeWidgetSound->setItemWidget(item, 3, cell);
        // All four buttons share one slot, which tells them apart by comparing sender() with the
        // stored button pointers.
        connect(*buttons[row], &QPushButton::clicked, this, &SystemSettingsDlg::on_fileButton_clicked);
    }
    connect(treeWidgetSound, &QTreeWidget::itemClicked, this,
            &SystemSettingsDlg::on_treeWidgetSounditemClicked);
}

// Maps a row of the sound list to its path. A row outside 0 to 3 gives an empty string.
QString SystemSettingsDlg::soundFile(int row) const
{
    switch (row) {
        case 0:
            return m_strFriendMsgSound;
        case 1:
            return m_strGroupMsgSound;
        case 2:
            return m_strFriendOnlineSound;
        case 3:
            return m_strSystemMsgSound;
        default:
            return QString();
    }
}

// The switch of one row only; it does not take account of checkBoxSoundClosed, which silences the
// list as a whole. A row outside 0 to 3 counts as off.
bool SystemSettingsDlg::soundOn(int row) const
{
    switch (row) {
        case 0:
            return m_bFriendMsgSoundOn;
        case 1:
            return m_bGroupMsgSoundOn;
        case 2:
            return m_bFriendOnlineSoundOn;
        case 3:
            return m_bSystemMsgSoundOn;
        default:
            return false;
    }
}

// ---- navigation

void SystemSettingsDlg::on_leftbuttonGroupPage1_clicked(int id)
{
    // The stack holds the pages of the four groups one after another: 0 to 4, 5 to 7, 8 to 10 and
    // 11 to 13. Each handler adds its group's first page to the button id and ignores ids outside
    // its range.
    if (id >= 0 && id <= 4 && stackedWidget->currentIndex() != id)
        stackedWidget->setCurrentIndex(id);
}

void SystemSettingsDlg::on_leftbuttonGroupPage2_clicked(int id)
{
    // For example, id 2 gives page 5 + 2 = 7.
    if (id >= 0 && id <= 2 && stackedWidget->currentIndex() != 5 + id)
        stackedWidget->setCurrentIndex(5 + id);
}

void SystemSettingsDlg::on_leftbuttonGroupPage3_clicked(int id)
{
    if (id >= 0 && id <= 2 && stackedWidget->currentIndex() != 8 + id)
        stackedWidget->setCurrentIndex(8 + id);
}

void SystemSettingsDlg::on_leftbuttonGroupPage4_clicked(int id)
{
    if (id >= 0 && id <= 2 && stackedWidget->currentIndex() != 11 + id)
        stackedWidget->setCurrentIndex(11 + id);
}

// Opens the first reachable page of the chosen section. The button is checked separately because
// setChecked emits no clicked signal, so neither the page nor the button would bring the other
// along.
void SystemSettingsDlg::on_toolBoxIndexChanged(int index)
{
    switch (index) {
        case 0:
            stackedWidget->setCurrentIndex(0);
            pushButtonNormal->setChecked(true);
            break;
        case 1:
            // Section 1 starts at page 7, not 5, because the buttons to pages 5 and 6 are hidden.
            stackedWidget->setCurrentIndex(7);
            pushButtonMessageRemind->setChecked(true);
            break;
        case 2:
            stackedWidget->setCurrentIndex(8);
            pushButtonMessageSet->setChecked(true);
            // Asked on each change to this section, so the feed setting is requested again instead
            // of relying on an earlier answer.
            SettingsDlgServices::instance()->QueryFeedConfig();
            break;
        case 3:
            stackedWidget->setCurrentIndex(11);
            pushButtonVerify->setChecked(true);
            break;
        default:
            break;
    }
}

// Page and button are set explicitly because toolBox emits currentChanged only on a real change.
// If section 0 is already open at page 2, on_toolBoxIndexChanged does not run and the page would
// stay at 2.
void SystemSettingsDlg::showGeneralPage()
{
    toolBox->setCurrentIndex(0);
    stackedWidget->setCurrentIndex(0);
    pushButtonNormal->setChecked(true);
}

void SystemSettingsDlg::showBindAccountPage()
{
    // The section must come first: switching to it runs on_toolBoxIndexChanged, which goes to page
    // 11, and the next line then moves on to 13. In the reverse order the dialog would end on page
    // 11.
    toolBox->setCurrentIndex(3);
    stackedWidget->setCurrentIndex(13);
    pushButtonBindSet->setChecked(true);
}

// ---- change tracking and the bottom bar

void SystemSettingsDlg::markChanged()
{
    // The flag and the Apply button are changed together here and in clearChanged; OK reads the
    // flag, so setting only one would let them disagree.
    m_bChanged = true;
    pushButtonApply->setEnabled(true);
}

void SystemSettingsDlg::clearChanged()
{
    m_bChanged = false;
    pushButtonApply->setEnabled(false);
}

// The value is ignored, since any signal counts as a change. Setting a control back to its old
// value still leaves the dialog marked as changed.
void SystemSettingsDlg::Slot_ChangeApplyButtonStatus(bool)
{
    markChanged();
}

void SystemSettingsDlg::Slot_ChangeApplyButtonStatus(const QString&)
{
    markChanged();
}

// Serves both time fields, despite its name.
void SystemSettingsDlg::on_timeEditFrom_clicked(const QTime&)
{
    markChanged();
}

// Finds controls by type, so it must run after every tracked widget exists. Radio buttons, hot
// keys and times also signal when code sets them, so loading values after this call marks the
// dialog changed until clearChanged is called.
void SystemSettingsDlg::connectChangeTracking()
{
    // Made once: a repeated connection would only repeat a slot that marks changed.
    if (m_bTrackingConnected)
        return;
    m_bTrackingConnected = true;
    // clicked comes only from the user, so a box set by code, as in slot_NetworkStatus, does not
    // enable Apply.
    for (QCheckBox* box : stackedWidget->findChildren<QCheckBox*>())
        connect(box, &QCheckBox::clicked, this,
                qOverload<bool>(&SystemSettingsDlg::Slot_ChangeApplyButtonStatus));
    for (QRadioButton* radio : stackedWidget->findChildren<QRadioButton*>())
        connect(radio, &QRadioButton::toggled, this,
                qOverload<bool>(&SystemSettingsDlg::Slot_ChangeApplyButtonStatus));
    for (HotKeyEdit* edit : stackedWidget->findChildren<HotKeyEdit*>())
        connect(edit, &QLineEdit::textChanged, this,
                qOverload<const QString&>(&SystemSettingsDlg::Slot_ChangeApplyButtonStatus));
    connect(timeEditFrom, &QTimeEdit::timeChanged, this, &SystemSettingsDlg::on_timeEditFrom_clicked);
    connect(timeEditTo, &QTimeEdit::timeChanged, this, &SystemSettingsDlg::on_timeEditFrom_clicked);
}

// Button ids: 0 saves and closes, 1 closes without saving, 2 saves and stays open.
void SystemSettingsDlg::on_bottomButtonGroup_clicked(int id)
{
    // Handled before the time check, so that unequal times are never demanded of a user who only
    // wants to leave.
    if (id == 1) {
        close();
        return;
    }
    // Stops both OK and Apply, with the dialog left open. With the box ticked, 22:00 to 22:00 is
    // refused; with it unticked the same times pass.
    if (checkBoxNoDisturb->isChecked() && timeEditFrom->time() == timeEditTo->time()) {
        XMessageBox::showMessage(this, QStringLiteral("提示"),
                                 QStringLiteral("免打扰开始时间和结束时间不能相等！"), 1);
        return;
    }
    if (id == 2) {
        saveSettings();
        clearChanged();
        activateWindow();
    } else if (id == 0) {
        if (m_bChanged)
            saveSettings();
        close();
    }
}

void SystemSettingsDlg::on_pushButtonPersonal_clicked()
{
    emit signalToPersonalSettings();
}

// ---- sound list

void SystemSettingsDlg::play(const QString& path)
{
    // Emitted with the path as stored, before it is made absolute and whether or not the file can
    // be played.
    emit soundPlayed(path);
    // Created on the first play and reused afterwards; the dialog is its parent and deletes it.
    if (!m_pSound)
        m_pSound = new QSoundEffect(this);
    // Ends the previous sound, so quick clicks on several rows do not play over each other.
    m_pSound->stop();
    // A file URL needs an absolute path, and the default paths are relative.
    m_pSound->setSource(QUrl::fromLocalFile(QFileInfo(path).absoluteFilePath()));
    m_pSound->play();
}

void SystemSettingsDlg::on_treeWidgetSounditemClicked(QTreeWidgetItem* item, int column)
{
    const int row = m_listSoundItem.indexOf(item);
    if (row < 0)
        return;
    // Playing works even when all sounds are closed; only the switch in column 2 is blocked then.
    if (column == 1) {
        play(soundFile(row));
        return;
    }
    if (column != 2 || checkBoxSoundClosed->isChecked())
        return;
    // The new state comes from the text shown, not from the member flag: a row showing 开启 becomes
    // 关闭 and its flag false. The literals must therefore match those written wherever this column
    // is filled.
    const bool on = item->text(2) != QStringLiteral("开启");
    item->setText(2, on ? QStringLiteral("开启") : QStringLiteral("关闭"));
    bool* switches[] = {&m_bFriendMsgSoundOn, &m_bGroupMsgSoundOn, &m_bFriendOnlineSoundOn,
                        &m_bSystemMsgSoundOn};
    *switches[row] = on;
    markChanged();
}

void SystemSettingsDlg::on_fileButton_clicked()
{
    m_strSelectedSoundFile =
        QFileDialog::getOpenFileName(this, QStringLiteral("打开"), QStringLiteral("../Resources/Audio"),
                                     QStringLiteral("声音类型(*.wav)"));
    // Cancelling the file dialog gives an empty string, and the row keeps its present file.
    if (m_strSelectedSoundFile.isEmpty())
        return;
    QObject* button = sender();
    // Row 3 is what remains when none of the three comparisons matches. The slot depends on
    // sender(), so it has to be run by a button's signal, not called directly.
    int row = 3;
    if (button == m_pFriendMsgFileButton)
        row = 0;
    else if (button == m_pGroupMsgFileButton)
        row = 1;
    else if (button == m_pFriendOnlineFileButton)
        row = 2;
    QLabel* labels[] = {m_pFriendMsgFileLabel, m_pGroupMsgFileLabel, m_pFriendOnlineFileLabel,
                        m_pSystemMsgFileLabel};
    QString* paths[] = {&m_strFriendMsgSound, &m_strGroupMsgSound, &m_strFriendOnlineSound,
                        &m_strSystemMsgSound};
    // The label, the tool tip and the stored path change together, so that what is shown is what
    // soundFile returns.
    labels[row]->setText(m_strSelectedSoundFile);
    m_listSoundItem[row]->setToolTip(3, m_strSelectedSoundFile);
    *paths[row] = m_strSelectedSoundFile;
    markChanged();
}

// Only the colour of the state column changes. The four switches keep their values, so unticking
// the box brings back the earlier choice for each row.
void SystemSettingsDlg::on_checkBoxSoundClosed_checked()
{
    const QColor colour =
        checkBoxSoundClosed->isChecked() ? QColor(Qt::gray) : QColor(QStringLiteral("#666666"));
    for (QTreeWidgetItem* item : m_listSoundItem)
        item->setForeground(2, colour);
}

void SystemSettingsDlg::on_treeWidgetitemClicked(QTreeWidgetItem* item, int column)
{
    if (!item || column != 1)
        return;
    // Toggled from the text shown, as in the sound list, and the flag and the text are then
    // written together.
    m_bMailTipOn = item->text(1) != QStringLiteral("开启");
    item->setText(1, m_bMailTipOn ? QStringLiteral("开启") : QStringLiteral("关闭"));
    markChanged();
}

// ---- status and reply pages

void SystemSettingsDlg::on_checkBoxLeave_clicked()
{
    spinBox->setEnabled(checkBoxLeave->isChecked());
}

void SystemSettingsDlg::on_checkBoxNoDisturb_clicked()
{
    timeEditFrom->setEnabled(checkBoxNoDisturb->isChecked());
    timeEditTo->setEnabled(checkBoxNoDisturb->isChecked());
}

// Keeps the reply at 100 characters or fewer by cutting from the text just typed or pasted.
// Pasting 5 characters at position 50 of a 98-character text gives n = 103, p = 55, excess = 3 and
// from = 52: the last three pasted characters go, and the cursor ends at 52.
void SystemSettingsDlg::SlotAutoReplyTextChanged()
{
    const QString text = textEditAutoReply->toPlainText();
    const int n = text.size();
    if (n <= kAutoReplyLimit)
        return;
    QTextCursor cursor = textEditAutoReply->textCursor();
    const int p = cursor.position();
    const int excess = n - kAutoReplyLimit;
    // The characters just inserted before the cursor go; with the cursor too near the start, the
    // earliest characters before it and then the tail.
    const int from = qMax(0, p - excess);
    QString shortened = text;
    shortened.remove(from, excess);
    // This emits textChanged and enters the slot again; the nested call finds the text within the
    // limit and returns at once, so the recursion stops there.
    textEditAutoReply->setPlainText(shortened);
    // setPlainText moves the cursor to the start, so it is fetched again and put where the cut was
    // made; otherwise typing would go on at the beginning.
    cursor = textEditAutoReply->textCursor();
    cursor.setPosition(qMin(from, shortened.size()));
    textEditAutoReply->setTextCursor(cursor);
}

// ---- file pages

void SystemSettingsDlg::on_pushButtonOpenSelfFloder_clicked()
{
    // Opened by the desktop's file manager; no program is started through a shell.
    QDesktopServices::openUrl(QUrl::fromLocalFile(SettingsDlgServices::instance()->GetUserDataRoot()));
}

void SystemSettingsDlg::on_pushButtonChangeFileTSDir_clicked()
{
    const QString folder =
        QFileDialog::getExistingDirectory(this, QStringLiteral("浏览文件夹"), m_strFileTransferPath,
                                          QFileDialog::ShowDirsOnly | QFileDialog::DontResolveSymlinks);
    // A cancelled dialog gives an empty string, which leaves both the path and the changed state
    // alone.
    if (!folder.isEmpty() && QFileInfo(folder).isDir()) {
        m_strFileTransferPath = SettingsValues::NormalizeFolder(folder);
        markChanged();
    }
    showFileTransferPath();
}

void SystemSettingsDlg::showFileTransferPath()
{
    lineEditFileTSDir->setText(m_strFileTransferPath);
    lineEditFileTSDir->setReadOnly(true);
    // Shows the beginning of a path too long for the field; the tool tip carries all of it.
    lineEditFileTSDir->setCursorPosition(0);
    lineEditFileTSDir->setToolTip(m_strFileTransferPath);
}

// ---- device test

void SystemSettingsDlg::openVideoTestDlg(int page)
{
    // At most one test window is open: a second request switches the existing one to the wanted
    // page and brings it forward.
    if (m_pVideoTestDlg) {
        m_pVideoTestDlg->on_topButtonGroup_clicked(page);
        m_pVideoTestDlg->activateWindow();
        return;
    }
    m_pVideoTestDlg = new VideoTestDlg(nullptr);  // deletes itself when it closes
    connect(m_pVideoTestDlg, &QObject::destroyed, this, &SystemSettingsDlg::onVideoTestDlgDestory);
    // The page is chosen before the window is shown, so it does not appear on another page first.
    m_pVideoTestDlg->on_topButtonGroup_clicked(page);
    m_pVideoTestDlg->show();
}

void SystemSettingsDlg::SlotpushButtonAudioSet()
{
    openVideoTestDlg(0);
}

void SystemSettingsDlg::SlotpushButtonVideoSet()
{
    openVideoTestDlg(1);
}

void SystemSettingsDlg::onVideoTestDlgDestory(QObject* object)
{
    // Compared before clearing, so that a late signal from an old window cannot drop the pointer
    // to a newer one.
    if (object == m_pVideoTestDlg.data())
        m_pVideoTestDlg = nullptr;
}

// ---- password change

void SystemSettingsDlg::clearPasswords()
{
    lineEditOldPsd->clear();
    lineEditNewPsd->clear();
    lineEditCheckPsd->clear();
}

void SystemSettingsDlg::showOfflineTip(const QString& text)
{
    TipDlg::showTip(this, QStringLiteral("提示"), QString::fromLatin1(kOfflineIcon), text, 2, false);
}

// Returns a code, not a rank: 0 wrong length, 1 forbidden character, 2 weak, 3 strong, 4 medium.
// The caller's switch relies on these numbers.
int SystemSettingsDlg::checkPasswordStrength(const QString& password)
{
    if (password.size() < 6 || password.size() > 20)
        return 0;
    static const QString illegal = QStringLiteral("&<=>?[\\]{|}");
    bool digit = false, capital = false, small = false, other = false;
    for (QChar c : password) {
        const ushort u = c.unicode();
        // Allows only printable ASCII without the space, less the listed symbols. One bad
        // character decides the result at once, so a Chinese character or a space gives 1 however
        // good the rest is.
        if (u < 0x21 || u > 0x7E || illegal.contains(c))
            return 1;
        if (u >= '0' && u <= '9')
            digit = true;
        else if (u >= 'A' && u <= 'Z')
            capital = true;
        else if (u >= 'a' && u <= 'z')
            small = true;
        else
            other = true;
    }
    // Counts the kinds of character used, not how many of each: "abcdef" has one kind and gives 2,
    // "abc123" has two and gives 4, "Abc123" has three and gives 3.
    const int k = int(digit) + int(capital) + int(small) + int(other);
    if (k == 1)
        return 2;
    return k >= 3 ? 3 : 4;
}

void SystemSettingsDlg::on_pushButtonChangeOk_clicked()
{
    SettingsDlgServices* services = SettingsDlgServices::instance();
    // Checked first, so the entries stay in the form and can be sent once the user is online
    // again.
    if (services->IsOffline()) {
        showOfflineTip(QStringLiteral("您已经处于离线状态，暂时无法修改密码，请上线后再次尝试！"));
        return;
    }
    passwordStrengthLabel->clear();
    const QString oldPassword = lineEditOldPsd->text();
    const QString newPassword = lineEditNewPsd->text();
    const QString check = lineEditCheckPsd->text();
    QString failure;
    // The first rule that fails supplies the only message, so the order decides what the user
    // sees: two different new entries are reported as a mismatch even if both are too short.
    if (oldPassword.isEmpty())
        failure = QStringLiteral("请输入原密码！");
    else if (newPassword.isEmpty())
        failure = QStringLiteral("新密码不能为空！");
    else if (newPassword != check)
        failure = QStringLiteral("新密码与确认密码不一致!");
    else if (newPassword.size() <= 5)
        failure = QStringLiteral("密码长度不能小于6位!");
    else if (newPassword.size() >= 21)
        failure = QStringLiteral("密码长度不能大于20位!");
    if (!failure.isEmpty()) {
        XMessageBox::showMessage(this, QStringLiteral("警告"), failure, 2);
        // Any failure empties all three fields, the old password included, so the user starts
        // over.
        clearPasswords();
        return;
    }
    // Only a forbidden character stops the change from here on. Weak, medium and strong are just
    // shown, and a weak password is still sent.
    switch (checkPasswordStrength(newPassword)) {
        case 0:
            passwordStrengthLabel->setText(QStringLiteral("密码长度须6-20位!"));
            return;
        case 1:
            passwordStrengthLabel->setText(QStringLiteral("密码包含非法字符!"));
            XMessageBox::showMessage(this, QStringLiteral("警告"), QStringLiteral("密码格式错误!"), 2);
            clearPasswords();
            passwordStrengthLabel->clear();
            return;
        case 2:
            passwordStrengthLabel->setText(QStringLiteral("密码强度:弱!"));
            break;
        case 3:
            passwordStrengthLabel->setText(QStringLiteral("密码强度:强!"));
            break;
        default:
            passwordStrengthLabel->setText(QStringLiteral("密码强度:中!"));
            break;
    }
    // Only sends the request. The outcome comes through SigModifyPwdResult to SlotModifyPwdResult,
    // which also removes the strength text left standing here.
    services->ModifyPwd(oldPassword, newPassword);
    // The entries are not kept in the form while the change is under way.
    clearPasswords();
}

void SystemSettingsDlg::SlotModifyPwdResult(bool ok, QString reason)
{
    if (ok)
        XMessageBox::showMessage(this, QStringLiteral("提示"), QStringLiteral("修改成功!"), 0);
    else
        XMessageBox::showMessage(this, QStringLiteral("警告"), reason, 2);
    // Runs on success and failure alike, and also removes anything typed while the answer was
    // awaited.
    clearPasswords();
    passwordStrengthLabel->clear();
}

// ---- network status

void SystemSettingsDlg::slot_NetworkStatus(int status)
{
    RCS_LOG(2, "KOVXU::SystemSettingsDlg::slot_NetworkStatus", "NetStatus:%d", status);
    m_nNetStatus = status;
    // Only 1 means online; every other value, including the -1 passed by the constructor, is
    // treated as offline.
    const bool online = status == 1;
    if (online && SettingsDlgServices::instance()->GetHomeLocation() == QLatin1String("1")) {
        checkBoxNoDisturb->setEnabled(true);
        timeEditFrom->setEnabled(true);
        timeEditTo->setEnabled(true);
    } else {
        // While offline the tick is kept, so a lost connection does not erase the user's choice.
        // Online with any other home location the option is not available, so it is unticked; this
        // does not mark the dialog changed.
        if (online)
            checkBoxNoDisturb->setChecked(false);
        checkBoxNoDisturb->setEnabled(false);
        timeEditFrom->setEnabled(false);
        timeEditTo->setEnabled(false);
    }
    // While m_nFeedReject is -1 the box stays disabled even online, so the user cannot edit a
    // setting whose value has not arrived.
    recvBroadcast->setEnabled(online && m_nFeedReject != -1);
    // Asks for the missing value on coming online, but only for a dialog on screen; a hidden one
    // sends no request here.
    if (online && m_nFeedReject == -1 && isVisible())
        SettingsDlgServices::instance()->QueryFeedConfig();
    // These controls follow the connection alone, so they come back by themselves when the status
    // returns to 1.
    for (QWidget* w : std::initializer_list<QWidget*>{
             radioButton_3, radioButton_4, radioButton_5, radioButton_6, lineEditOldPsd, lineEditNewPsd,
             lineEditCheckPsd, pushButtonChangeOk, pushButton_MobileBind, pushButton_EmailBind})
        w->setEnabled(online);
}

void SystemSettingsDlg::SlotModityMsgPlcyResult(bool, QString) {}

void SystemSettingsDlg::SlotQueryOffLineMsgPcReceivingPropertyResult(bool, bool) {}

}  // namespace KOVXU
