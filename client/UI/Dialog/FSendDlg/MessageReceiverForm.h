// A recipient entry box for short messages: recipients as small labels with a delete link in a
// flowing layout, and a one-line field in which an 11-digit mobile number is typed. Charged
// recipients are highlighted; signalChargeNumberChanged (charged, count) follows every change.
// Each label remembers whether it was counted as charged, so removing it takes back exactly
// what adding it counted. GUI thread only.
#pragma once

#include <QtCore/QString>
#include <QtCore/QStringList>
#include <QtWidgets/QFrame>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>

namespace KOVXU {

class FlowLayout;

class MessageReceiverLabel : public QLabel
{
    Q_OBJECT
public:
    explicit MessageReceiverLabel(QWidget* parent = nullptr);
    MessageReceiverLabel(const QString& text, const QString& number, QWidget* parent = nullptr);
    void setNumber(const QString& number) { m_number = number; }
    QString number() const { return m_number; }
    bool charged() const { return m_charged; }
    void setCharged(bool charged) { m_charged = charged; }

private:
    QString m_number;
    bool m_charged = false;
};

class MessageReceiverLineEdit : public QLineEdit
{
    Q_OBJECT
public:
    explicit MessageReceiverLineEdit(QWidget* parent = nullptr);
    MessageReceiverLineEdit(const QString& text, QWidget* parent = nullptr);
    QSize sizeHint() const override;

signals:
    void removeKeyRequested(int key);
    void moveCursorRequested(int key);

public slots:
    void onTextChanged(const QString& text);

protected:
    void keyPressEvent(QKeyEvent* event) override;
};

class MessageReceiverForm : public QFrame
{
    Q_OBJECT
public:
    explicit MessageReceiverForm(QWidget* parent = nullptr);

    void insertReceiver(int index, const QString& text, const QString& number);
    void addReceiver(const QString& text, const QString& number);
    // The numbers in the order the labels were created.
    QStringList receiverNumbers() const;
    void setInputEnabled(bool enabled);
    MessageReceiverLineEdit* lineEditForTest() const { return lineEdit; }
    FlowLayout* flowLayout() const { return layout; }

signals:
    void signalChargeNumberChanged(int chargedCount, int count);

public slots:
    void onEditFinished();
    void onEditRemoveKeyRequested(int key);
    void onItemRemoveRequested();
    void onEditMoveCusrorRequested(int key);

private:
    int editIndex() const;
    void removeLabel(MessageReceiverLabel* label);
    void moveEdit(int index);

    FlowLayout* layout;
    MessageReceiverLineEdit* lineEdit;
    int chargedCount = 0;
    int count = 0;
};

}  // namespace KOVXU
