// The greyed look of a picture (an offline friend's head in a title or a chat window), as an icon's
// disabled mode draws it.
#pragma once

#include <QtGui/QPixmap>

namespace KOVXU {

// `picture` as the style greys a disabled icon. Unlike an icon's disabled pixmap it leaves nothing
// in Qt's pixmap cache: a head loaded afresh for each presence change would add an entry under a
// new key every time, never looked up again.
QPixmap GreyPicture(const QPixmap& picture);

}  // namespace KOVXU
