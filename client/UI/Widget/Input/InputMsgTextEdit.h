// The editable area of the chat input panel: a rich-text editor holding the message being written,
// that is text, emotion pictures and at most one message picture. Emotions stand in the content as
// pictures named by their file (a path containing "Emotion/exp") and leave it as their codes; the
// message picture always stands first and its local path is kept in m_strPicPath.
//
// Typed emotion codes are rendered as pictures when "[" or "]" is released; the editor has its own
// four-entry context menu, converts what it copies and pastes (pasted pictures from files, the
// clipboard or the web become the message picture, other files are handed on with
// signalTransferFile), and hands the panel the text to send with the emotions as codes.
//
// GUI thread only. A pasted web picture is fetched with one network access manager per download;
// the fetch ends through the event loop, possibly after further edits.
#pragma once

#include <QtWidgets/QTextEdit>

class QAction;
class QMenu;
class QNetworkReply;

namespace KOVXU {

class InputMsgTextEdit : public QTextEdit
{
    Q_OBJECT
public:
    // The parent is not passed on: the panel's layout adopts the editor.
    explicit InputMsgTextEdit(QWidget* parent = nullptr);
    ~InputMsgTextEdit() override;

    // Inserts text at the cursor as HTML: cut to 1400 characters, known emotion codes as pictures,
    // "\n" as "<br>". The text is not escaped here.
    void insertMsgText(const QString& text);
    // Replaces the whole content with the text converted as above (no length limit).
    void setMsgText(const QString& text);
    // The plain text with emotions as codes; pictures left out. The panel counts characters on it
    // after every change, so it is read from the document directly (the same text the editor's
    // HTML gives with its emotion pictures turned into codes and its other pictures dropped).
    QString getMsgText() const;
    // Two items: the plain text to send (emotions as codes) and m_strPicPath.
    QStringList getSendContent() const;
    // Inserts an emotion picture file at the cursor (recognised picture formats only), then takes
    // the focus and scrolls to the bottom.
    void insertFaceImage(const QString& path);
    // Inserts or replaces the message picture (PNG or JPEG content only); skipQuestion replaces an
    // existing picture without asking. An empty path only focuses and scrolls.
    void insertPicture(const QString& path, bool skipQuestion = false);
    // Empties the content and the picture state and takes the focus.
    void clearAll();
    // Recomputes m_bHasPicture from the content; false when the content holds no picture.
    bool refreshPictureState();
    // Turns known emotion codes in the content into pictures.
    void renderEmotionCodes();
    // Moves the cursor to the end when it stands in front of the picture at the start.
    void keepCursorAfterPicture();
    // 1 copy, 0 cut, with the clipboard data converted (codes for emotions, the picture as a file
    // URL with its display size and as image data).
    void copyToClipboard(int mode);
    // Pastes the clipboard: filtered text (at most 700 characters), then its picture.
    void pasteFromClipboard();

    bool m_bHasPicture = false;
    int m_iPicWidth = 0;
    int m_iPicHeight = 0;
    QString m_strPicPath;
    bool m_bHasBrackets = false;
    bool m_bRenderOnChange = true;

signals:
    void signalGetTextNumber(int count);
    void signalTextEditPressed();
    void signalHideFaceWidget();
    void signalTransferFile(const QStringList& files);

public slots:
    void replyFinished(QNetworkReply* reply);
    void onInputMenu(QAction* action);

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyReleaseEvent(QKeyEvent* event) override;
    void insertFromMimeData(const QMimeData* source) override;

private:
    void replacePicture(const QString& path);
    void pasteImageOrFiles(const QMimeData* data);
    void insertFirstPicture(const QString& html);
    void focusAndScroll();

    QMenu* m_pInputMenu = nullptr;
    QAction* m_pCopyAction = nullptr;
    QAction* m_pPasteAction = nullptr;
    QAction* m_pCutAction = nullptr;
    QAction* m_pClearAction = nullptr;
};

// The picture's display size in the editor for a loaded size (w, h): at most 150 x 90.
QSize InputPictureDisplaySize(int width, int height);

}  // namespace KOVXU
