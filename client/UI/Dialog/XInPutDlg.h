// The one-line input dialog: the name of a new or renamed contact section, a friend's remark name,
// a description, a chat bar's new name, or a free text under a caller's prompt. Section names are
// checked while the user types (a name another section has is refused) and on confirm (empty and
// reserved names are refused); the reason shows in grey under the line edit and the dialog stays
// open until the input passes or the user cancels.
//
// A list window creates it with new, calls setInputType, runs exec(), reads inputText (or
// rawInputText) when the result is 1 and deletes it; getInputText does all of that for a free
// text without checks. Input limits count bytes of the text's GBK form.
#pragma once

#include "client/UI/Base/BDialog.h"
#include "client/UI/Dialog/ui_XInPutDlg.h"

#include <QtCore/QStringList>

#include <cstdint>
#include <functional>

namespace KOVXU {

class XInPutDlg : public BDialog, public Ui::XInPutDlg
{
    Q_OBJECT
public:
    // Input types of setInputType.
    enum InputType : int32_t {
        kFreeText = 0,
        kNewSection = 1,
        kRenameSection = 2,
        kRemarkName = 3,
        kDescription = 4,
        kRenameChatBar = 5,
    };

    // Where the display names of the user's contact sections come from (the friends logic); tests
    // set their own. Without a source there are no sections to collide with.
    using SectionNameSource = std::function<QStringList()>;
    static void setSectionNameSource(SectionNameSource source);

    explicit XInPutDlg(QWidget* parent);

    // Prepares the dialog for one input type: text is the line edit's first content (a current
    // name or remark), identity what forceClose matches (empty when not needed).
    void setInputType(const QString& text, int type, const QString& identity);
    // The full text, trimmed at both ends.
    QString inputText() const;
    // The full text as typed.
    QString rawInputText() const;
    // Puts text into the line edit, focuses it and selects all of it.
    void setInputText(const QString& text);
    // The prompt above the line edit.
    void setPromptText(const QString& text);

    // A free text under prompt, without checks (limit 20 bytes); the dialog is centred on the
    // program window under the mouse cursor. The trimmed text when accepted, else an empty text;
    // *ok (when given) tells which.
    static QString getInputText(QWidget* parent, const QString& title, const QString& prompt,
                                const QString& initialText, bool* ok = nullptr);

public slots:
    // Closes the dialog (exec() gives 0) when identity is not empty and is the stored one.
    void forceClose(QString identity);
    void onDlgBottomButtonGroupClicked(int id);
    void slot_textChanged(const QString& text);

private:
    void showWarning(const QString& message);

    bool m_checkSectionName;
    bool m_duplicate;
    QStringList m_sectionNames;
    QString m_oldName;
    QString m_identity;
    int32_t m_inputType;
};

}  // namespace KOVXU
