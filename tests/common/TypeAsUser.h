// Typing into a text box as a user does, for the client programs the peer suites drive: printable
// ASCII as key presses, everything else as the committed text of an input method (how Chinese
// reaches a text box).
#pragma once

#include <QtCore/QCoreApplication>
#include <QtCore/QString>
#include <QtGui/QInputMethodEvent>
#include <QtTest/QTest>
#include <QtWidgets/QWidget>

namespace mireltest {

inline void TypeAsUser(QWidget* box, const QString& text)
{
    box->setFocus();
    for (const QChar c : text) {
        if (c.unicode() >= 0x20 && c.unicode() < 0x7f) {
            QTest::keyClick(box, c.toLatin1());
        } else {
            QInputMethodEvent commit;
            commit.setCommitString(QString(c));
            QCoreApplication::sendEvent(box, &commit);
        }
    }
}

}  // namespace mireltest
