#include "tests/client/UI/common/UiTestSupport.h"

#include "client/UI/Base/TipDlg.h"
#include "client/UI/Base/XMessageBox.h"
#include "tests/common/TestSupport.h"

#include <QtCore/QFile>
#include <QtCore/QTimer>
#include <QtGui/QPixmap>
#include <QtTest/QTest>
#include <QtWidgets/QApplication>
#include <QtWidgets/QDialog>

#include <memory>

namespace uitest {

void WhenModalShows(const std::function<void(QDialog*)>& act, int timeoutMs)
{
    auto* timer = new QTimer;
    auto ticks = std::make_shared<int>(0);
    QObject::connect(timer, &QTimer::timeout, [timer, act, ticks, timeoutMs] {
        auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
        if (dialog && dialog->isVisible()) {
            timer->stop();
            timer->deleteLater();
            act(dialog);
            return;
        }
        if (++*ticks * 5 > timeoutMs) {
            timer->stop();
            timer->deleteLater();
        }
    });
    timer->start(5);
}

QString BoxOf(const std::function<void()>& act, int result)
{
    QString text;
    QTimer watch;
    watch.setInterval(5);
    QObject::connect(&watch, &QTimer::timeout, [&] {
        QWidget* modal = QApplication::activeModalWidget();
        if (!modal || !modal->isVisible())
            return;
        if (auto* message = qobject_cast<KOVXU::XMessageBox*>(modal))
            text = message->label->text();
        else if (auto* tip = qobject_cast<KOVXU::TipDlg*>(modal))
            text = tip->linklabel->text();
        else
            return;
        static_cast<QDialog*>(modal)->done(result);
    });
    watch.start();
    act();
    return text;
}

bool ShowActive(QWidget* window)
{
    window->show();
    QApplication::setActiveWindow(window);
    window->activateWindow();
    return QTest::qWaitForWindowActive(window);
}

int CountColour(const QImage& image, const QColor& colour, int tolerance)
{
    int count = 0;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            const QColor c = image.pixelColor(x, y);
            if (qAbs(c.red() - colour.red()) <= tolerance && qAbs(c.green() - colour.green()) <= tolerance &&
                qAbs(c.blue() - colour.blue()) <= tolerance && c.alpha() > 200)
                ++count;
        }
    }
    return count;
}

QPixmap Solid(const QSize& size, const QColor& colour)
{
    QPixmap pixmap(size);
    pixmap.fill(colour);
    return pixmap;
}

QString NotBuiltYetList()
{
    QFile readme(mireltest::SourcePath(QStringLiteral("README.md")));
    if (!readme.open(QIODevice::ReadOnly))
        return QString();
    const QString text = QString::fromUtf8(readme.readAll());
    const int from = text.indexOf(QStringLiteral("## What the system does not do yet"));
    return from < 0 ? QString() : text.mid(from);
}

}  // namespace uitest
