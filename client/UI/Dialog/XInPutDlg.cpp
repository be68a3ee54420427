#include "client/UI/Dialog/XInPutDlg.h"

#include <QtGui/QCursor>
#include <QtWidgets/QApplication>

namespace KOVXU {

namespace {

XInPutDlg::SectionNameSource& SectionNames()
{
    static XInPutDlg::SectionNameSource source;
    return source;
}

// Names no section may take: the list of confirmations still waited for and the black list.
const char* const kWaitingSection = "等待对方确认";
const char* const kBlackList = "黑名单";

}  // namespace

void XInPutDlg::setSectionNameSource(SectionNameSource source)
{
    SectionNames() = std::move(source);
}

XInPutDlg::XInPutDlg(QWidget* parent)
    : BDialog(parent, true), m_checkSectionName(false), m_duplicate(false), m_inputType(kFreeText)
{
    setupUi(mWorkWidget);
    setWindowModality(Qt::WindowModal);
    resize(250, 160);
    setMinButtonHidden(true);
    labelWarring->hide();
    lineEdit->setFocus();
    setTitleIconVisible(false);
    connect(dlgBottomButtonGroup, &Q3ButtonGroup::clicked, this, &XInPutDlg::onDlgBottomButtonGroupClicked);
    connect(lineEdit, &QLineEdit::textChanged, this, &XInPutDlg::slot_textChanged);
}

void XInPutDlg::setInputType(const QString& text, int type, const QString& identity)
{
    m_identity = identity;
    resize(275, 202);
    // The section-name check is still off here, so the first text is never tested.
    lineEdit->setText(text, false);
    m_inputType = type;
    m_sectionNames.clear();

    struct TypeRow
    {
        const char* title;
        const char* caption;
        int limit;
        bool sectionName;
        bool warningLine;
    };
    static const TypeRow rows[] = {
        {"新建分组", "分组名：", 20, true, true},        {"修改分组", "分组名：", 20, true, true},
        {"修改备注名", "备注名:", 20, false, false},     {"添加描述", "描述内容：", 16, false, false},
        {"修改聊吧名称", "聊吧名称：", 20, false, true},
    };
    if (type < kNewSection || type > kRenameChatBar)
        return;
    const TypeRow& row = rows[type - 1];
    lineEdit->setMaxLength(row.limit);
    m_checkSectionName = row.sectionName;
    if (row.warningLine) {
        labelWarring->clear();
        labelWarring->show();
    }
    if (type == kRenameSection)
        m_oldName = text;
    setTitle(QString::fromUtf8(row.title));
    labelN->setText(QString::fromUtf8(row.caption));
    if (row.sectionName && SectionNames())
        m_sectionNames = SectionNames()();
    if (type <= kRemarkName)
        resize(330, 175);
}

QString XInPutDlg::inputText() const
{
    return lineEdit->realText().trimmed();
}

QString XInPutDlg::rawInputText() const
{
    return lineEdit->realText();
}

void XInPutDlg::setInputText(const QString& text)
{
    lineEdit->setText(text, false);
    lineEdit->setFocus();
    lineEdit->selectAll();
}

void XInPutDlg::setPromptText(const QString& text)
{
    label_top->setText(text);
}

void XInPutDlg::showWarning(const QString& message)
{
    labelWarring->setText(
        QStringLiteral("<img src=\"../Resources/Skins_1/Icon/XWarning1.png\" /><a style=\"color:Gray;\">") +
        message + QStringLiteral("</a>"));
}

void XInPutDlg::slot_textChanged(const QString& text)
{
    if (!m_checkSectionName)
        return;
    const QString t = text.trimmed();
    const QString exists = QString::fromUtf8("“%1”分组已存在！");
    if (m_sectionNames.contains(t) && t != m_oldName) {
        showWarning(exists.arg(t.toHtmlEscaped()));
        m_duplicate = true;
    } else if (t == QString::fromUtf8(kBlackList)) {
        showWarning(exists.arg(QString::fromUtf8(kBlackList)));
        m_duplicate = true;
    } else if (t.isEmpty()) {
        showWarning(QString::fromUtf8("分组名不能为空！"));
        m_duplicate = false;
    } else {
        labelWarring->clear();
        m_duplicate = false;
    }
}

void XInPutDlg::onDlgBottomButtonGroupClicked(int id)
{
    if (id == 1) {
        reject();
        return;
    }
    if (id != 0)
        return;
    if (m_checkSectionName) {
        const QString t = lineEdit->realText().trimmed();
        if (t.isEmpty()) {
            showWarning(QString::fromUtf8("分组名不能为空！"));
            lineEdit->clear();
            lineEdit->setFocus();
            return;
        }
        if (t == QString::fromUtf8(kWaitingSection)) {
            showWarning(QString::fromUtf8("分组名不能为\"等待对方确认\"!"));
            lineEdit->setFocus();
            return;
        }
        if (t == QString::fromUtf8(kBlackList)) {
            showWarning(QString::fromUtf8("分组名不能为\"%1\"!").arg(QString::fromUtf8(kBlackList)));
            lineEdit->setFocus();
            return;
        }
    } else if (m_inputType == kRenameChatBar && lineEdit->realText().trimmed().isEmpty()) {
        // A name of blanks alone would rename the chat bar to an empty name, so it is refused as
        // an empty field is.
        showWarning(QString::fromUtf8("聊吧名称不能为空！"));
        lineEdit->clear();
        lineEdit->setFocus();
        return;
    }
    if (!m_duplicate)
        accept();
}

void XInPutDlg::forceClose(QString identity)
{
    if (!identity.isEmpty() && identity == m_identity)
        close();
}

QString XInPutDlg::getInputText(QWidget* parent, const QString& title, const QString& prompt,
                                const QString& initialText, bool* ok)
{
    XInPutDlg dialog(parent);
    dialog.setPromptText(prompt);
    dialog.setInputText(initialText);
    dialog.setTitle(title);
    if (QWidget* window = QApplication::topLevelAt(QCursor::pos())) {
        dialog.move(window->pos().x() + window->width() / 2 - dialog.width() / 2,
                    window->pos().y() + window->height() / 2 - dialog.height() / 2);
    }
    const int result = dialog.exec();
    if (ok)
        *ok = result != 0;
    return result != 0 ? dialog.inputText() : QString();
}

}  // namespace KOVXU
