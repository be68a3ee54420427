// The account field of the login page: a combo box whose drop-down list (XListView) shows the
// saved accounts in a magnifying layout with a delete button on the enlarged row. Deleting asks
// for confirmation, removes the account and reports it through signalClickedButtonX. A spacer row
// is appended at the first popup when there are two or more accounts, and removed when deleting
// leaves one. Input methods are off while the combo box or its list has the focus.
#pragma once

#include "client/UI/Base/InputMethodGuard.h"

#include <QtWidgets/QComboBox>

namespace KOVXU {

class XListView;

class XComboBox : public QComboBox
{
    Q_OBJECT
public:
    explicit XComboBox(QWidget* parent = nullptr);

    void showPopup() override;
    XListView* listView() const { return m_list; }
    bool hasSpacerRow() const { return m_spacerAdded; }
    // The icon the face shows: the current item's, or the default head picture for a text that
    // matches no item.
    QIcon faceIcon() const;

signals:
    void signalClickedButtonX(QString account);

public slots:
    void onClickedXButton(const QModelIndex& index);

protected:
    void paintEvent(QPaintEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;

private:
    bool m_firstPopup;
    bool m_spacerAdded;
    InputMethodGuard m_imeGuard;
    XListView* m_list;
};

}  // namespace KOVXU
