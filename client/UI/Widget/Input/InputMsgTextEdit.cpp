/*
 * Keeps the message as a rich-text document in which emotions are images named by their file and
 * one further image is the message picture. Text comes in through insertMsgText, setMsgText or a
 * paste, and goes out through getMsgText and getSendContent, which give emotions back as codes.
 * Pasted pictures, whether files, clipboard pixels or downloads, all end in insertPicture, which
 * either inserts at the start or hands over to replacePicture. The picture members are kept beside
 * the document, so an edit that changes one side has to bring the other in step.
 */
#include "client/UI/Widget/Input/InputMsgTextEdit.h"

#include "client/UI/Base/MsgListWidget/MsgTextHelpers.h"
#include "client/UI/Base/XMessageBox.h"
#include "client/UI/Widget/Input/EditMenu.h"
#include "client/UI/Widget/Input/InputHtml.h"
#include "client/core/KovPathFunctions.h"
#include "client/core/KovPictureFunctions.h"

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtCore/QMimeData>
#include <QtCore/QRegularExpression>
#include <QtCore/QUrl>
#include <QtCore/QUuid>
#include <QtGui/QClipboard>
#include <QtGui/QImageReader>
#include <QtGui/QKeyEvent>
#include <QtGui/QMouseEvent>
#include <QtGui/QTextBlock>
#include <QtGui/QTextDocumentFragment>
#include <QtNetwork/QNetworkAccessManager>
#include <QtNetwork/QNetworkReply>
#include <QtNetwork/QNetworkRequest>
#include <QtWidgets/QApplication>
#include <QtWidgets/QMenu>
#include <QtWidgets/QScrollBar>

