#include "client/UI/Friend/FriendDlgText.h"

#include "client/core/DirectoryLayout.h"
#include "client/core/KovPictureFunctions.h"

#include <QtGui/QPixmap>
#include <QtWidgets/QLabel>

namespace KOVXU {

QString OfflineRefusalText()
{
    return QStringLiteral("您当前处于离线状态，请上线后再次尝试！");
}

QLabel* PlainLabel(const QString& text, QWidget* parent)
{
    auto* label = new QLabel(parent);
    label->setTextFormat(Qt::PlainText);
    label->setText(text);
    label->setWordWrap(true);
    return label;
}

void ShowHeadPicture(QLabel* label, const QString& path, int size)
{
    QPixmap picture;
    if (path.isEmpty() || !LoadPixmapByFormat(path, picture))
        picture.load(GetFriendDefaultHeadPath());
    if (!picture.isNull())
        label->setPixmap(picture.scaled(size, size, Qt::KeepAspectRatio, Qt::SmoothTransformation));
    label->setFixedSize(size, size);
}

}  // namespace KOVXU
