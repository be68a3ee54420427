// The numbered button group of the forms: ids in creation order (hidden buttons too, other
// children skipped), clicks reported as clicked(id), and name-bound slots reached.
#include "client/UI/Base/Q3ButtonGroup.h"

#include <gtest/gtest.h>

#include <QtCore/QMetaObject>
#include <QtTest/QSignalSpy>
#include <QtWidgets/QBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QRadioButton>

namespace {

class NamedSlots : public QWidget
{
    Q_OBJECT
public:
    QList<int> ids;
public slots:
    void on_rowGroup_clicked(int id) { ids.append(id); }
};

TEST(Q3ButtonGroup, NumbersButtonsInCreationOrderAndReportsClicks)
{
    Q3ButtonGroup group;
    auto* layout = new QHBoxLayout(&group);  // a child that is no button
    auto* first = new QPushButton(&group);
    auto* label = new QLabel(&group);
    auto* hidden = new QPushButton(&group);
    hidden->hide();
    auto* third = new QPushButton(&group);
    layout->addWidget(first);
    layout->addWidget(label);
    layout->addWidget(third);

    EXPECT_EQ(group.count(), 3);
    EXPECT_EQ(group.find(0), first);
    EXPECT_EQ(group.find(1), hidden);
    EXPECT_EQ(group.find(2), third);
    EXPECT_EQ(group.id(third), 2);
    EXPECT_EQ(group.find(3), nullptr);

    QSignalSpy clicked(&group, &Q3ButtonGroup::clicked);
    third->click();
    first->click();
    hidden->click();  // programmatic clicks reach hidden buttons too
    ASSERT_EQ(clicked.count(), 3);
    EXPECT_EQ(clicked.at(0).at(0).toInt(), 2);
    EXPECT_EQ(clicked.at(1).at(0).toInt(), 0);
    EXPECT_EQ(clicked.at(2).at(0).toInt(), 1);

    // A button inserted by hand takes the next number; a later child follows it.
    QPushButton outside;
    EXPECT_EQ(group.insert(&outside), 3);
    auto* later = new QPushButton(&group);
    EXPECT_EQ(group.id(later), 4);
}

TEST(Q3ButtonGroup, ReachesNameBoundSlotAndIsExclusiveOnRequest)
{
    NamedSlots form;
    auto* group = new Q3ButtonGroup(&form);
    group->setObjectName("rowGroup");
    auto* a = new QRadioButton(group);
    auto* b = new QRadioButton(group);
    QMetaObject::connectSlotsByName(&form);
    form.show();
    b->click();
    a->click();
    EXPECT_EQ(form.ids, (QList<int>{1, 0}));

    Q3ButtonGroup row;
    auto* left = new QPushButton(&row);
    auto* right = new QPushButton(&row);
    left->setCheckable(true);
    right->setCheckable(true);
    EXPECT_FALSE(row.isExclusive());
    row.setExclusive(true);
    EXPECT_EQ(row.count(), 2);
    left->setChecked(true);
    right->setChecked(true);
    EXPECT_FALSE(left->isChecked());
}

}  // namespace

#include "ButtonGroupTest.moc"