namespace KOVXU {

namespace {

const QString kTitle = QStringLiteral("提示");
const QString kBadPicture = QStringLiteral("图片已经被删除或者图片路径非法！");
const QString kBadFormat =
    QStringLiteral("图片真实格式与图片文件名称不符，\n且Mirel暂不支持该种格式图片，请选择其他图片！");
const QString kOverwrite = QStringLiteral("已存在图片，确定覆盖吗？");
// An image whose name contains this counts as an emotion; refreshPictureState takes the first
// image without it for the message picture.
const QString kEmotionMark = QStringLiteral("Emotion/exp");
// Applies to the menu paste and to insertFromMimeData alike.
constexpr int kPasteLimit = 700;
constexpr int kInsertLimit = 1400;
// A pasted web picture larger than this is not fetched to the end (and not inserted).
constexpr qint64 kDownloadLimit = 10 * 1024 * 1024;

// Only makes up a name and creates nothing. The fresh UUID keeps two pastes from sharing a file.
QString TempPicturePath()
{
    return QFileInfo(QDir::tempPath() + QLatin1Char('/') + QUuid::createUuid().toString() +
                     QStringLiteral(".jpg"))
        .absoluteFilePath();
}

// Goes through a parsed fragment, so tags vanish and entities are decoded: "a&lt;b<br>c" gives
// "a<b", a line feed and "c".
QString PlainTextOfHtml(const QString& html)
{
    return QTextDocumentFragment::fromHtml(html).toPlainText();
}

}  // namespace

// Each side is capped on its own, so the ratio is not kept: 300 x 60 gives 150 x 60, and 100 x 200
// gives 100 x 90.
QSize InputPictureDisplaySize(int width, int height)
{
    return QSize(qMin(width, 150), qMin(height, 90));
}

InputMsgTextEdit::InputMsgTextEdit(QWidget* /*parent*/) : QTextEdit(nullptr)
{
    // The editor's own menu replaces the standard one (it opens on the right-button press).
    setContextMenuPolicy(Qt::NoContextMenu);
    const EditMenu menu =
        CreateEditMenu(this, {EditMenu::Cut, EditMenu::Copy, EditMenu::Paste, EditMenu::Clear});
    m_pInputMenu = menu.menu;
    m_pCopyAction = menu.copy;
    m_pPasteAction = menu.paste;
    m_pCutAction = menu.cut;
    m_pClearAction = menu.clear;
    // One connection serves all four entries; onInputMenu tells them apart by comparing the action
    // pointers stored above.
    connect(m_pInputMenu, &QMenu::triggered, this, &InputMsgTextEdit::onInputMenu);
    setFocus();
}

InputMsgTextEdit::~InputMsgTextEdit() = default;

void InputMsgTextEdit::insertMsgText(const QString& text)
{
    // The cut comes before the codes are expanded, so it cannot fall inside a picture tag made
    // from a code.
    QString html = ReplaceEmotionCodes(text.left(kInsertLimit), false);
    // HTML treats a bare line feed as white space, so line breaks would be lost without the tag.
    html.replace(QLatin1Char('\n'), QStringLiteral("<br>"));
    insertHtml(html);
}

// Replaces the document together with its undo history. The picture members are not touched here;
// refreshPictureState recomputes m_bHasPicture from the new content.
void InputMsgTextEdit::setMsgText(const QString& text)
{
    QString html = ReplaceEmotionCodes(text, false);
    html.replace(QLatin1Char('\n'), QStringLiteral("<br>"));
    setHtml(html);
}

QString InputMsgTextEdit::getMsgText() const
{
    QString out;
    for (QTextBlock block = document()->begin(); block.isValid(); block = block.next()) {
        // The line feed goes between blocks, so three blocks give two line feeds and an empty
        // document gives an empty string.
        if (block != document()->begin())
            out += QLatin1Char('\n');
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            const QTextFragment fragment = it.fragment();
            const QTextCharFormat format = fragment.charFormat();
            if (format.isImageFormat()) {
                const QString name = format.toImageFormat().name();
                if (name.contains(kEmotionMark)) {
                    const QString code = DerivedEmotionCode(name);
                    // Neighbouring images with the same format share one fragment holding one
                    // character per image. Three equal emotions in a row are therefore one
                    // fragment of length 3 and must give the code three times.
                    for (int i = 0; i < fragment.length(); ++i)
                        out += code;
                }
                continue;
            }
            QString text = fragment.text();
            // Fragments return the document's raw characters, so the conversions that toPlainText
            // would make are done by hand here.
            text.replace(QChar::Nbsp, QLatin1Char(' '));
            text.replace(QChar::LineSeparator, QLatin1Char('\n'));
            out += text;
        }
    }
    return out;
}

QStringList InputMsgTextEdit::getSendContent() const
{
    QString cleaned;
    QStringList pictures;
    ExtractInsertedImages(toHtml(), cleaned, pictures);
    // The second item comes from the member and not from the images just extracted, so it is only
    // right while m_strPicPath follows the content. It is empty when there is no picture.
    return QStringList{PlainTextOfHtml(cleaned), m_strPicPath};
}

void InputMsgTextEdit::focusAndScroll()
{
    setFocus();
    verticalScrollBar()->setValue(verticalScrollBar()->maximum());
}

void InputMsgTextEdit::insertFaceImage(const QString& path)
{
    if (!GetImageFormat(path).isEmpty()) {
        QImage image;
        if (LoadImageByFormat(path, image)) {
            // Only the width decides. In an editor 120 high the box is 150 x 100, so a 300 x 200
            // image becomes 150 x 100; an image up to 150 wide keeps its size.
            if (image.width() > 150)
                image = image.scaled(150, height() - 20, Qt::KeepAspectRatio, Qt::FastTransformation);
            // The path becomes the image's name in the document, and getMsgText later derives the
            // emotion code from that name.
            textCursor().insertImage(image, path);
        }
    }
    focusAndScroll();
}

