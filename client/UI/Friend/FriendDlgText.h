// Small helpers the friend windows share: a label that shows outside text as plain text (never as
// markup), the notice shown when the user is offline, and the head picture of a user scaled to a
// square.
#pragma once

#include <QtCore/QString>

class QLabel;
class QWidget;

namespace KOVXU {

// The notice of a refused request while the user is offline.
QString OfflineRefusalText();
// A label that shows text literally: names, signatures and verification texts come from other
// users and the servers, and must not be read as rich text.
QLabel* PlainLabel(const QString& text, QWidget* parent);
// Shows the picture at path in label, size by size; the built-in head picture when the path is
// empty or does not load.
void ShowHeadPicture(QLabel* label, const QString& path, int size);

}  // namespace KOVXU
