// Helpers of the input suites: picture and other files in a folder, and answering the next
// message box or question.
#pragma once

#include <QtCore/QPoint>
#include <QtCore/QSize>
#include <QtCore/QString>

class QWidget;

namespace inputtest {

// A picture of the size in the format ("PNG", "JPG", "BMP") under a fresh name in folder.
QString Picture(const QString& folder, const QSize& size, const char* format);
// A file that starts like a GIF picture but is named ".png".
QString GifNamedPng(const QString& folder);
QString File(const QString& folder, const QString& name, const QByteArray& content);
// Answers the next modal box: accept presses its left button, otherwise its right one (or the
// only one). text receives the box's text.
void AnswerNextBox(bool accept, QString* text);
// Presses the left button at from, moves to to with the button held, and releases it there (the
// move is sent as an event: the test's cursor moves reach no widget under the offscreen platform).
void Drag(QWidget* widget, const QPoint& from, const QPoint& to);

}  // namespace inputtest