void InputMsgTextEdit::insertPicture(const QString& path, bool skipQuestion)
{
    if (path.isEmpty()) {
        focusAndScroll();
        return;
    }
    const QString format = GetImageFormat(path).toLower();
    QImage image;
    if (format.isEmpty()) {
        XMessageBox::showMessage(this, kTitle, kBadPicture, 1);
        return;
    }
    if (format != QLatin1String("png") && format != QLatin1String("jpg")) {
        XMessageBox::showMessage(this, kTitle, kBadFormat, 1);
        return;
    }
    if (!LoadImageByFormat(path, image) || image.isNull()) {
        XMessageBox::showMessage(this, kTitle, kBadPicture, 1);
        return;
    }
    const int w = image.width();
    const int h = image.height();
    // Has to be computed from the loaded size, before the image is scaled below.
    const QSize display = InputPictureDisplaySize(w, h);
    // With both sides at the limit or above, the image is stretched to exactly 150 x 90. With only
    // one side there it is fitted with its ratio kept: 300 x 60 goes into a 150 x 60 box and comes
    // out as 150 x 30.
    if (w >= 150 && h >= 90)
        image = image.scaled(150, 90, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    else if (w >= 150 || h >= 90)
        image = image.scaled(display, Qt::KeepAspectRatio, Qt::SmoothTransformation);
    // Set ahead of the branch below because replacePicture writes both values into the image tag.
    m_iPicWidth = display.width();
    m_iPicHeight = display.height();

    if (m_bHasPicture) {
        if (!skipQuestion && !XMessageBox::showQuestion(this, kTitle, kOverwrite, false, 1))
            return;
        replacePicture(path);
        return;
    }
    QTextCursor cursor = textCursor();
    // The picture has to stand first: replacePicture changes the first image tag in the HTML,
    // which would otherwise be an emotion.
    cursor.movePosition(QTextCursor::Start);
    setTextCursor(cursor);
    cursor.insertImage(image, path);
    // Set after the insertion: the text-change handling that runs meanwhile sees the old state.
    m_bHasPicture = true;
    m_strPicPath = path;
    moveCursor(QTextCursor::End);
    focusAndScroll();
}

void InputMsgTextEdit::replacePicture(const QString& path)
{
    const QString html = InputHtml::SetFirstImgAttributes(toHtml(), path, m_iPicWidth, m_iPicHeight);
    // Assigned before setHtml, which emits textChanged, so a handler that reads the path then
    // already finds the new one.
    m_strPicPath = path;
    setHtml(html);
    // Setting the HTML puts the cursor back at the start, in front of the picture.
    moveCursor(QTextCursor::End);
}

void InputMsgTextEdit::clearAll()
{
    clear();
    // Without this reset insertPicture would still ask about overwriting a picture that is gone.
    // clear() reports its text change first, so handlers of that change run while these members
    // hold their old values.
    m_bHasPicture = false;
    m_strPicPath.clear();
    m_iPicWidth = 0;
    m_iPicHeight = 0;
    setFocus();
}

// Deleting the picture with the keyboard changes only the document, and this walk brings the flag
// back in line. For the download placeholder it returns true although m_bHasPicture becomes false.
// When a picture is found, m_strPicPath is left as it is.
bool InputMsgTextEdit::refreshPictureState()
{
    // The first picture that is no emotion, in document order (what the editor's HTML lists first
    // among its inserted pictures).
    QString first;
    // The inner break leaves only the current block; the test on first ends the outer loop.
    for (QTextBlock block = document()->begin(); block.isValid() && first.isEmpty(); block = block.next()) {
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            const QTextCharFormat format = it.fragment().charFormat();
            if (!format.isImageFormat())
                continue;
            const QString name = format.toImageFormat().name();
            if (!name.contains(kEmotionMark)) {
                first = name;
                break;
            }
        }
    }
    if (first.isEmpty()) {
        m_bHasPicture = false;
        m_strPicPath.clear();
        return false;
    }
    // The placeholder of a web picture being fetched does not count as the picture.
    m_bHasPicture = !first.endsWith(QLatin1String("btn_DefaultPic.png"));
    return true;
}

