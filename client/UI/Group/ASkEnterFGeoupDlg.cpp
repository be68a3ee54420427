/*
 * Builds the request form (a prompt, a field for the verification message, a send and a cancel
 * button) and sends the request. The opener sets the prompt, the group id and the kind first; the
 * click handler picks the service call by that kind and reads the message from the field. The
 * field shortens itself as it changes, so sending needs no length check of its own. The service's
 * result code decides whether the window closes or stays.
 */
#include "client/UI/Group/ASkEnterFGeoupDlg.h"

#include "client/UI/Base/Q3ButtonGroup.h"
#include "client/UI/Group/GroupForms.h"
#include "client/UI/Group/GroupLinks.h"
#include "client/UI/Group/GroupUiServices.h"
#include "client/core/KovPathFunctions.h"

#include <QtGui/QTextCursor>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QPlainTextEdit>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QVBoxLayout>

namespace KOVXU {

namespace {

}  // namespace

ASkEnterFGeoupDlg::ASkEnterFGeoupDlg(QWidget* parent) : BDialog(parent, true)
{
    QVBoxLayout* outer = groupforms::WorkColumn(this, "verticalLayout");
    auto* content = new QWidget(mWorkWidget);
    content->setObjectName(QStringLiteral("widget"));
    auto* column = new QVBoxLayout(content);
    column->setObjectName(QStringLiteral("verticalLayout_4"));
    column->setSpacing(18);
    column->setContentsMargins(20, 20, 20, 20);
    auto* head = new QHBoxLayout();
    head->setObjectName(QStringLiteral("horizontalLayout"));
    auto* picture = new QLabel(content);
    picture->setObjectName(QStringLiteral("FGrpHeadLabel"));
    picture->setFixedSize(40, 40);
    // The picture is read from the skin folder at run time; if it cannot be loaded the label stays
    // blank but keeps its 40 by 40 place, so the prompt does not move.
    const QPixmap face(GetClientPath(kPathSkinBackground) + QStringLiteral("FGroup_DefaultHead_0.png"));
    if (!face.isNull())
        picture->setPixmap(face.scaled(40, 40, Qt::KeepAspectRatio, Qt::SmoothTransformation));
    m_info = new QLabel(content);
    m_info->setObjectName(QStringLiteral("infoLabel"));
    m_info->setWordWrap(true);
    // The prompt is set from outside, so it is taken as plain text: markup in it shows as
    // characters.
    m_info->setTextFormat(Qt::PlainText);
    m_info->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    head->addWidget(picture);
    head->addWidget(m_info);
    column->addLayout(head);
    auto* creatorLabel = new QLabel(grouplinks::Tr("创建者："), content);
    creatorLabel->setObjectName(QStringLiteral("label"));
    creatorLabel->hide();
    m_creator = new QLabel(content);
    m_creator->setObjectName(QStringLiteral("creatorLabel"));
    m_creator->setTextFormat(Qt::PlainText);
    m_creator->hide();
    auto* prompt = new QLabel(grouplinks::Tr("需要验证你的身份，请输入验证信息："), content);
    prompt->setObjectName(QStringLiteral("label_3"));
    column->addWidget(prompt);
    m_text = new QPlainTextEdit(content);
    m_text->setObjectName(QStringLiteral("plainTextEdit"));
    m_text->setMaximumHeight(120);
    m_text->setContextMenuPolicy(Qt::NoContextMenu);
    column->addWidget(m_text);
    outer->addWidget(content);

    m_send = new QPushButton(grouplinks::Tr("发送"));
    m_send->setObjectName(QStringLiteral("pushButtonOk"));
    auto* cancel = new QPushButton(grouplinks::Tr("取消"));
    cancel->setObjectName(QStringLiteral("pushButtonCancel"));
    // The buttons take no focus, so a click on them leaves the keyboard in the text field.
    for (QPushButton* button : {m_send, cancel})
        button->setFocusPolicy(Qt::NoFocus);
    Q3ButtonGroup* group = groupforms::BottomBar(mWorkWidget, outer, "dialogBottomButtonGroup",
                                                 {m_send, cancel}, 34, QMargins(11, 4, 11, 4));

    setWindowTitle(grouplinks::Tr("添加群"), QStringLiteral("../Resources/Skins_1/Icon/searchIcon.png"));
    setMinButtonHidden(true);
    setFixedSize(376, 350);
    setAttribute(Qt::WA_DeleteOnClose, true);
    connect(group, &Q3ButtonGroup::clicked, this, &ASkEnterFGeoupDlg::onDialogBottomButtonGroupClicked);
    connect(m_text, &QPlainTextEdit::textChanged, this, &ASkEnterFGeoupDlg::onApplyGrpPlainTextEditChange);
}

void ASkEnterFGeoupDlg::setGroupText(const QString& prompt, const QString& creator)
{
    m_info->setText(prompt);
    m_creator->setText(creator);
}

QString ASkEnterFGeoupDlg::verifyText() const
{
    return m_text->toPlainText();
}

void ASkEnterFGeoupDlg::onApplyGrpPlainTextEditChange()
{
    const QString text = m_text->toPlainText();
    // This return also ends the recursion: setPlainText below emits textChanged again, and the
    // nested call finds the shortened text within the limit.
    if (grouplinks::ByteLength(text) <= kVerifyBytes)
        return;
    // The caret is read before setPlainText, which puts the cursor back at the start. With the
    // caret at 30 and a cut text of 25 characters it lands at 25, the end; a caret at 10 stays at
    // 10. The lower of the two keeps the position inside the new text.
    const int caret = m_text->textCursor().position();
    const QString cut = grouplinks::CutToBytes(text, kVerifyBytes);
    m_text->setPlainText(cut);
    QTextCursor cursor = m_text->textCursor();
    cursor.setPosition(qMin(caret, cut.size()));
    m_text->setTextCursor(cursor);
}

void ASkEnterFGeoupDlg::onDialogBottomButtonGroupClicked(int id)
{
    if (id == 1) {
        close();
        return;
    }
    if (id != 0)
        return;
    GroupUiServices& services = GroupUiServices::Get();
    const QString text = verifyText();
    int result = 0;
    // Kind 0 sends an applicant record with the user's id and shown name. Kind 1 also needs the
    // relation id from the group's tree record. Another kind sends nothing and leaves the window
    // open.
    if (m_kind == 0) {
        CGroupMemberDetail applicant;
        applicant.m_strUserID = services.UserId();
        applicant.m_strNick = services.ShowName();
        result = services.ApplyGroup(m_groupId, applicant, text);
    } else if (m_kind == 1) {
        const QString account = services.UserId();
        QString nick = services.ShowName();
        // The account stands in for an empty shown name, so the join request still tells who asks.
        if (nick.isEmpty())
            nick = account;
        const CTreeGroupItem record = services.TreeGroup(m_groupId);
        result = services.JoinGroupTree(account, m_groupId, record.grouprelationid, nick, text);
    } else {
        return;
    }
    if (result == 1) {
        // The request window goes at once and the note does not wait: an answer that arrives while
        // the note is up shows after it, not before.
        QWidget* owner = parentWidget();
        // The note gets the parent as its owner, not this dialog: close() schedules this dialog's
        // deletion through WA_DeleteOnClose, and a note owned by it would go with it.
        close();
        services.NoteMessage(owner, grouplinks::Tr("添加群"), grouplinks::Tr("请求已发出，请等候验证"), 0);
    } else if (result == 7) {
        // Here the order is the reverse: the message has this dialog as its parent, so the dialog
        // is closed after it.
        services.ShowMessage(this, grouplinks::Tr("提示"), grouplinks::Tr("您已经在该群组中！"), 1);
        close();
    }
}

}  // namespace KOVXU
