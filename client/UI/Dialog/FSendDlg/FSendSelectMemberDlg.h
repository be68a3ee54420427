// The recipient picker: the user's contact sections with their friends on the left, the picked
// recipients on the right, Add and Delete between them. OK hands the picked friends to a new
// send-to-many window or, in signal mode, through signalSelectedFriendMap; it stays open while
// nothing is picked. The dialog deletes itself when it closes. GUI thread only.
#pragma once

#include "client/UI/Base/BDialog.h"
#include "client/UI/Dialog/FSendDlg/ui_FSendSelectMemberDlg.h"

#include <QtCore/QMap>
#include <QtCore/QModelIndex>
#include <QtCore/QStringList>

class QStandardItemModel;

namespace KOVXU {

class FSendSelectMemberDlg : public BDialog
{
    Q_OBJECT
public:
    explicit FSendSelectMemberDlg(QWidget* parent = nullptr);
    ~FSendSelectMemberDlg() override;

    void setSignalMode(bool on) { signalMode = on; }
    const QMap<QString, QStringList>& selectedMap() const { return selection; }
    Ui::FSendSelectMemberDlg* form() const { return ui; }
    QStandardItemModel* leftItems() const { return leftModel; }
    QStandardItemModel* rightItems() const { return rightModel; }

signals:
    void signalSelectedFriendMap(QMap<QString, QStringList> selection);

public slots:
    void onDlgBottomButtonGroupClicked(int id);
    void onClickedSelectButtonGroup(int id);
    void onClickedItemGroupLeftTreeView(const QModelIndex& index);

private:
    void initModels();
    void loadFriendTree();
    void addCurrentMember();
    void removeCurrentMember();
    bool isSelected(const QString& userId) const;

    Ui::FSendSelectMemberDlg* ui;
    QStandardItemModel* leftModel = nullptr;
    QStandardItemModel* rightModel = nullptr;
    QMap<QString, QStringList> selection;
    bool signalMode = false;
};

}  // namespace KOVXU