void InputMsgTextEdit::renderEmotionCodes()
{
    // The codes are replaced in the document itself rather than by setting converted HTML as the
    // content: the result is the same content, without parsing and laying out the whole message
    // again at every closing bracket.
    static const QRegularExpression codePattern(QStringLiteral("\\[[^\\[\\]]+\\]"));
    // Images appear here as single replacement characters, so brackets in a picture's file name
    // cannot match the pattern.
    const QString plain = toPlainText();
    QStringList codes;
    for (auto it = codePattern.globalMatch(plain); it.hasNext();) {
        const QString code = it.next().captured(0);
        if (!codes.contains(code) && IsEmotionCode(code))
            codes << code;
    }
    QString converted = plain;
    for (const QString& code : codes)
        converted.replace(code, QString(QChar::ObjectReplacementCharacter));
    // Judged on the text as it will be once known codes are gone. A leftover pair, such as "[]" or
    // an unknown "[abc]", keeps the flag set, and keyReleaseEvent then tries again after every
    // key, because typing between existing brackets can complete a code without a bracket key.
    m_bHasBrackets = converted.contains(QStringLiteral("[]")) ||
                     (converted.contains(QLatin1Char('[')) && converted.contains(QLatin1Char(']')));
    if (codes.isEmpty())
        return;
    m_bRenderOnChange = false;
    QTextCursor edit(document());
    // The edit block covers the whole document, including changes made through the other cursors
    // below, so the rendering is one undo step and is reported as one change.
    edit.beginEditBlock();
    for (const QString& code : codes) {
        QString picture;  // the first entry with the code, as the emotion helpers take it
        for (auto it = GetEmotionTable().constBegin(); it != GetEmotionTable().constEnd(); ++it) {
            if (it.value().second == code) {
                picture = it.value().first;
                break;
            }
        }
        const QFileInfo info(picture);
        // Each search resumes at the cursor left by the previous hit, behind the inserted image,
        // so it moves forward through the document until nothing is found.
        for (QTextCursor found = document()->find(code, 0, QTextDocument::FindCaseSensitively);
             !found.isNull(); found = document()->find(code, found, QTextDocument::FindCaseSensitively)) {
            found.removeSelectedText();
            // A code whose picture file is missing is deleted, as its empty picture tag would be.
            if (info.exists()) {
                QTextImageFormat image;
                // The name must contain kEmotionMark, or getMsgText would drop the image and
                // refreshPictureState would take it for the message picture.
                image.setName(info.absoluteFilePath());
                found.insertImage(image);
            }
        }
    }
    edit.endEditBlock();
    moveCursor(QTextCursor::End);
}

void InputMsgTextEdit::keepCursorAfterPicture()
{
    // Text typed at position 0 would push the picture out of first place.
    if (textCursor().atStart() && m_bHasPicture)
        moveCursor(QTextCursor::End);
}

void InputMsgTextEdit::keyReleaseEvent(QKeyEvent* event)
{
    // The typed text is compared as well as the key code, since a layout may produce a bracket
    // from another key.
    const bool bracket = event->key() == Qt::Key_BracketLeft || event->key() == Qt::Key_BracketRight ||
                         event->text() == QLatin1String("[") || event->text() == QLatin1String("]");
    if (bracket || m_bHasBrackets)
        renderEmotionCodes();
    // The cursor already moved on the key press, so its new position can be checked here.
    if (event->key() == Qt::Key_Left)
        keepCursorAfterPicture();
    QTextEdit::keyReleaseEvent(event);
}

void InputMsgTextEdit::mousePressEvent(QMouseEvent* event)
{
    if (event->button() == Qt::RightButton) {
        const QMimeData* data = QApplication::clipboard()->mimeData();
        const bool clipboardHolds =
            data && (data->hasImage() || data->hasUrls() || data->hasHtml() || data->hasText());
        // canPaste covers text and HTML, while pasteFromClipboard also takes images and file URLs,
        // so those are tested separately.
        m_pPasteAction->setEnabled(canPaste() || clipboardHolds);
        const bool selection = textCursor().hasSelection();
        m_pCopyAction->setEnabled(selection);
        m_pCutAction->setEnabled(selection);
        // An image counts as one character in the plain text, so a message holding just a picture
        // can be cleared too.
        m_pClearAction->setEnabled(!toPlainText().isEmpty());
        // popup returns at once, so the press still reaches the base class and the signal below
        // while the menu is open.
        m_pInputMenu->popup(event->globalPos());
    }
    QTextEdit::mousePressEvent(event);
    emit signalTextEditPressed();
}

