#include "client/UI/Widget/IndexTipsWidget.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QPointer>
#include <QtGui/QPixmap>

namespace KOVXU {

IndexTipsWidget::IndexTipsWidget(QWidget* parent) : QWidget(parent, Qt::WindowFlags())
{
    setupUi(this);
    setWindowFlags(Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint);
    setAttribute(Qt::WA_TranslucentBackground, true);
    setFixedSize(280, 120);
}

IndexTipsWidget::~IndexTipsWidget() = default;

namespace {
QPointer<IndexTipsWidget> g_card;

// Runs while the application object is being destroyed, before the window system goes away.
void DeleteCard()
{
    delete g_card.data();
}
}  // namespace

IndexTipsWidget* IndexTipsWidget::instance()
{
    if (!g_card) {
        g_card = new IndexTipsWidget;
        qAddPostRoutine(DeleteCard);
    }
    return g_card;
}

void IndexTipsWidget::setTipData(const QStringList& data)
{
    if (data.size() < 4)
        return;
    const QPixmap head(data.at(0));
    labelHeadPic->setHeadPixmap(
        head.isNull() ? QPixmap() : head.scaled(100, 100, Qt::IgnoreAspectRatio, Qt::SmoothTransformation));
    labelName->setText(data.at(1));
    labelAutograph->setHtml(QStringLiteral("<body>") + data.at(2).toHtmlEscaped() +
                            QStringLiteral("</body>"));
    labelID->setText(QStringLiteral("(") + data.at(3) + QStringLiteral(")"));
}

}  // namespace KOVXU
