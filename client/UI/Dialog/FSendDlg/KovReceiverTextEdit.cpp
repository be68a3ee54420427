#include "client/UI/Dialog/FSendDlg/KovReceiverTextEdit.h"

#include "client/UI/Dialog/FSendDlg/SendDialogServices.h"

#include <QtCore/QMimeData>
#include <QtCore/QRegExp>
#include <QtGui/QClipboard>
#include <QtGui/QKeyEvent>
#include <QtGui/QMouseEvent>
#include <QtGui/QTextCursor>
#include <QtWidgets/QAction>
#include <QtWidgets/QApplication>
#include <QtWidgets/QMenu>

namespace eLum {

namespace {

const QChar kSeparator = QLatin1Char(';');

QString TrEditor(const char* text)
{
    return QCoreApplication::translate("KovReceiverTextEdit", text);
}

// The HTML of one token, `over` when it is a valid recipient past the send limit (red).
QString TokenHtml(const ReceiverToken& token, bool over)
{
    const QString text = token.text.toHtmlEscaped();
    switch (token.state) {
        case KovReceiverTextEdit::TokenFree:
            return over ? QStringLiteral("<u style='background-color:#FF0000;'>%1</u>&thinsp;;&ensp;")
                              .arg(text)
                        : QStringLiteral("<u>%1</u>&thinsp;;&ensp;").arg(text);
        case KovReceiverTextEdit::TokenCharged:
            return QStringLiteral("<u style='background-color:#%1;'>%2</u>&thinsp;;&ensp;")
                .arg(over ? QStringLiteral("FF0000") : QStringLiteral("FCDD88"), text);
        default:
            return QStringLiteral("<span style='background-color:#%1;'>%2</span>&thinsp;;&ensp;")
                .arg(over ? QStringLiteral("FF0000") : QStringLiteral("F0F0F0"), text);
    }
}

// Pieces of a text split at the separators (and the given other separators), trimmed, empty
// ones dropped.
QStringList Pieces(QString text, const QStringList& others)
{
    for (const QString& other : others)
        text.replace(other, QString(kSeparator));
    QStringList pieces;
    for (const QString& part : text.trimmed().split(kSeparator, Qt::KeepEmptyParts)) {
        const QString piece = part.trimmed();
        if (!piece.isEmpty())
            pieces << piece;
    }
    return pieces;
}

}  // namespace

KovReceiverTextEdit::KovReceiverTextEdit(QWidget* parent) : QTextEdit(parent)
{
    m_strTemplate = QStringLiteral(
        "<!DOCTYPE HTML PUBLIC \"-//W3C//DTD HTML 4.0//EN\" \"http://www.w3.org/TR/REC-html40/strict.dtd\">"
        "<html><head><meta name='qrichtext' content='1' /></head><body>@Containt_Replace@</body></html>");
    m_menu = new QMenu();
    m_actCut = m_menu->addAction(TrEditor("剪切"));
    m_actCopy = m_menu->addAction(TrEditor("复制"));
    m_actPaste = m_menu->addAction(TrEditor("粘贴"));
    m_actClear = m_menu->addAction(TrEditor("清空"));
    m_actCopy->setEnabled(false);
    m_actCut->setEnabled(false);
    m_actPaste->setEnabled(false);
    m_actClear->setEnabled(true);
    connect(m_menu, &QMenu::triggered, this, &KovReceiverTextEdit::onInputMenu);
    connect(this, &QTextEdit::copyAvailable, m_actCopy, &QAction::setEnabled);
    connect(this, &QTextEdit::copyAvailable, m_actCut, &QAction::setEnabled);
    setAttribute(Qt::WA_InputMethodEnabled, false);
    setAcceptDrops(false);
}

KovReceiverTextEdit::~KovReceiverTextEdit()
{
    delete m_menu;
}

bool KovReceiverTextEdit::IsMobileNumber(const QString& text)
{
    static const QRegExp pattern(QStringLiteral("^(\\+?(86)?)?(13[0-9]|15[0-9]|18[0-9])\\d{8}$"),
                                 Qt::CaseSensitive, QRegExp::RegExp);
    return text.contains(pattern);
}

int KovReceiverTextEdit::parseText()
{
    KOVXU::SendDialogServices& services = KOVXU::SendDialogServices::Get();
    m_tokens.clear();
    for (const QString& part : Pieces(toPlainText(), {QStringLiteral(",")})) {
        ReceiverToken token;
        token.text = part;
        token.id = services.FriendBoundToNumber(part);
        const auto named = m_nameMap.constFind(part);
        if (named != m_nameMap.constEnd()) {
            token.id = named.value();
            token.state = services.IsFreeSM(token.id) ? TokenFree : TokenCharged;
        } else {
            const bool free = services.IsFreeSM(part);
            const bool matches = IsMobileNumber(part);
            token.state = !matches ? TokenInvalid : free ? TokenFree : TokenCharged;
        }
        m_tokens.append(token);
    }
    return m_tokens.size();
}

ReceiverToken KovReceiverTextEdit::makeToken(const QString& display, const QString& id, bool check)
{
    KOVXU::SendDialogServices& services = KOVXU::SendDialogServices::Get();
    ReceiverToken token;
    token.text = display;
    token.id = id;
    const auto named = m_nameMap.constFind(display);
    if (named != m_nameMap.constEnd()) {
        token.id = named.value();
        token.state = services.IsFreeSM(token.id) ? TokenFree : TokenCharged;
    } else if (services.IsFreeSM(id)) {
        token.state = TokenFree;
    } else {
        token.state = check && !IsMobileNumber(display) ? TokenInvalid : TokenCharged;
    }
    return token;
}

bool KovReceiverTextEdit::addReceiver(const QString& name, const QString& id, bool check)
{
    parseText();
    const QString display = QStringLiteral("%1(%2)").arg(name, id);
    m_tokens.append(makeToken(display, id, check));
    if (!id.isEmpty())
        m_nameMap.insert(display, id);
    renderTokens();
    return true;
}

void KovReceiverTextEdit::renderTokens()
{
    // Red marks the valid recipients from the 51st on, the ones a send leaves out, counted as the
    // tip counts them: the charged ones of the first 50 stay orange, and an invalid entry grey.
    QString html;
    int valid = 0;
    for (const ReceiverToken& token : m_tokens) {
        if (token.state != TokenInvalid)
            ++valid;
        html += TokenHtml(token, token.state != TokenInvalid && valid > kSendLimit);
    }
    QString page = m_strTemplate;
    page.replace(QLatin1String("@Containt_Replace@"), html);
    setHtml(page);
    moveCursor(QTextCursor::End);
    updateCounts();
}

void KovReceiverTextEdit::updateCounts()
{
    parseText();
    int valid = 0;
    int charged = 0;
    for (const ReceiverToken& token : m_tokens) {
        ++valid;
        if (token.state == TokenCharged && valid <= kSendLimit)
            ++charged;
        if (token.state == TokenInvalid)
            --valid;
    }
    emit signalChargeNumberChanged(charged, valid);
}

void KovReceiverTextEdit::recountTyped()
{
    // The dialog's tip counts what is typed at once; the tokens stay as they were rendered, so
    // that the next separator still sees a new entry and renders it.
    const QList<ReceiverToken> rendered = m_tokens;
    updateCounts();
    m_tokens = rendered;
}

void KovReceiverTextEdit::syncTokens()
{
    const int before = m_tokens.size();
    if (parseText() != before)
        renderTokens();
}

QStringList KovReceiverTextEdit::getReceiverList()
{
    syncTokens();
    QStringList receivers;
    for (const ReceiverToken& token : m_tokens)
        receivers << (token.id.isEmpty() ? token.text : token.id);
    return receivers;
}

QStringList KovReceiverTextEdit::getErrorReceiverList()
{
    syncTokens();
    QStringList texts;
    for (const ReceiverToken& token : m_tokens) {
        if (token.state == TokenInvalid)
            texts << token.text;
    }
    return texts;
}

void KovReceiverTextEdit::onClearErrorReceiver()
{
    for (int i = m_tokens.size() - 1; i >= 0; --i) {
        if (m_tokens.at(i).state == TokenInvalid)
            m_tokens.removeAt(i);
    }
    renderTokens();
}

void KovReceiverTextEdit::ClearData()
{
    clear();
    updateCounts();
}

void KovReceiverTextEdit::onInputMenu(QAction* action)
{
    if (action == m_actCopy)
        CopyToClipBoard();
    else if (action == m_actPaste)
        PasteFromClipBoard();
    else if (action == m_actCut)
        CutToClipBoard();
    else if (action == m_actClear)
        ClearData();
}

void KovReceiverTextEdit::CopyToClipBoard()
{
    QClipboard* clipboard = QApplication::clipboard();
    if (!clipboard)
        return;
    QString selected = textCursor().selectedText().trimmed();
    selected.replace(QLatin1Char(','), kSeparator);
    QString text;
    for (const QString& piece : selected.split(kSeparator, Qt::KeepEmptyParts))
        text += piece.trimmed() + kSeparator;
    auto* data = new QMimeData;
    data->setText(text);
    clipboard->setMimeData(data, QClipboard::Clipboard);
}

void KovReceiverTextEdit::CutToClipBoard()
{
    if (QApplication::clipboard()) {
        CopyToClipBoard();
        textCursor().removeSelectedText();
    }
    updateCounts();
}

void KovReceiverTextEdit::PasteFromClipBoard()
{
    const QMimeData* data = QApplication::clipboard() ? QApplication::clipboard()->mimeData() : nullptr;
    if (!m_bRNSection || !data || !data->hasText())
        return;
    parseText();
    KOVXU::SendDialogServices& services = KOVXU::SendDialogServices::Get();
    const QStringList others{QStringLiteral(","), QStringLiteral("\n\r"), QStringLiteral("\n"),
                             QStringLiteral("\r"), QStringLiteral("\t")};
    for (const QString& piece : Pieces(data->text(), others)) {
        const QString id = services.FriendBoundToNumber(piece);
        m_tokens.append(makeToken(piece, id, true));
        if (!id.isEmpty())
            m_nameMap.insert(piece, id);
    }
    renderTokens();
}

int KovReceiverTextEdit::tokenState(const QString& text) const
{
    for (const ReceiverToken& token : m_tokens) {
        if (token.text == text)
            return token.state;
    }
    return TokenInvalid;
}

void KovReceiverTextEdit::tokenAt(int position, QString* text, int* end) const
{
    const QString plain = toPlainText();
    const int start = position > 0 ? plain.lastIndexOf(kSeparator, position - 1) + 1 : 0;
    const int separator = plain.indexOf(kSeparator, position);
    const int stop = separator < 0 ? plain.size() : separator;
    const QString raw = plain.mid(start, stop - start);
    *text = raw.trimmed();
    // Where the token's text ends: before the trailing blanks.
    int last = stop;
    while (last > start && plain.at(last - 1).isSpace())
        --last;
    *end = last;
}

void KovReceiverTextEdit::moveCursorTo(int position, bool extend)
{
    QTextCursor cursor = textCursor();
    cursor.setPosition(position, extend ? QTextCursor::KeepAnchor : QTextCursor::MoveAnchor);
    setTextCursor(cursor);
}

bool KovReceiverTextEdit::selectTokenLeft(bool extend)
{
    const QString plain = toPlainText();
    const int position = textCursor().position();
    // The token ends before the blanks and the one separator left of the cursor.
    int end = position;
    while (end > 0 && plain.at(end - 1).isSpace())
        --end;
    if (end > 0 && plain.at(end - 1) == kSeparator) {
        --end;
        while (end > 0 && plain.at(end - 1).isSpace())
            --end;
    }
    if (end == 0) {
        if (position == 0)
            return false;
        moveCursorTo(0, extend);
        return true;
    }
    const int start = plain.lastIndexOf(kSeparator, end - 1) + 1;
    if (tokenState(plain.mid(start, end - start).trimmed()) == TokenInvalid)
        return false;
    moveCursorTo(start, extend);
    return true;
}

bool KovReceiverTextEdit::selectTokenRight(bool extend)
{
    const QString plain = toPlainText();
    const int position = textCursor().position();
    if (position >= plain.size())
        return false;
    int start = position;
    while (start < plain.size() && plain.at(start).isSpace())
        ++start;
    if (start < plain.size() && plain.at(start) == kSeparator)
        ++start;
    const int separator = plain.indexOf(kSeparator, start);
    const int stop = separator < 0 ? plain.size() : separator;
    const QString text = plain.mid(start, stop - start).trimmed();
    if (!text.isEmpty() && tokenState(text) == TokenInvalid)
        return false;
    moveCursorTo(stop, extend);
    return true;
}

bool KovReceiverTextEdit::removeTokenLeft()
{
    QTextCursor before = textCursor();
    before.clearSelection();
    setTextCursor(before);
    if (!selectTokenLeft(true))
        return false;
    QTextCursor cursor = textCursor();
    if (!cursor.hasSelection())
        return false;
    cursor.removeSelectedText();
    setTextCursor(cursor);
    return true;
}

void KovReceiverTextEdit::snapToToken(bool extend)
{
    const QTextCursor remembered = textCursor();
    const QString plain = toPlainText();
    const int position = remembered.position();
    const int start = position > 0 ? plain.lastIndexOf(kSeparator, position - 1) + 1 : 0;
    moveCursorTo(start, false);
    if (!selectTokenRight(extend))
        setTextCursor(remembered);
}

void KovReceiverTextEdit::clearSelection()
{
    QTextCursor cursor = textCursor();
    cursor.clearSelection();
    setTextCursor(cursor);
}

void KovReceiverTextEdit::keyPressEvent(QKeyEvent* event)
{
    const bool modifier = event->modifiers() != Qt::NoModifier;
    switch (event->key()) {
        case Qt::Key_Backspace:
        case Qt::Key_Delete:
            // A whole valid token goes at once; inside an invalid entry characters go one by one.
            if (removeTokenLeft()) {
                updateCounts();
                renderTokens();
                event->accept();
                return;
            }
            QTextEdit::keyPressEvent(event);
            recountTyped();
            return;
        case Qt::Key_Return:
        case Qt::Key_Enter:
            syncTokens();
            return;
        case Qt::Key_Left:
            if (!selectTokenLeft(modifier))
                QTextEdit::keyPressEvent(event);
            return;
        case Qt::Key_Right:
            if (!selectTokenRight(modifier))
                QTextEdit::keyPressEvent(event);
            return;
        case Qt::Key_Up:
        case Qt::Key_Down:
        case Qt::Key_Home:
        case Qt::Key_End:
        case Qt::Key_Control:
            QTextEdit::keyPressEvent(event);
            return;
        case Qt::Key_Comma:
        case Qt::Key_Semicolon:
            if (m_bRNSection)
                QTextEdit::keyPressEvent(event);
            return;
        case Qt::Key_C:
        case Qt::Key_V:
        case Qt::Key_X:
            if (modifier) {
                if (event->key() == Qt::Key_C)
                    CopyToClipBoard();
                else if (event->key() == Qt::Key_V)
                    PasteFromClipBoard();
                else
                    CutToClipBoard();
            }
            return;
        default:
            if (event->key() >= Qt::Key_0 && event->key() <= Qt::Key_9 && m_bRNSection) {
                QTextEdit::keyPressEvent(event);
                recountTyped();
            }
            return;
    }
}

void KovReceiverTextEdit::keyReleaseEvent(QKeyEvent* event)
{
    switch (event->key()) {
        case Qt::Key_Up:
        case Qt::Key_Down:
            snapToToken(event->modifiers() != Qt::NoModifier);
            return;
        case Qt::Key_Comma:
        case Qt::Key_Semicolon:
            syncTokens();
            break;
        default:
            break;
    }
    QTextEdit::keyReleaseEvent(event);
}

void KovReceiverTextEdit::mousePressEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton) {
        clearSelection();
    } else if (event->button() == Qt::RightButton) {
        const QMimeData* data = QApplication::clipboard() ? QApplication::clipboard()->mimeData() : nullptr;
        m_actPaste->setEnabled((canPaste() || (data && data->hasText())) && m_bRNSection);
        const bool selection = textCursor().hasSelection();
        m_actCut->setEnabled(selection);
        m_actCopy->setEnabled(selection);
        m_actClear->setEnabled(!toPlainText().isEmpty());
        m_menu->popup(event->globalPos());
    }
    QTextEdit::mousePressEvent(event);
}

