// The plain message input of the friend-request and broadcast windows: a rich-text editor that
// shows emotions as pictures while the rest of the program keeps them as codes, limits what a
// paste (700 characters) or an insertion (1400) brings in, inserts picture files, and has its own
// four-entry context menu (copy, paste, cut, clear).
#pragma once

#include <QtWidgets/QTextEdit>

class QAction;
class QMenu;

namespace KOVXU {

class MsgTextEdit : public QTextEdit
{
    Q_OBJECT
public:
    explicit MsgTextEdit(QWidget* parent = nullptr);

    // At the cursor: cut to 1400 characters, codes as pictures, "\n" as "<br>"; not escaped here.
    void insertMsgText(const QString& text);
    // The whole content, converted as above without a length limit.
    void setMsgText(const QString& text);
    // Plain text, emotions as codes, other pictures dropped.
    QString getMsgText() const;
    // The plain text, then the paths of the other inserted pictures in document order.
    QStringList getSendContent() const;
    // A picture file (JPG, BMP, PNG or GIF content) at the cursor, at most 150 wide; then focus and
    // scroll to the bottom, whether or not it was inserted.
    void insertPicture(const QString& path);

signals:
    void signalGetTextNumber(int count);
    void signalTextEditPressed();
    // 0 just before a menu paste, 1 just before a menu clear.
    void signalRightButtonMenuMsg(int which);

public slots:
    void onInputMenu(QAction* action);

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void insertFromMimeData(const QMimeData* source) override;

private:
    QMenu* m_pInputMenu = nullptr;
    QAction* m_pCopyAction = nullptr;
    QAction* m_pPasteAction = nullptr;
    QAction* m_pCutAction = nullptr;
    QAction* m_pClearAction = nullptr;
};

}  // namespace KOVXU
