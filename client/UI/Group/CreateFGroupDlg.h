// Creating a fixed group: CreateFGroupDlg asks for the name (at most 20 bytes), the category, the
// label (120 bytes) and the introduction (100 bytes, cut on a character boundary) and hands the
// four texts on; a name that is empty or blank once trimmed is refused. CreateFGrpNoticeDlg is the
// notice after the creation, with its "GID:" link and the choice to add members now.
#pragma once

#include "client/UI/Base/BDialog.h"

#include <QtCore/QStringList>

class QComboBox;
class QLabel;
class QPushButton;
class QTextEdit;
class WLineEdit;

namespace KOVXU {

class CreateFGroupDlg : public BDialog
{
    Q_OBJECT
public:
    static constexpr int kIntroBytes = 100;

    explicit CreateFGroupDlg(QWidget* parent = nullptr);

    QString groupName() const;
    int groupSortIndex() const;
    QString groupIntro() const;
    // Runs a dialog modally; the trimmed name and the introduction when accepted, else empty texts.
    static void getCreateInfo(QString* name, QString* intro, bool* accepted = nullptr);

    WLineEdit* nameEdit() const { return m_name; }
    WLineEdit* labelEdit() const { return m_label; }
    QComboBox* categoryBox() const { return m_category; }
    QTextEdit* introEdit() const { return m_intro; }
    QPushButton* createButton() const { return m_ok; }

signals:
    // Name (as typed), label, introduction, category index.
    void signalGetUiDataToCreateFGroup(QStringList texts);

public slots:
    void onDialogBottomButtonGroupClicked(int buttonID);
    void onPlainTextEditChange();

private:
    WLineEdit* m_name;
    QComboBox* m_category;
    WLineEdit* m_label;
    QTextEdit* m_intro;
    QPushButton* m_ok;
    QPushButton* m_cancel;
};

class CreateFGrpNoticeDlg : public BDialog
{
    Q_OBJECT
public:
    explicit CreateFGrpNoticeDlg(QWidget* parent = nullptr);

    void setSuccess(bool success);
    void setNoticeText(const QString& text);
    QLabel* textLabel() const { return m_text; }
    // The notice after a creation: "您已成功创建群", the group's link, "。是否现在添加成员？".
    static QString SuccessText(const QString& groupId, const QString& name);

signals:
    void lookupGrpDetails(QString groupId);

public slots:
    void onClickedDlgBottomButtonGroup(int buttonID);
    void onLinkLabelClicked(const QString& link);

private:
    QLabel* m_picture;
    QLabel* m_text;
};

}  // namespace KOVXU
