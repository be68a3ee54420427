// The group details window's pages: the settings with OK, Cancel and Apply, the members page with
// its function buttons, the group logo and the notices page.
#include "client/UI/Dialog/FSendDlg/FSendNoticeDlg.h"
#include "client/UI/Dialog/UserHeadPicDlg.h"
#include "client/UI/Group/FGroupDetailsDlg.h"
#include "client/UI/Group/GroupLinks.h"
#include "client/UI/Group/GroupUiServices.h"
#include "client/UI/Group/PagedMemberListDlg.h"
#include "client/UI/Group/SelectGroupDlg.h"
#include "client/core/ClientConfig.h"
#include "client/core/KovPathFunctions.h"
#include "client/core/KovPictureFunctions.h"
#include "client/logic/Group/CGroup.h"
#include "client/logic/Group/CGroupMember.h"
#include "client/logic/Group/CGroupMgr.h"
#include "client/logic/Login/CUser.h"

#include <QtCore/QFileInfo>
#include <QtCore/QRegularExpression>
#include <QtGui/QTextCursor>

#include <memory>

namespace KOVXU {

using grouplinks::Tr;

namespace {

// Sized to kBriefBytes: 50 two-byte characters and 100 one-byte characters both make 100 bytes.
// The edit slot compares the editor's text with this hint so that the hint is not taken for an
// edit.
const char kBriefHint[] = "可输入50个汉字或100个字符";

// The two parts are joined as they are, so any separator has to come from the folder path.
QString DetailsSkinFile(const char* name)
{
    return GetClientPath(kPathSkinBackground) + QLatin1String(name);
}

// Empty text counts as blank, and so do one to twenty ordinary spaces. Twenty-one spaces or a tab
// do not match.
bool Blank(const QString& text)
{
    static const QRegularExpression blank(QStringLiteral("^[ ]{0,20}$"));
    return blank.match(text).hasMatch();
}

// The types whose logo is shown with the public sign composed onto it and whose default picture is
// the PGroup one.
bool IsSharedType(int type)
{
    return type == GroupType_Preassigned || type == GroupType_PreassignedTree;
}

// A built-in portrait as the server names it: "PortraitID_" and digits, optionally ".png".
bool IsPortraitName(const QString& name)
{
    // The anchors and the digits-only part keep path pieces out: "PortraitID_12" matches,
    // "PortraitID_../12" does not.
    static const QRegularExpression portrait(QStringLiteral("^PortraitID_[0-9]+(\\.png)?$"));
    return portrait.match(name).hasMatch();
}

}  // namespace

// ---- Settings: the radio buttons, the edits noticed, OK / Cancel / Apply.

void FGroupDetailsDlg::initGroupType(const QString& groupId)
{
    // A type other than open or closed leaves both radio buttons as they were.
    const int type = CGroup(groupId).GetGroupType();
    if (type == GroupType_Open)
        m_ui->radioButton->setChecked(true);
    else if (type == GroupType_Closed)
        m_ui->radioButton_2->setChecked(true);
}

void FGroupDetailsDlg::initMessagePolicy(const QString& groupId)
{
    int policy = CGroupMgr::GetInstance()->GetGroupMsgPolicy(groupId);
    // A policy of 0 is shown as policy 2, the second button.
    if (policy == 0)
        policy = 2;
    // The position in this array is the policy minus one. submit() lists the same buttons in the
    // same order and sends the index plus one, so the two arrays must change together.
    QRadioButton* radios[] = {m_ui->radioButton_4, m_ui->radioButton_5, m_ui->radioButton_6,
                              m_ui->radioButton_7, m_ui->radioButton_8};
    // The range test guards the array index: policy 3 checks radios[2], while a value outside 1 to
    // 5 checks nothing.
    if (policy >= 1 && policy <= 5)
        radios[policy - 1]->setChecked(true);
}

void FGroupDetailsDlg::setGroupCard(const QString& nick)
{
    // submit() compares the field with ownNick(), so this fallback, left untouched, causes no card
    // request.
    m_ui->lineEdit->setText(nick.isEmpty() ? ownNick() : nick);
}

void FGroupDetailsDlg::onRadioButtonGroupCredClicked(int)
{
    // readConfiguration() fills in the group type only when this is set.
    m_joinTypeChanged = true;
}

void FGroupDetailsDlg::onRadioButtonGroupMsgPolicyClicked(int)
{
    // submit() sends a policy only when this is set, so merely opening the settings page changes
    // nothing.
    m_policyChanged = true;
}

// Takes signals that carry the edited text; the text itself is not needed, only the fact of an
// edit.
void FGroupDetailsDlg::Slot_ChangeApplyButtonStatus(const QString&)
{
    Slot_ChangeApplyButtonStatus();
}

void FGroupDetailsDlg::Slot_ChangeApplyButtonStatus(bool)
{
    Slot_ChangeApplyButtonStatus();
}

void FGroupDetailsDlg::Slot_ChangeApplyButtonStatus()
{
    // The flag and the Apply button change together here, and a successful Apply clears both
    // together.
    m_changed = true;
    m_ui->pushButtonApply->setEnabled(true);
}

void FGroupDetailsDlg::onFGrpBriefPlainTextEditChange()
{
    XPlainTextEdit* editor = m_ui->FGrpBriefPlainTextEdit;
    const QString text = editor->toPlainText();
    // Leaving early for the hint and for unchanged text keeps the Apply button off until the
    // description really differs.
    if (text == Tr(kBriefHint) || text == m_lastBriefText)
        return;
    // Stored before the cut on purpose. If setPlainText() below brings the editor's change back
    // into this slot, the cut text differs from the stored long one, is stored in turn, and the
    // call ends at the length test.
    m_lastBriefText = text;
    Slot_ChangeApplyButtonStatus();
    if (grouplinks::ByteLength(text) <= kBriefBytes)
        return;
    // The cut keeps whole characters: a two-byte character at the limit goes whole.
    const int caret = editor->textCursor().position();
    // Worked case: 99 one-byte characters followed by a two-byte one are 101 bytes. Half a
    // character is not kept, so 99 bytes remain.
    const QString cut = grouplinks::CutToBytes(text, kBriefBytes);
    editor->setPlainText(cut);
    QTextCursor cursor = editor->textCursor();
    // Replacing the text moves the caret to the start, so it is put back. The old position may lie
    // past the new end: caret 51 in a text cut to 50 characters becomes 50.
    cursor.setPosition(qMin(caret, cut.size()));
    editor->setTextCursor(cursor);
}

void FGroupDetailsDlg::askToJoin()
{
    // A searched group is asked for with its id first and its owner's id second; a tree group
    // needs its own id only. View kind 1 sends nothing.
    if (m_viewKind == 0)
        emit signalAskEnterGroup({m_searchedGroupId, m_searchedOwnerId});
    else if (m_viewKind == 2)
        emit signalAskEnterTreeGroup(m_groupId);
}

void FGroupDetailsDlg::onDialogBottomButtonGroupClicked(int id)
{
    GroupUiServices& services = GroupUiServices::Get();
    // The ids are 0 for OK, 1 for Cancel and 2 for Apply. Cancel is handled before the offline
    // test so that the window can still be closed without a connection.
    if (id == 1) {
        close();
        return;
    }
    if (id != 0 && id != 2)
        return;
    // Offline nothing can be sent: say so and keep the edits.
    if (services.IsOffline()) {
        offlineTip("您已经处于离线状态，暂时无法修改群资料，请上线后再次尝试！");
        return;
    }
    // In apply mode both OK and Apply ask to join, and no settings are submitted.
    if (m_applyMode == 1) {
        askToJoin();
        if (id == 2) {
            m_changed = false;
            m_ui->pushButtonApply->setEnabled(false);
        }
        return;
    }
    QString name;
    // A stopped submit leaves the window open with the fields as they are, so the user can correct
    // them.
    if (!submit(&name))
        return;
    if (id == 0) {
        close();
        return;
    }
    // submit() fills the name only for an editable group; without this test the title would lose
    // its name after Apply on a card or policy.
    if (m_editable)
        setTitle(Tr("群资料-") + name);
    m_changed = false;
    m_ui->pushButtonApply->setEnabled(false);
}

bool FGroupDetailsDlg::readConfiguration(CGroupDetail* detail)
{
    // Spaces at both ends are dropped first, then line feeds inside the name, as a pasted name may
    // hold them.
    QString name = m_ui->FGroupNameLineEdit->realText().trimmed();
    name.remove(QLatin1Char('\n'));
    if (Blank(name) || name.trimmed().isEmpty()) {
        GroupUiServices::Get().ShowMessage(this, Tr("提示"), Tr("群名称不可以为空，请重新输入！"), 2);
        return false;
    }
    // The record starts out empty and is filled from the fields, not from the stored group, so it
    // carries what the window shows at this moment.
    detail->m_strGroupID = m_groupId;
    detail->m_strGroupName = name;
    detail->m_strGroupLabel = m_ui->FgroupLabelLineEdit->realText();
    // publishGroupNotice() writes its notice over this field, so it must do that after this call,
    // not before.
    detail->m_strBulletin = QStringLiteral("");
    detail->m_strGroupDesc = m_ui->FGrpBriefPlainTextEdit->toPlainText();
    // The combo box position itself is the value sent, so reordering its entries would change the
    // meaning of the stored sort.
    detail->m_nGroupSort = static_cast<qint16>(m_ui->byTypeComboBox->currentIndex());
    // Unless the user touched the join type, the field keeps the default of CGroupDetail.
    if (m_joinTypeChanged) {
        if (m_ui->radioButton->isChecked())
            detail->m_nGroupType = GroupType_Open;
        else if (m_ui->radioButton_2->isChecked())
            detail->m_nGroupType = GroupType_Closed;
    }
    return true;
}

bool FGroupDetailsDlg::sendConfiguration(const CGroupDetail& detail)
{
    // m_newLogoPath is empty until a picture was chosen in this window. A result of 1 means the
    // request was accepted; every other result keeps the window open.
    const int result = CGroup(m_groupId).Request_SetConfig(detail, m_newLogoPath);
    if (result == 1)
        return true;
    // The group logic takes changes of the owner only; anything else is said, not swallowed.
    GroupUiServices::Get().ShowMessage(this, Tr("提示"),
                                       result == 14 ? Tr("只有群主可以修改群资料！")
                                       : result == 18
                                           ? Tr("您已经处于离线状态，暂时无法修改群资料，请上线后再次尝试！")
                                           : Tr("修改群资料失败，请稍后再试！"),
                                       2);
    return false;
}

bool FGroupDetailsDlg::submit(QString* submittedName)
{
    // Three steps in a fixed order: configuration, message policy, own card. Each is a request of
    // its own, so what an earlier step has sent stays sent when a later step returns false.
    GroupUiServices& services = GroupUiServices::Get();
    if (m_editable) {
        CGroupDetail detail;
        if (!readConfiguration(&detail))
            return false;
        if (!sendConfiguration(detail))
            return false;
        *submittedName = detail.m_strGroupName;
    }
    // The policy travels in a record of its own that holds just the group id and the policy, so
    // members who may not edit the group can set it too.
    if (m_policyChanged) {
        CGroupDetail policy;
        policy.m_strGroupID = m_groupId;
        QRadioButton* radios[] = {m_ui->radioButton_4, m_ui->radioButton_5, m_ui->radioButton_6,
                                  m_ui->radioButton_7, m_ui->radioButton_8};
        for (int i = 0; i < 5; ++i) {
            if (radios[i]->isChecked()) {
                // The reverse of initMessagePolicy(): radioButton_6 is at index 2 and is sent as
                // 3.
                policy.m_nMsgPolicy = i + 1;
                break;
            }
        }
        CGroupMember().Request_SetDetail(policy, CGroupMemberDetail());
        emit signal_onChangeFGroupPolicy(m_groupId, policy.m_nMsgPolicy);
    }
    QString card = m_ui->lineEdit->realText();
    // An unchanged card needs neither the checks nor a request, and the submit counts as
    // successful.
    if (card == ownNick())
        return true;
    if (Blank(card)) {
        // Only the answer 1 goes on; any other answer stops the submit and keeps the window open.
        if (services.AskQuestion(this, Tr("提示"),
                                 Tr("设置的群名片为空，将把用户姓名设置成群名片。是否继续？"), 1) != 1)
            return false;
        const QString name = CUser::GetInstance()->GetDisplayName();
        // The card falls back to the display name, and to the user id when that is empty too.
        if (name.isEmpty()) {
            qWarning("用户id:%s的姓名为空", qPrintable(ownId()));
            card = ownId();
        } else {
            card = name;
        }
        // Written back so that the field shows the card that the checks below use.
        m_ui->lineEdit->setText(card);
    }
    const QMap<QString, CGroupMemberSummary> members = CGroup(m_groupId).GetMemberList();
    // The user's own entry is skipped, as holding the card already is no conflict. The comparison
    // is exact, so cards differing in case count as different.
    for (const CGroupMemberSummary& member : members) {
        if (member.m_strNick == card && member.m_strUserID != ownId()) {
            services.AskQuestion(this, Tr("提示"), Tr("备注名不能与其他成员重复哦，请重试！"), 1);
            return false;
        }
    }
    CGroupMemberDetail member;
    member.m_strUserID = ownId();
    member.m_strNick = card;
    CGroupMember(m_groupId, ownId()).Request_SetMemberNick(member);
    return true;
}

// ---- Members.

void FGroupDetailsDlg::fillMemberList(const QString& groupId)
{
    QTreeWidget* tree = m_ui->treeWidget;
    // The list is rebuilt from scratch, so item pointers and any selection from before this call
    // are gone.
    tree->clear();
    const QMap<QString, CGroupMemberSummary> members = CGroup(groupId).GetMemberList();
    for (auto it = members.constBegin(); it != members.constEnd(); ++it) {
        const CGroupMemberSummary& member = it.value();
        auto* row = new QTreeWidgetItem();
        // Owner and administrators are treated alike: both get the icon and both go to the top of
        // the list.
        const bool manager =
            member.m_nAffiliation == Affiliation_Owner || member.m_nAffiliation == Affiliation_Admin;
        if (manager)
            row->setIcon(0, QIcon(DetailsSkinFile("FGroup_Owner.png")));
        QString face = member.m_strLogoPath;
        // A recorded portrait whose file is not on the disk gets the default face as well.
        if (face.isEmpty() || !QFileInfo::exists(face))
            face = DetailsSkinFile("Friend_DefaultHead_0.png");
        QPixmap picture;
        LoadHeadPixmap(face, picture, kHeadFriend);
        row->setIcon(1, QIcon(picture));
        row->setText(2, member.m_strUserID);
        row->setTextAlignment(2, Qt::AlignCenter);
        row->setText(3, member.m_strNick.isEmpty()
                            ? CGroupMember(groupId, member.m_strUserID).GetDisplayName()
                            : member.m_strNick);
        // Each column carries the user id, so a row can be identified from whichever column is at
        // hand; findMemberItem() reads column 0.
        for (int column = 0; column < 4; ++column)
            row->setData(column, Qt::UserRole, member.m_strUserID);
        // Inserting at 0 puts later managers above earlier ones. With managers 1 and 5 and members
        // 2 and 3, in map order, the rows read 5, 1, 2, 3.
        if (manager)
            tree->insertTopLevelItem(0, row);
        else
            tree->addTopLevelItem(row);
    }
}

QTreeWidgetItem* FGroupDetailsDlg::findMemberItem(const QString& userId) const
{
    // Compares the stored id rather than the visible text, and gives null when the user has no
    // row, which callers must expect.
    QTreeWidget* tree = m_ui->treeWidget;
    for (int i = 0; i < tree->topLevelItemCount(); ++i)
        if (tree->topLevelItem(i)->data(0, Qt::UserRole).toString() == userId)
            return tree->topLevelItem(i);
    return nullptr;
}

void FGroupDetailsDlg::onClickedbottonFunctionButtonGroup(int id)
{
    GroupUiServices& services = GroupUiServices::Get();
    // The ids are 0 for inviting, 1 for removing and 2 for handing the group over. Inviting only
    // raises a signal, chosen by the view kind.
    if (id == 0) {
        if (m_viewKind == 0)
            emit signalInviteFriendEnterFGrpFromFGrpDetailsDlg(m_groupId);
        else
            emit signalInviteFriendTreeGroup(m_groupId);
    } else if (id == 1) {
        std::unique_ptr<DelMemberListDlg> remove(new DelMemberListDlg());
        // The unique_ptr owns the dialog and the selection is read after it has closed. Deletion
        // on close would destroy it too early and then a second time.
        remove->setAttribute(Qt::WA_DeleteOnClose, false);
        remove->setGroupID(m_groupId);
        remove->initMemberList();
        if (services.Exec(remove.get()) == QDialog::Accepted)
            CGroup(m_groupId).Request_KickMember(remove->getSelectedIDs(), QStringLiteral("Adm"));
    } else if (id == 2) {
        std::unique_ptr<TransferGroupDlg> transfer(new TransferGroupDlg());
        transfer->setAttribute(Qt::WA_DeleteOnClose, false);
        transfer->setGroupID(m_groupId);
        transfer->initMemberList();
        if (services.Exec(transfer.get()) != QDialog::Accepted)
            return;
        // Asked after a new owner was picked and before anything is sent; the answer 0 leaves the
        // window open.
        if (services.AskQuestion(this, Tr("提示"), Tr("此操作将转让群，确定继续？"), 1) == 0)
            return;
        const QString chosen = transfer->getSelectedID();
        // No choice, or the user's own id, sends no request, yet the window closes in each case.
        if (!chosen.isEmpty() && chosen != ownId())
            CGroup(m_groupId).Request_TransferGroup(CGroupMember(m_groupId, chosen).GetDetail(),
                                                    QStringLiteral("New owner!"));
        close();
    }
}

void FGroupDetailsDlg::onClickMemberItem(QTreeWidgetItem*, int)
{
    if (GroupUiServices::Get().IsOffline())
        m_ui->btDeleteMember->setEnabled(false);
}

void FGroupDetailsDlg::SetDelEnable(QTreeWidgetItem*, int) {}

void FGroupDetailsDlg::onSucceedAdmKickMember(const QString& error, const QString& userId,
                                              const QString& groupId)
{
    // Success is a null error string, so an empty but non-null one counts as a failure. Replies
    // for other groups are ignored, and so are all replies while the window has no group.
    if (!error.isNull() || groupId != m_groupId || m_groupId.isEmpty())
        return;
    // Deleting an item also takes it out of the tree, and deleting null does nothing, so a member
    // without a row needs no test.
    delete findMemberItem(userId);
}

void FGroupDetailsDlg::onSucceedAdmAddMember(const CGroupDetail& group, const CGroupMemberDetail&,
                                             const QString&)
{
    // Only the owner's or an administrator's window refreshes here, and not for a chat bar.
    if (group.m_strGroupID != m_groupId || m_groupId.isEmpty() || group.m_nGroupType == GroupType_ChatBar ||
        (group.m_nAffiliation != Affiliation_Owner && group.m_nAffiliation != Affiliation_Admin))
        return;
    const int pageSize = GetQueryGroupMemberPerPageSize();
    // The result 2 is the one worth repeating: at most four requests for the first page are made,
    // and any other result ends the loop at once.
    for (int attempt = 0; attempt < 4; ++attempt)
        if (CGroup::Request_GetMemberList(m_groupId, 1, pageSize) != 2)
            break;
    // Runs whatever the requests returned and shows the members known locally at this point.
    fillMemberList(m_groupId);
}

void FGroupDetailsDlg::onSucceedReceivedGroupName(const QString&, const CGroupDetail& group,
                                                  const CGroupMemberDetail& member)
{
    if (group.m_strGroupID != m_groupId || m_groupId.isEmpty())
        return;
    if (!CGroup(m_groupId).IsValidMemberByUserID(member.m_strUserID))
        return;
    // A valid member may have no row yet; there is then nothing to rename.
    QTreeWidgetItem* row = findMemberItem(member.m_strUserID);
    if (!row)
        return;
    // The same rule as in fillMemberList(), so a cleared card falls back to the display name.
    row->setText(3, member.m_strNick.isEmpty() ? CGroupMember(m_groupId, member.m_strUserID).GetDisplayName()
                                               : member.m_strNick);
}

// ---- The logo.

void FGroupDetailsDlg::showLogoFile(const QString& file, bool scale)
{
    // Recorded before loading, so shownLogoFile() names the chosen file even when it cannot be
    // read as a picture.
    m_shownLogo = file;
    QPixmap picture(file);
    // The picture is fitted into 100 by 100 with its proportions kept: 200 by 100 becomes 100 by
    // 50.
    if (scale && !picture.isNull())
        picture = picture.scaled(100, 100, Qt::KeepAspectRatio, Qt::SmoothTransformation);
    m_ui->FGroupHeadLabel->setPixmap(picture);
}

QString FGroupDetailsDlg::publicSign(const QString& path, const QString& groupId) const
{
    // The composed picture's name carries the group id: only an id that is one plain name part.
    const QString tag = SafeFileNamePart(groupId);
    const QString signed_ = tag.isEmpty() ? QString() : MakePublicGroupHeadPic(path, tag);
    // An unusable id and a failed composition end alike, with the default public picture.
    return signed_.isEmpty() ? DetailsSkinFile("PGroup_DefaultHead_0.png") : signed_;
}

void FGroupDetailsDlg::showRecordLogo(const CGroupDetail& detail)
{
    const bool shared = IsSharedType(detail.m_nGroupType);
    // A missing file is treated like an empty path, and the group type decides which default is
    // shown.
    if (detail.m_strLogoPath.isEmpty() || !QFileInfo::exists(detail.m_strLogoPath)) {
        showLogoFile(DetailsSkinFile(shared ? "PGroup_DefaultHead_0.png" : "FGroup_DefaultHead_0.png"));
        return;
    }
    showLogoFile(shared ? publicSign(detail.m_strLogoPath, detail.m_strGroupID) : detail.m_strLogoPath);
}

void FGroupDetailsDlg::setGroupLogo(const CGroupDetail& detail)
{
    showRecordLogo(detail);
}

void FGroupDetailsDlg::showSearchedLogo(const GroupSearchItem& item)
{
    const QString logo = item.group.m_strLogoPath;
    const QString fallback = DetailsSkinFile("FGroup_DefaultHead_0.png");
    if (logo.isEmpty()) {
        showLogoFile(fallback);
        return;
    }
    // The test is loose on purpose: anything that mentions a portrait is handled here and never
    // reaches the download, even when IsPortraitName() then rejects it.
    if (logo.contains(QLatin1String("PortraitID_"))) {
        // A server-given portrait name names a file of the portrait folder only when it is plain.
        const QString file = GetClientPath(kPathGroupPortrait) + logo + QStringLiteral(".png");
        showLogoFile(IsPortraitName(logo) && QFileInfo::exists(file) ? file : fallback);
        return;
    }
    // The default goes up first because the picture is not there yet; offline, DownLoadLogo()
    // returns without a request and the default stays.
    showLogoFile(fallback);
    DownLoadLogo(item);
}

void FGroupDetailsDlg::DownLoadLogo(GroupSearchItem item)
{
    if (GroupUiServices::Get().IsOffline()) {
        qInfo("Current User is offline!");
        return;
    }
    const QString url = item.group.m_strLogoPath;
    if (url.isEmpty()) {
        qWarning("LogoUrl is empty!");
        return;
    }
    // The group logic keeps the download's group record and announces it when the file is there.
    QString local;
    if (CGroup::RefreshGroupLogo(item.group, url, &local))
        qInfo("Memeber DownLoad Group Logo,LocalPath:%s, LogoUrl:%s", qPrintable(local), qPrintable(url));
}

void FGroupDetailsDlg::setTreeGroupLogo(const QString& logoPath, const QString& groupId)
{
    if (logoPath.isEmpty() || !QFileInfo::exists(logoPath)) {
        showLogoFile(DetailsSkinFile("PGroup_DefaultHead_0.png"));
        return;
    }
    showLogoFile(publicSign(logoPath, groupId));
}

void FGroupDetailsDlg::onChangeFGroupHeadPicture()
{
    const CGroup group(m_groupId);
    QString current = group.GetGroupLogoPath();
    if (current.isEmpty())
        current = DetailsSkinFile(IsSharedType(group.GetGroupType()) ? "PGroup_DefaultHead_0.png"
                                                                     : "FGroup_DefaultHead_0.png");
    // show() does not wait for the choice; it arrives later in onGetChangedHeadPicture() through
    // the signal.
    auto* chooser = new UserHeadPicDlg(this, true);
    chooser->setTitle(Tr("更换群图标"));
    chooser->setIconTabTitles();
    chooser->setTitleIcon(QStringLiteral("../Resources/Skins_1/Icon/friendPro.png"));
    chooser->setCurrentHeadPic(current, false);
    connect(chooser, &UserHeadPicDlg::signalCurrentSelectedHeadPic, this,
            &FGroupDetailsDlg::onGetChangedHeadPicture);
    chooser->show();
}

void FGroupDetailsDlg::onGetChangedHeadPicture(const QString& path, const QString& pictureId)
{
    // Without a picture id the path must name an existing file. With an id the path is taken as
    // given and shown unscaled.
    if (pictureId.isEmpty()) {
        if (QFileInfo::exists(path)) {
            const QString shown = m_viewKind == 0 ? path : publicSign(path, m_groupId);
            QPixmap picture;
            LoadHeadPixmap(shown, picture, m_viewKind == 0 ? kHeadFixedGroup : kHeadPublicGroup);
            // Set by hand because this branch loads the picture through LoadHeadPixmap() and not
            // through showLogoFile().
            m_shownLogo = shown;
            m_ui->FGroupHeadLabel->setPixmap(
                picture.isNull() ? picture
                                 : picture.scaled(100, 100, Qt::KeepAspectRatio, Qt::SmoothTransformation));
            // The path kept for sending is that of the chosen picture; the signed copy serves for
            // display only.
            m_newLogoPath = QFileInfo(path).absoluteFilePath();
        }
    } else {
        showLogoFile(m_viewKind == 0 ? path : publicSign(path, m_groupId), false);
        m_newLogoPath = path;
    }
    Slot_ChangeApplyButtonStatus();
}

// ---- Notices.

void FGroupDetailsDlg::loadGroupNotices(const QString& groupId)
{
    MsgNoticeListWidget* notices = m_ui->historyGroupNotice;
    if (m_viewKind == 1 || m_viewKind == 2) {
        // A tree group found in the group manager shows its notices; otherwise there is just the
        // bulletin of its tree record.
        if (CGroupMgr::GetInstance()->IsGroupExist(groupId)) {
            notices->showGroupNotices(groupId);
        } else {
            notices->resetView();
            notices->showBulletin(CGroupMgr::GetInstance()->GetTreeGroupItem(groupId).groupbulletin);
        }
    } else if (m_viewKind == 0) {
        notices->resetView();
        notices->showBulletin(CGroup(groupId).GetGroupBulletin());
    }
}

void FGroupDetailsDlg::refreshNoticePage()
{
    // Selecting the page again is needed only while it is in front.
    if (m_ui->stackedWidget->currentIndex() == 4)
        selectPage(4);
}

void FGroupDetailsDlg::onSendNoticedClicked()
{
    GroupUiServices& services = GroupUiServices::Get();
    // Offline the notice cannot go out: say so first and keep the window.
    if (services.IsOffline()) {
        offlineTip("您已经处于离线状态，暂时无法发布群公告，请上线后再次尝试！");
        return;
    }
    QList<CTreeGroupID> targets;
    // A tree group lets the user pick the receiving groups, view kind 1 addresses its own group,
    // and view kind 0 leaves the list empty because its notice travels as the bulletin.
    if (m_viewKind == 2) {
        std::unique_ptr<SelectGroupDlg> select(new SelectGroupDlg());
        select->setAttribute(Qt::WA_DeleteOnClose, false);
        select->SetRootGroupID(m_groupId);
        select->InitGroupTree();
        // Cancelling the choice closes the details window too, whereas accepting it with nothing
        // chosen only shows a message.
        if (services.Exec(select.get()) != QDialog::Accepted) {
            close();
            return;
        }
        const QStringList chosen = select->GetSelectedGroupIDs();
        if (chosen.isEmpty()) {
            services.AskQuestion(this, Tr("提示"), Tr("请选择要发公告的群！"), 2);
            return;
        }
        for (const QString& id : chosen) {
            const CTreeGroupItem item = CGroupMgr::GetInstance()->GetTreeGroupItem(id);
            CTreeGroupID target;
            // A record without an id falls back to the chosen id, so the target still names a
            // group.
            target.groupid = item.groupid.isEmpty() ? id : item.groupid;
            target.grouprelationid = item.grouprelationid;
            targets << target;
        }
    } else if (m_viewKind == 1) {
        CTreeGroupID target;
        target.groupid = m_groupId;
        targets << target;
    } else if (m_viewKind != 0) {
        return;
    }
    std::unique_ptr<FSendNoticeDlg> composer(new FSendNoticeDlg(this));
    composer->setAttribute(Qt::WA_DeleteOnClose, false);
    composer->setGroupType(m_viewKind);
    if (services.Exec(composer.get()) != QDialog::Accepted) {
        close();
        return;
    }
    const QString notice = composer->noticeText();
    if (notice.isEmpty()) {
        services.ShowMessage(this, Tr("提示"), Tr("发送群公告内容不能为空！"), 2);
        return;
    }
    // A fixed group's notice leaves this path here, before the portal request below.
    if (m_viewKind == 0) {
        publishGroupNotice(notice);
        return;
    }
    CUser* user = CUser::GetInstance();
    const int result = CGroupMgr::GetInstance()->Request_SendNoticeGroupTree(
        user->GetUserID(), targets, user->GetDisplayName(), notice, composer->smsFlag(m_viewKind));
    // Only a result of 1 closes the window; after a failure it stays open for another try.
    if (result != 1) {
        services.ShowMessage(this, Tr("提示"), Tr("发送群公告失败，请稍后再试！"), 2);
        return;
    }
    close();
}

void FGroupDetailsDlg::publishGroupNotice(const QString& notice)
{
    // Tested again because the connection may have dropped while the notice was being written.
    if (GroupUiServices::Get().IsOffline()) {
        offlineTip("您已经处于离线状态，暂时无法发布群公告，请上线后再次尝试！");
        return;
    }
    if (m_applyMode == 1) {
        askToJoin();
        return;
    }
    if (!m_editable)
        return;
    // The bulletin goes out as part of a full configuration, so edits in the settings fields that
    // were not applied yet are sent with it, and a blank group name stops the notice.
    CGroupDetail detail;
    if (!readConfiguration(&detail))
        return;
    detail.m_strBulletin = notice;
    if (sendConfiguration(detail))
        close();
}

}  // namespace KOVXU
