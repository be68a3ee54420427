// The contact picker: the friends of the contact sections on the left (in short-message mode only
// those who may get short messages, plus the address book), the chosen contacts on the right, and
// what "确定" does by the opener's used type: recipients for a send dialog, new members of a group
// (signalSelectedFriendMap), a share sent from the picker itself with its status overlay, or the
// members and name of a new chat bar (signalSelectedFriendInfo). The present members of the group
// set with setGroupID and the built-in service contact are never offered. A filter finds the
// candidates by user id, memo name and nickname, also by the pinyin of the names in any letter case.
//
// ChoiceGroupTreeMembers (the tree groups' picker) is the same dialog with a user search on the
// server in place of the chat-bar name row. GUI thread only.
#pragma once

#include "client/UI/Base/BDialog.h"
#include "client/logic/Friend/FriendRecords.h"
#include "client/logic/Message/CMultiMediaInfo.h"

#include <QtCore/QHash>
#include <QtCore/QMap>
#include <QtCore/QPointer>
#include <QtCore/QStringList>
#include <QtCore/QVector>

#include <algorithm>

class LinkmanCarItem;
class LinkmanItemGroup;
class QCheckBox;
class QLabel;
class QPushButton;
class QToolButton;
class QTreeWidget;
class QTreeWidgetItem;
class WLineEdit;
class Q3ButtonGroup;

namespace eLum {
class SendStatusLabel;
}

namespace KOVXU {

class FSendDlg;

// A candidate as the picker rows keep it: the friend's summary and its picture file.
struct PickerContact
{
    CFriendSummary summary;
    QString face;
    QString GetFacePath() const { return face; }
    QString GetShowName() const { return summary.GetShowName(); }
};

// The widgets of the picker's form; object names are those of the style sheets.
struct ChoiceContactForm
{
    QWidget* widgetTop = nullptr;
    QLabel* label = nullptr;
    WLineEdit* lineEditName = nullptr;
    QPushButton* findFriend = nullptr;  // tree picker only
    QWidget* widgetFriend = nullptr;
    WLineEdit* lineEditSearch = nullptr;
    QToolButton* toolButton = nullptr;
    QWidget* widgetMobile = nullptr;
    WLineEdit* lineEditMobile = nullptr;
    QToolButton* toolButtonAddMobile = nullptr;
    QWidget* widgetSendToMe = nullptr;
    QCheckBox* checkBoxSendToMe = nullptr;
    QLabel* labelName = nullptr;
    QTreeWidget* treeWidgetAll = nullptr;
    QWidget* widgetChoiced = nullptr;
    QLabel* labelChoice = nullptr;
    QTreeWidget* treeWidgetChoiced = nullptr;
    Q3ButtonGroup* dlgBottomButtonGroup = nullptr;
    QPushButton* pushButtonOk = nullptr;
    QPushButton* pushButtonCancel = nullptr;
};

class ChoiceGroupMembers : public BDialog
{
    Q_OBJECT
public:
    static constexpr int kMaxShortMessageReceivers = 50;

    // Instant-message and share mode: the friend sections at once.
    explicit ChoiceGroupMembers(QWidget* parent);
    // Short-message mode; loadMode 1 loads the candidates, any other value leaves the tree empty.
    ChoiceGroupMembers(QWidget* parent, int loadMode);
    ~ChoiceGroupMembers() override;

    void setShareContent(const QString& text, const CMultiMediaInfo& media);
    void setKeepOnClose(bool keep);
    virtual void setUsedType(int type);
    void setGroupID(const QString& groupId) { m_strGroupID = groupId; }
    void setDestWindowType(int type) { m_iDestWindowType = type; }
    void setSelectedCount(int count) { m_iSelectedCount = count; }
    QList<CFriendSummary> getSelectedMembers() const { return m_lstSelectFriend; }
    QMap<QString, QStringList> getSelectedMember() const { return m_mapSelectedMember; }
    QString getLiaoBaName() const;
    void setSeclectFriendToCreatRide8(const QString& userId);
    void initData();
    void initSmsData();

