// A container that numbers its child buttons 0, 1, 2 ... in the order they were created and reports
// a click on any of them as clicked(id), as the forms' button rows expect. Hidden buttons keep
// their numbers. It draws nothing of its own; style sheets may address it by object name.
#pragma once

#include <QtCore/QList>
#include <QtCore/QPointer>
#include <QtWidgets/QFrame>

class QAbstractButton;
class QButtonGroup;

class Q3ButtonGroup : public QFrame
{
    Q_OBJECT
public:
    explicit Q3ButtonGroup(QWidget* parent = nullptr);
    ~Q3ButtonGroup() override;

    // Adds a button that is not a direct child (or gives a child a chosen id); id -1 takes the next
    // free number. Returns the id given.
    int insert(QAbstractButton* button, int id = -1);
    // The button with the id, or null.
    QAbstractButton* find(int id) const;
    // The id of the button, or -1.
    int id(QAbstractButton* button) const;
    // Number of buttons in the group.
    int count() const;

    // Checkable buttons of an exclusive group behave as radio buttons; off by default.
    void setExclusive(bool exclusive);
    bool isExclusive() const;

    // Kept for the forms; the group has no frame or title of its own to draw.
    void setFlat(bool flat) { m_flat = flat; }
    bool isFlat() const { return m_flat; }
    void setTitle(const QString& title) { m_title = title; }
    QString title() const { return m_title; }

signals:
    void clicked(int id);

protected:
    void childEvent(QChildEvent* event) override;
    bool event(QEvent* event) override;

private:
    // Gives numbers to the children added since the last call that have turned out to be buttons.
    // A child is only known to be a button once its constructor has finished, so this runs later
    // than the child's arrival: on polish, on a posted event and before every query.
    void resolvePending() const;

    mutable QList<QPointer<QObject>> m_pending;
    QButtonGroup* m_group = nullptr;
    mutable int m_nextId = 0;
    bool m_flat = false;
    QString m_title;
};
