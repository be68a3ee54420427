// The recipient box of the send-to-many dialog: a text edit whose whole content is a list of
// recipient tokens, each followed by a thin space, ";" and an en space. A friend added by name
// shows as "name(id)", a typed or pasted mobile number as itself. The text is the authority: every
// parse reads the tokens back from it and checks each entry (the mobile-number pattern, whether a
// short message to it is free, the friend bound to a number).
//
// Rendering: valid tokens underlined, charged ones on light orange, invalid ones not underlined on
// light grey, every token from the 51st on red. The counts reported by signalChargeNumberChanged
// (charged, valid) count charged tokens among the first 50 valid ones only.
//
// Tokens are kept as plain text and escaped only when written into the rich text, so a name with
// markup characters stays one entry with its id. The cursor and the selection move a whole valid
// token at a time; Backspace and Delete take the whole valid token left of the cursor. GUI thread.
#pragma once

#include <QtCore/QList>
#include <QtCore/QMap>
#include <QtCore/QString>
#include <QtCore/QStringList>
#include <QtWidgets/QTextEdit>

class QAction;
class QMenu;

namespace eLum {

struct ReceiverToken
{
    QString text;  // as displayed, plain
    QString id;    // the account user ID; empty when addressed as a number
    int state = 1;
};

class KovReceiverTextEdit : public QTextEdit
{
    Q_OBJECT
public:
    enum TokenState { TokenFree = 0, TokenInvalid = 1, TokenCharged = 2 };
    static constexpr int kSendLimit = 50;

    explicit KovReceiverTextEdit(QWidget* parent = nullptr);
    ~KovReceiverTextEdit() override;

    // Adds an entry shown as "name(id)"; check: an entry that matches no mobile number is invalid
    // unless its id is free. Always true.
    bool addReceiver(const QString& name, const QString& id, bool check);
    // The address of every token (its id, else its text), in display order.
    QStringList getReceiverList();
    // The texts of the invalid tokens.
    QStringList getErrorReceiverList();
    void setRNSectionFlag(bool on) { m_bRNSection = on; }
    bool rnSectionFlag() const { return m_bRNSection; }
    const QList<ReceiverToken>& tokens() const { return m_tokens; }
    QMenu* menu() const { return m_menu; }
    // Whether the text matches the mobile-number pattern.
    static bool IsMobileNumber(const QString& text);

signals:
    void signalChargeNumberChanged(int charged, int valid);

public slots:
    void onClearErrorReceiver();
    void onInputMenu(QAction* action);
    void CopyToClipBoard();
    void CutToClipBoard();
    void PasteFromClipBoard();
    void ClearData();

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void keyReleaseEvent(QKeyEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;

private:
    int parseText();
    // Reports the counts of the text as typed so far, leaving the rendered tokens as they are.
    void recountTyped();
    void syncTokens();
    void renderTokens();
    void updateCounts();
    ReceiverToken makeToken(const QString& display, const QString& id, bool check);
    int tokenState(const QString& text) const;
    // The token around position: its trimmed text and where it ends.
    void tokenAt(int position, QString* text, int* end) const;
    bool selectTokenLeft(bool extend);
    bool selectTokenRight(bool extend);
    bool removeTokenLeft();
    void snapToToken(bool extend);
    void clearSelection();
    // Moves the cursor to position, keeping the anchor when extend is true.
    void moveCursorTo(int position, bool extend);

    QList<ReceiverToken> m_tokens;
    QString m_strTemplate;
    bool m_bRNSection = false;
    QMap<QString, QString> m_nameMap;
    QMenu* m_menu = nullptr;
    QAction* m_actCopy = nullptr;
    QAction* m_actPaste = nullptr;
    QAction* m_actCut = nullptr;
    QAction* m_actClear = nullptr;
};

}  // namespace eLum
