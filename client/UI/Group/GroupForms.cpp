/*
 * Assembles layout parts for the group dialogs: a caller takes its column from WorkColumn, fills
 * it, and can hand it to BottomBar, which appends the button bar below what is already there.
 */
#include "client/UI/Group/GroupForms.h"

#include "client/UI/Base/BDialog.h"
#include "client/UI/Base/Q3ButtonGroup.h"

#include <QtWidgets/QComboBox>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QListView>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QVBoxLayout>

namespace KOVXU {
namespace groupforms {

void CategoryDropDown(QComboBox* box)
{
    box->setView(new QListView(box));
    box->setStyleSheet(QStringLiteral("QComboBox { combobox-popup: 0; }"));
}

QVBoxLayout* WorkColumn(BDialog* dialog, const char* name)
{
    // Handing the work widget to the constructor installs the layout at once, so the widget must
    // not have a layout yet.
    auto* outer = new QVBoxLayout(dialog->mWorkWidget);
    outer->setObjectName(QString::fromLatin1(name));
    outer->setSpacing(0);
    outer->setContentsMargins(0, 0, 0, 0);
    return outer;
}

Q3ButtonGroup* BottomBar(QWidget* parent, QVBoxLayout* outer, const char* groupName,
                         const QList<QPushButton*>& buttons, int height, const QMargins& margins)
{
    auto* bottom = new QWidget(parent);
    bottom->setObjectName(QStringLiteral("dialogBottomWidget"));
    if (height > 0)
        bottom->setFixedHeight(height);
    auto* row = new QHBoxLayout(bottom);
    row->setContentsMargins(margins);
    row->addStretch();
    auto* group = new Q3ButtonGroup(bottom);
    group->setObjectName(QString::fromLatin1(groupName));
    auto* inner = new QHBoxLayout(group);
    inner->setSpacing(6);
    inner->setContentsMargins(0, 0, 0, 0);
    int id = 0;
    for (QPushButton* button : buttons) {
        button->setParent(group);
        inner->addWidget(button);
        // Ids count from 0: three buttons get 0, 1 and 2, so reordering the list changes the id a
        // caller receives for a button.
        group->insert(button, id++);
    }
    row->addWidget(group);
    outer->addWidget(bottom);
    return group;
}

}  // namespace groupforms
}  // namespace KOVXU