void InputMsgTextEdit::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton || event->button() == Qt::RightButton ||
        event->button() == Qt::MiddleButton)
        emit signalHideFaceWidget();
    QTextEdit::mouseReleaseEvent(event);
}

void InputMsgTextEdit::onInputMenu(QAction* action)
{
    if (action == m_pCopyAction)
        copyToClipboard(1);
    else if (action == m_pPasteAction)
        pasteFromClipboard();
    else if (action == m_pCutAction)
        copyToClipboard(0);
    else if (action == m_pClearAction)
        clearAll();
}

// Lets QTextEdit fill the clipboard, reads the result back and puts a converted version in its
// place. A selection is required: without one nothing is copied, and the data read back would be
// the clipboard's earlier content.
void InputMsgTextEdit::copyToClipboard(int mode)
{
    if (mode == 0)
        cut();
    else
        copy();
    QClipboard* clipboard = QApplication::clipboard();
    const QMimeData* current = clipboard->mimeData();
    if (!current || !current->hasHtml() || current->hasImage() || current->hasUrls())
        return;
    const QString html = current->html();
    QString picturePath;
    const QString converted = InputHtml::ConvertCopiedHtml(html, m_iPicWidth, m_iPicHeight, &picturePath);
    // A cut takes the picture out of the message, so its path must not be sent any more; a copy
    // leaves it in place.
    if (!picturePath.isEmpty() && mode == 0)
        m_strPicPath.clear();
    auto* data = new QMimeData;
    data->setHtml(converted);
    QString cleaned;
    QStringList pictures;
    ExtractInsertedImages(html, cleaned, pictures);
    if (pictures.size() == 1 && !pictures.first().isEmpty() && !picturePath.isEmpty()) {
        QImage image;
        if (LoadImageByFormat(pictures.first(), image))
            data->setImageData(image);
    }
    data->setText(PlainTextOfHtml(cleaned));
    // The clipboard takes ownership of the new object.
    clipboard->setMimeData(data);
}

void InputMsgTextEdit::pasteFromClipboard()
{
    const QMimeData* data = QApplication::clipboard()->mimeData();
    if (!data)
        return;
    QString filteredHtml;
    QString converted;
    bool emotions = false;
    if (data->hasHtml()) {
        filteredHtml = InputHtml::FilterXmlChars(data->html());
        converted = InputHtml::ConvertPastedHtml(filteredHtml, &emotions);
    }
    if (data->hasText()) {
        QString text;
        // Emotions exist only as images in the HTML, so the text is then built from it to keep
        // their codes; otherwise the clipboard's own text is used.
        if (emotions) {
            QString cleaned;
            QStringList pictures;
            ExtractInsertedImages(filteredHtml, cleaned, pictures);
            text = PlainTextOfHtml(cleaned);
        } else {
            text = InputHtml::FilterXmlChars(data->text());
        }
        // Inserted as plain text, so markup in it shows up literally.
        insertPlainText(text.left(kPasteLimit));
    }
    // Data holding both HTML and an image, as copyToClipboard produces, goes the HTML way, so the
    // picture is not inserted twice.
    if ((data->hasImage() || data->hasUrls()) && !data->hasHtml()) {
        pasteImageOrFiles(data);
    } else if (data->hasHtml()) {
        insertFirstPicture(converted);
        renderEmotionCodes();
    }
}

