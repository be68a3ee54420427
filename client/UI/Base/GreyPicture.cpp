#include "client/UI/Base/GreyPicture.h"

#include <QtGui/QIcon>
#include <QtWidgets/QApplication>
#include <QtWidgets/QStyle>
#include <QtWidgets/QStyleOption>

namespace KOVXU {

QPixmap GreyPicture(const QPixmap& picture)
{
    if (picture.isNull())
        return picture;
    QStyleOption option;
    option.palette = QApplication::palette();
    return QApplication::style()->generatedIconPixmap(QIcon::Disabled, picture, &option);
}

}  // namespace KOVXU