void KovReceiverTextEdit::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton) {
        const QTextCursor cursor = textCursor();
        QString t1;
        QString t2;
        int e1 = 0;
        int e2 = 0;
        tokenAt(cursor.position(), &t1, &e1);
        tokenAt(cursor.anchor(), &t2, &e2);
        if (t1 == t2 && e1 - e2 < 11) {
            snapToToken(true);
        } else {
            const bool valid1 = tokenState(t1) != TokenInvalid;
            const bool valid2 = tokenState(t2) != TokenInvalid;
            int start = 0;
            int end = 0;
            if (e2 > e1) {
                start = valid1 ? e1 - t1.size() : cursor.position();
                end = valid2 ? e2 : cursor.anchor();
            } else {
                start = valid2 ? e2 - t2.size() : cursor.anchor();
                end = valid1 ? e1 : cursor.position();
            }
            QTextCursor widened = textCursor();
            widened.setPosition(start);
            widened.setPosition(end, QTextCursor::KeepAnchor);
            setTextCursor(widened);
        }
    }
    QTextEdit::mouseReleaseEvent(event);
}

void KovReceiverTextEdit::mouseDoubleClickEvent(QMouseEvent* event)
{
    event->ignore();
}

void KovReceiverTextEdit::mouseMoveEvent(QMouseEvent* event)
{
    QTextEdit::mouseMoveEvent(event);
}

}  // namespace eLum