void InputMsgTextEdit::insertFirstPicture(const QString& html)
{
    const QString src = InputHtml::FirstUsablePictureSrc(html);
    if (src.isEmpty())
        return;
    if (src.startsWith(QLatin1String("http://"))) {
        // Stands in while the download runs. refreshPictureState recognises it by this file name,
        // so the two places have to agree.
        insertPicture(GetClientPath(kPathResources) + QStringLiteral("Skins_1/Icon/btn_DefaultPic.png"),
                      false);
        // Each download has its own manager, which replyFinished disposes of along with the reply.
        auto* manager = new QNetworkAccessManager(this);
        connect(manager, &QNetworkAccessManager::finished, this, &InputMsgTextEdit::replyFinished);
        QNetworkReply* reply = manager->get(QNetworkRequest(QUrl(src)));
        connect(reply, &QNetworkReply::downloadProgress, reply, [reply](qint64 received, qint64 total) {
            // The total is -1 while the size is unknown, so the received count is checked too.
            // Exactly 10485760 bytes still pass.
            if (received > kDownloadLimit || total > kDownloadLimit) {
                // Set before the abort, because aborting finishes the reply and replyFinished
                // reads this property.
                reply->setProperty("tooLarge", true);
                reply->abort();
            }
        });
        return;
    }
    if (src.startsWith(QLatin1String("file:///"))) {
        insertPicture(InputHtml::LocalPathOfFileSrc(src), false);
        return;
    }
    insertPicture(src, false);
}

void InputMsgTextEdit::replyFinished(QNetworkReply* reply)
{
    // Deletion is deferred because this slot runs inside a signal of these very objects.
    reply->deleteLater();
    if (reply->manager())
        reply->manager()->deleteLater();
    if (reply->property("tooLarge").toBool())
        return;
    const QString target = TempPicturePath();
    if (QFileInfo::exists(target))
        return;
    QFile file(target);
    if (!file.open(QIODevice::WriteOnly))
        return;
    file.write(reply->readAll());
    // Closing writes out buffered bytes, so insertPicture reads the complete file by its path.
    file.close();
    // No question is asked, since the picture to be replaced is normally the placeholder.
    insertPicture(target, true);
}

void InputMsgTextEdit::pasteImageOrFiles(const QMimeData* data)
{
    if (data->hasImage()) {
        const QPixmap pixmap = qvariant_cast<QPixmap>(data->imageData());
        if (!pixmap.isNull()) {
            // Clipboard pixels have no file, but insertPicture and m_strPicPath work with paths,
            // so they are saved first.
            const QString target = TempPicturePath();
            if (pixmap.save(target, "JPG"))
                insertPicture(target, false);
        }
    }
    if (!data->hasUrls())
        return;
    QStringList pictures;
    QStringList files;
    for (const QUrl& url : data->urls()) {
        const QString path = url.toLocalFile();
        const QFileInfo info(path);
        // The file is decoded to see whether it is a picture, whatever its extension. Folders and
        // undecodable files land in the other list.
        if (!path.isEmpty() && info.exists() && info.isFile() && !QImageReader(path).read().isNull())
            pictures << path;
        else
            files << path;
    }
    // The message holds one picture, so only the first is used.
    if (!pictures.isEmpty())
        insertPicture(pictures.first(), false);
    if (!files.isEmpty())
        emit signalTransferFile(files);
}

// QTextEdit calls this for its own pastes and for drops. It takes text alone, so pictures and
// files arriving this way are not inserted.
void InputMsgTextEdit::insertFromMimeData(const QMimeData* source)
{
    QString text;
    if (source->hasHtml()) {
        static const QRegularExpression anyImage(QStringLiteral("(<img[^<>]*>)"),
                                                 QRegularExpression::CaseInsensitiveOption);
        // Emotions must become codes before the remaining image tags are removed, or they would be
        // lost with them.
        QString html = EmotionImgToCode(source->html());
        html.remove(anyImage);
        text = PlainTextOfHtml(html);
    } else if (source->hasText()) {
        text = source->text();
    }
    if (text.isEmpty())
        return;
    // insertMsgText reads its argument as HTML, so the text is escaped: "<b>" arrives as
    // "&lt;b&gt;" and shows literally. Square brackets are not escaped, so emotion codes still
    // work.
    insertMsgText(text.left(kPasteLimit).toHtmlEscaped());
}

}  // namespace KOVXU
