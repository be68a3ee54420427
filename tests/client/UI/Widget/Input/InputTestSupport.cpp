/*
 * Creates files on disk and plays the user's part for the input suites. Picture and File return
 * the full path they wrote, ready to hand to the code under test. AnswerNextBox merely arms a
 * callback, so it must run before the call that opens the box.
 */
#include "tests/client/UI/Widget/Input/InputTestSupport.h"

#include "tests/client/UI/common/UiTestSupport.h"

#include <QtCore/QFile>
#include <QtCore/QUuid>
#include <QtGui/QImage>
#include <QtGui/QMouseEvent>
#include <QtTest/QTest>
#include <QtWidgets/QApplication>
#include <QtWidgets/QDialog>
#include <QtWidgets/QLabel>
#include <QtWidgets/QPushButton>

namespace inputtest {

QString Picture(const QString& folder, const QSize& size, const char* format)
{
    QImage image(size, QImage::Format_RGB32);
    image.fill(QColor(200, 40, 40));
    const QString suffix = QString::fromLatin1(format).toLower();
    // The random name keeps pictures in one folder from overwriting each other.
    const QString path =
        folder + QLatin1Char('/') + QUuid::createUuid().toString(QUuid::Id128) + QLatin1Char('.') + suffix;
    image.save(path, format);
    return path;
}

QString GifNamedPng(const QString& folder)
{
    // The length is given because the zero bytes would otherwise end the string early.
    return File(folder, QStringLiteral("fake.png"), QByteArray("GIF89a\x01\x00\x01\x00\x00\x00\x00;", 14));
}

QString File(const QString& folder, const QString& name, const QByteArray& content)
{
    const QString path = folder + QLatin1Char('/') + name;
    QFile file(path);
    file.open(QIODevice::WriteOnly);
    file.write(content);
    return path;
}

void AnswerNextBox(bool accept, QString* text)
{
    // The pointer is written when the box shows, so its target must live until then.
    uitest::WhenModalShows([accept, text](QDialog* box) {
        if (auto* label = box->findChild<QLabel*>(QStringLiteral("label")))
            *text = label->text();
        auto* ok = box->findChild<QPushButton*>(QStringLiteral("pushButtonOk"));
        auto* cancel = box->findChild<QPushButton*>(QStringLiteral("pushButtonCancel"));
        // Refusing falls back to the OK button when Cancel is absent or hidden.
        QPushButton* press = accept || !cancel || cancel->isHidden() ? ok : cancel;
        if (press)
            QTest::mouseClick(press, Qt::LeftButton);
        else
            box->reject();
    });
}

void Drag(QWidget* widget, const QPoint& from, const QPoint& to)
{
    QTest::mousePress(widget, Qt::LeftButton, Qt::NoModifier, from);
    QMouseEvent move(QEvent::MouseMove, to, widget->mapToGlobal(to), Qt::NoButton, Qt::LeftButton,
                     Qt::NoModifier);
    QApplication::sendEvent(widget, &move);
    QTest::mouseRelease(widget, Qt::LeftButton, Qt::NoModifier, to);
}

}  // namespace inputtest
