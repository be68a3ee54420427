#include "client/UI/Group/CreateFGroupDlg.h"

#include "client/UI/Base/Q3ButtonGroup.h"
#include "client/UI/Group/GroupForms.h"
#include "client/UI/Group/GroupLinks.h"
#include "client/UI/Group/GroupUiServices.h"
#include "client/UI/Widget/WLineEdit.h"

#include <QtCore/QRegularExpression>
#include <QtGui/QTextCursor>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QTextEdit>
#include <QtWidgets/QVBoxLayout>

namespace KOVXU {

namespace {

const char* const kCategories[] = {"购物",     "追星一族", "影视音乐", "游戏",     "安居置业", "车行天下",
                                   "旅游",     "生活休闲", "体育联盟", "商业金融", "动漫",     "考试/培训",
                                   "原创空间", "技术联盟", "读书会",   "老乡会",   "同城",     "校友录",
                                   "企业录",   "健康时尚", "其他"};

QHBoxLayout* Row(QVBoxLayout* column, const char* name, QWidget* label, QWidget* field)
{
    auto* row = new QHBoxLayout();
    row->setObjectName(QString::fromLatin1(name));
    row->setSpacing(6);
    row->addWidget(label);
    row->addWidget(field);
    column->addLayout(row);
    return row;
}

WLineEdit* Edit(QWidget* parent, const char* name, int bytes)
{
    auto* edit = new WLineEdit(parent);
    edit->setObjectName(QString::fromLatin1(name));
    edit->setMinimumHeight(24);
    edit->setContextMenuPolicy(Qt::NoContextMenu);
    edit->setMaxLength(bytes);
    return edit;
}

}  // namespace

CreateFGroupDlg::CreateFGroupDlg(QWidget* parent) : BDialog(parent, true)
{
    QVBoxLayout* outer = groupforms::WorkColumn(this, "verticalLayout");
    auto* content = new QWidget(mWorkWidget);
    content->setObjectName(QStringLiteral("widget"));
    content->setFixedWidth(330);
    auto* column = new QVBoxLayout(content);
    column->setObjectName(QStringLiteral("verticalLayout_3"));
    column->setSpacing(10);
    column->setContentsMargins(20, 15, 20, 15);

    auto* nameLabel = new QLabel(grouplinks::Tr("群名称 <font color=#B12C2C>*</font>"), content);
    nameLabel->setObjectName(QStringLiteral("label"));
    m_name = Edit(content, "FGroupLineEdit", 20);
    m_name->setPlaceholderText(grouplinks::Tr("群名称最多10个字"));
    Row(column, "horizontalLayout", nameLabel, m_name);

    auto* categoryLabel = new QLabel(grouplinks::Tr("群分类 <font color=#B12C2C>*</font>"), content);
    categoryLabel->setObjectName(QStringLiteral("label_2"));
    m_category = new QComboBox(content);
    m_category->setObjectName(QStringLiteral("byTypeComboBox"));
    m_category->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    m_category->setMinimumSize(237, 24);
    m_category->setMaximumWidth(237);
    groupforms::CategoryDropDown(m_category);
    for (const char* category : kCategories)
        m_category->addItem(grouplinks::Tr(category));
    m_category->setCurrentIndex(0);
    Row(column, "horizontalLayout_2", categoryLabel, m_category);

    auto* labelLabel = new QLabel(grouplinks::Tr("群标签  "), content);
    labelLabel->setObjectName(QStringLiteral("label_4"));
    m_label = Edit(content, "FGroupLabelLineEdit", 120);
    Row(column, "horizontalLayout_7", labelLabel, m_label);

    auto* introColumn = new QWidget(content);
    auto* introLabels = new QVBoxLayout(introColumn);
    introLabels->setObjectName(QStringLiteral("verticalLayout_2"));
    introLabels->setContentsMargins(0, 0, 0, 0);
    auto* introLabel = new QLabel(grouplinks::Tr("群简介  "), introColumn);
    introLabel->setObjectName(QStringLiteral("label_3"));
    introLabels->addWidget(introLabel);
    introLabels->addStretch();
    m_intro = new QTextEdit(content);
    m_intro->setObjectName(QStringLiteral("textEdit"));
    Row(column, "horizontalLayout_6", introColumn, m_intro);
    column->addStretch();
    outer->addWidget(content);

    m_ok = new QPushButton(grouplinks::Tr("创建"));
    m_ok->setObjectName(QStringLiteral("pushButtonOk"));
    m_cancel = new QPushButton(grouplinks::Tr("取消"));
    m_cancel->setObjectName(QStringLiteral("pushButtonCancel"));
    Q3ButtonGroup* group = groupforms::BottomBar(mWorkWidget, outer, "dialogBottomButtonGroup",
                                                 {m_ok, m_cancel}, 34, QMargins(-1, 4, -1, 4));

    setTitle(grouplinks::Tr("创建群组"));
    setMinButtonHidden(false);
    resize(311, 260);
    connect(group, &Q3ButtonGroup::clicked, this, &CreateFGroupDlg::onDialogBottomButtonGroupClicked);
    connect(m_intro, &QTextEdit::textChanged, this, &CreateFGroupDlg::onPlainTextEditChange);
}

QString CreateFGroupDlg::groupName() const
{
    return m_name->realText();
}

int CreateFGroupDlg::groupSortIndex() const
{
    return qMax(0, m_category->currentIndex());
}

QString CreateFGroupDlg::groupIntro() const
{
    return m_intro->toPlainText();
}

void CreateFGroupDlg::getCreateInfo(QString* name, QString* intro, bool* accepted)
{
    CreateFGroupDlg dlg;
    const bool ok = GroupUiServices::Get().Exec(&dlg) == QDialog::Accepted;
    *name = ok ? dlg.groupName().trimmed() : QString();
    *intro = ok ? dlg.groupIntro() : QString();
    if (accepted)
        *accepted = ok;
}

void CreateFGroupDlg::onDialogBottomButtonGroupClicked(int buttonID)
{
    if (buttonID == 1) {
        reject();
        return;
    }
    if (buttonID != 0)
        return;
    const QStringList texts{groupName(), m_label->realText(), groupIntro(),
                            QString::number(groupSortIndex())};
    // A name that is empty once trimmed (ASCII or full-width blanks) would make an unnamed group.
    if (texts.at(0).trimmed().isEmpty()) {
        GroupUiServices::Get().ShowMessage(this, grouplinks::Tr("提示"),
                                           grouplinks::Tr("群名称不可以为空，请重新输入！"), 2);
        return;
    }
    emit signalGetUiDataToCreateFGroup(texts);
    accept();
}

void CreateFGroupDlg::onPlainTextEditChange()
{
    const QString text = m_intro->toPlainText();
    if (grouplinks::ByteLength(text) <= kIntroBytes)
        return;
    const int caret = m_intro->textCursor().position();
    const QString cut = grouplinks::CutToBytes(text, kIntroBytes);
    m_intro->setPlainText(cut);
    QTextCursor cursor = m_intro->textCursor();
    cursor.setPosition(qMin(caret, cut.size()));
    m_intro->setTextCursor(cursor);
}

CreateFGrpNoticeDlg::CreateFGrpNoticeDlg(QWidget* parent) : BDialog(parent, true)
{
    QVBoxLayout* outer = groupforms::WorkColumn(this, "verticalLayout");
    auto* content = new QWidget(mWorkWidget);
    content->setObjectName(QStringLiteral("widget"));
    content->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    auto* column = new QVBoxLayout(content);
    column->setObjectName(QStringLiteral("verticalLayout_2"));
    column->setSpacing(6);
    column->setContentsMargins(30, 20, 40, 25);
    auto* row = new QHBoxLayout();
    row->setObjectName(QStringLiteral("horizontalLayout"));
    row->setSpacing(25);
    m_picture = new QLabel(content);
    m_picture->setObjectName(QStringLiteral("labelPic"));
    m_picture->setMinimumSize(48, 48);
    m_picture->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    m_text = new QLabel(content);
    m_text->setObjectName(QStringLiteral("label"));
    m_text->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    QFont font = m_text->font();
    font.setPointSize(9);
    m_text->setFont(font);
    m_text->setWordWrap(true);
    m_text->setOpenExternalLinks(false);
    m_text->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::LinksAccessibleByMouse |
                                    Qt::LinksAccessibleByKeyboard);
    row->addWidget(m_picture);
    row->addWidget(m_text);
    row->setAlignment(m_text, Qt::AlignTop);
    column->addLayout(row);
    outer->addWidget(content);