    const ChoiceContactForm& form() const { return ui; }
    int usedType() const { return m_iUsedType; }
    QStringList choicedIds() const { return m_lstChoicedId; }
    // The user ids of the candidate rows now shown, and the row of one (made when it was not
    // yet; null for an id not shown).
    QStringList shownIds() const
    {
        QStringList ids = m_mapFriendItem.keys();
        std::sort(ids.begin(), ids.end());
        return ids;
    }
    LinkmanCarItem* row(const QString& userId);
    // The header of the section that holds the row's item; null for a search result.
    LinkmanItemGroup* headerOf(LinkmanCarItem* row) const;
    QString messageId() const { return m_strMsgId; }
    // What a share picker sends to the friends chosen in it.
    QString shareText() const { return m_strShareText; }
    CMultiMediaInfo shareMedia() const { return m_shareMedia; }
    eLum::SendStatusLabel* statusLabel() const { return m_pStatusLabel; }

signals:
    void signalSelectedFriendMap(QMap<QString, QStringList> members, QString groupId);
    void signalSelectedFriendInfo(QMap<QString, QStringList> members, QString groupId, QString name);

public slots:
    void onDlgBottomButtonGroupClicked(int id);
    void slot_choiceLinkmanGroup(LinkmanItemGroup* header, int state, bool& ok);
    void slot_choiceLinkman(LinkmanCarItem* row, int state, bool& ok);
    void slot_searchFriend(const QString& text);
    void slot_toolButtonAddMobile_clicked();
    void slot_sendMsgToMe();
    void slot_editMobileChanged(const QString& text);
    void sl_removeChoicedItem(LinkmanCarItem* row);
    void Slot_MulSdStatChange(const QString& msgId, int status);
    void slotDownLoadAddressFinished(const QList<AddrBookFriend>& friends,
                                     const QList<AddrBookFriend>& strangers,
                                     const QList<AddrBookFriend>& others);

protected:
    // The tree picker's form and behaviour (no limit of 50, its count text, its search row).
    ChoiceGroupMembers(QWidget* parent, bool treeVariant, int destWindowType);

    void buildForm();
    void initConnections();
    void buildTree(bool smsOnly);
    // A candidate row under parent (null: a top-level search result).
    QTreeWidgetItem* addCandidateRow(QTreeWidgetItem* parent, const PickerContact& contact);
    // The row widget of a candidate item, made on first need: a list of thousands of candidates
    // makes only the widgets of the rows in view.
    LinkmanCarItem* rowWidget(QTreeWidgetItem* item);
    void fillVisibleRows();
    bool eventFilter(QObject* watched, QEvent* event) override;
    void addAddrBookFriends(LinkmanItemGroup* header, const QList<AddrBookFriend>& list);
    // Puts a contact into the chosen list.
    void addChosen(const PickerContact& contact);
    void takeChosen(const QString& id);
    void refreshCount();
    bool sectionAllChecked(QTreeWidgetItem* section) const;
    void setHeaderState(LinkmanItemGroup* header, int state);
    bool shortMessageMode() const { return m_iDestWindowType == 1 && !m_bTree; }
    void sendFromPicker();

    ChoiceContactForm ui;
    bool m_bTree = false;
    int m_iDestWindowType = 0;
    QHash<QString, QTreeWidgetItem*> m_mapFriendItem;
    QMap<QString, QTreeWidgetItem*> m_mapChoicedItem;
    QList<CFriendSummary> m_lstSelectFriend;
    QMap<QString, PickerContact> m_mapFriendSummary;
    QMap<QString, QStringList> m_mapSelectedMember;
    QString m_strShareText;
    CMultiMediaInfo m_shareMedia;
    QString m_strMsgId;
    // Per candidate: the user id, memo name and nickname in capitals and the pinyin forms of the
    // three (fields), the same six joined by line feeds (so that a key without one is looked for
    // once per row), and the user id as it is.
    // shared: another row has the same user id.
    struct SearchRow
    {
        QStringList fields;
        QString forms;
        QString id;
        bool shared = false;
    };
    QVector<SearchRow> m_lstSearchRows;
    // The search rows that the tree shows as the result of the last key, in order; empty when the
    // tree shows anything else.
    QVector<int> m_shownSearchRows;
    QString m_strSearchKey;
    QStringList m_lstChoicedId;
    bool m_bShowGroup = true;
    bool m_bShowType = false;
    int m_iUsedType = -1;
    QString m_strGroupID;
    eLum::SendStatusLabel* m_pStatusLabel = nullptr;
    int m_iSelectedCount = 0;
    bool m_bSettingHeader = false;
};

}  // namespace KOVXU
