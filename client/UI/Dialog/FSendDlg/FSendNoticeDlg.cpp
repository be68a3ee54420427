#include "client/UI/Dialog/FSendDlg/FSendNoticeDlg.h"

#include "client/core/KovPathFunctions.h"

#include <QtCore/QTextCodec>
#include <QtGui/QTextCursor>

namespace KOVXU {

namespace {

QTextCodec* NoticeCodec()
{
    static QTextCodec* codec = QTextCodec::codecForName("GBK");
    return codec;
}

}  // namespace

FSendNoticeDlg::FSendNoticeDlg(QWidget* parent) : BDialog(parent, true)
{
    setupUi(mWorkWidget);
    setWindowModality(Qt::WindowModal);
    resize(465, 370);
    setTitle(QCoreApplication::translate("FSendNoticeDlg", "发布群公告"));
    setTitleIcon(GetClientPath(5) + QStringLiteral("FGroup_DefaultHead_0.png"));
    setMinButtonHidden(true);
    labelWarring->hide();
    textEdit->setFocus();
    setTitleIconVisible(false);
    connect(dlgBottomButtonGroup, &Q3ButtonGroup::clicked, this,
            &FSendNoticeDlg::onDlgBottomButtonGroupClicked);
    connect(textEdit, &QPlainTextEdit::textChanged, this, &FSendNoticeDlg::slot_TextNumChanged);
}

void FSendNoticeDlg::setGroupType(short kind)
{
    const bool tree = kind == 1 || kind == 2;
    checkBoxSelect->setVisible(tree);
    labelWarring->setVisible(tree);
}

QString FSendNoticeDlg::noticeText() const
{
    return textEdit->toPlainText().trimmed();
}

QString FSendNoticeDlg::smsFlag(short kind) const
{
    return (kind == 1 || kind == 2) && checkBoxSelect->isChecked() ? QStringLiteral("1")
                                                                   : QStringLiteral("0");
}

void FSendNoticeDlg::onDlgBottomButtonGroupClicked(int id)
{
    if (id == 0)
        accept();
    else if (id == 1)
        reject();
}

void FSendNoticeDlg::slot_TextNumChanged()
{
    QTextCodec* codec = NoticeCodec();
    if (!codec)
        return;
    const QString text = textEdit->toPlainText();
    if (codec->fromUnicode(text).size() <= kMaxNoticeBytes)
        return;
    // Whole characters while they fit: a two-byte character that would end past the limit goes,
    // and the kept text is the typed one, not a re-decoding of its bytes.
    int bytes = 0;
    int keep = 0;
    while (keep < text.size()) {
        const int length = text.at(keep).isHighSurrogate() && keep + 1 < text.size() ? 2 : 1;
        const int size = codec->fromUnicode(text.mid(keep, length)).size();
        if (bytes + size > kMaxNoticeBytes)
            break;
        bytes += size;
        keep += length;
    }
    // The new text changes the editor once more; that check stays within the limit.
    textEdit->setPlainText(text.left(keep));
    textEdit->moveCursor(QTextCursor::Start);
}

}  // namespace KOVXU