    auto* ok = new QPushButton(grouplinks::Tr("添加成员"));
    ok->setObjectName(QStringLiteral("pushButtonOk"));
    auto* cancel = new QPushButton(grouplinks::Tr("完成"));
    cancel->setObjectName(QStringLiteral("pushButtonCancel"));
    Q3ButtonGroup* group = groupforms::BottomBar(mWorkWidget, outer, "dlgBottomButtonGroup", {ok, cancel}, 0,
                                                 QMargins(-1, 4, -1, 4));

    setMinButtonHidden(true);
    setWindowTitle(grouplinks::Tr("创建群"), QStringLiteral("../Resources/Skins_1/Icon/Main_FGroup.png"));
    setWindowModality(Qt::WindowModal);
    resize(310, 165);
    connect(group, &Q3ButtonGroup::clicked, this, &CreateFGrpNoticeDlg::onClickedDlgBottomButtonGroup);
    connect(m_text, &QLabel::linkActivated, this, &CreateFGrpNoticeDlg::onLinkLabelClicked);
}

void CreateFGrpNoticeDlg::setSuccess(bool success)
{
    const QPixmap icon(success ? QStringLiteral("../Resources/Skins_1/Icon/icon_Success.png")
                               : QStringLiteral("../Resources/Skins_1/Icon/icon_Failure.png"));
    m_picture->setPixmap(icon.isNull() ? icon
                                       : icon.scaled(48, 48, Qt::KeepAspectRatio, Qt::SmoothTransformation));
}

void CreateFGrpNoticeDlg::setNoticeText(const QString& text)
{
    m_text->setText(text);
}

QString CreateFGrpNoticeDlg::SuccessText(const QString& groupId, const QString& name)
{
    return grouplinks::Tr("您已成功创建群") + grouplinks::GroupLink(groupId, name) +
           grouplinks::Tr("。是否现在添加成员？");
}

void CreateFGrpNoticeDlg::onClickedDlgBottomButtonGroup(int buttonID)
{
    if (buttonID == 0)
        accept();
    else if (buttonID == 1)
        reject();
}

void CreateFGrpNoticeDlg::onLinkLabelClicked(const QString& link)
{
    QString kind;
    QString id;
    if (grouplinks::ParseLink(link, &kind, &id) && kind == QLatin1String("GID"))
        emit lookupGrpDetails(id);
}

}  // namespace KOVXU
