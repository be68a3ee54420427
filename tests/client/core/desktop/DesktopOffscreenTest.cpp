// Without an X server hot keys are refused and nothing counts as full screen; the file dialogs by
// kind, driven as a user would.
#include "client/core/desktop/KovDesktopScreen.h"
#include "client/core/desktop/KovFileDialog.h"
#include "client/core/desktop/KovHotKey.h"

#include <gtest/gtest.h>

#include "tests/common/TestSupport.h"

#include <QtWidgets/QFileSystemModel>

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QStandardPaths>
#include <QtCore/QTemporaryDir>
#include <QtCore/QTimer>
#include <QtWidgets/QApplication>
#include <QtWidgets/QFileDialog>
#include <QtWidgets/QLineEdit>

#include <functional>
#include <memory>

namespace {

// Runs `act` on the file dialog once it is shown.
void WhenDialogShows(const std::function<void(QFileDialog*)>& act)
{
    auto* timer = new QTimer;
    auto ticks = std::make_shared<int>(0);
    QObject::connect(timer, &QTimer::timeout, [timer, act, ticks] {
        for (QWidget* widget : QApplication::topLevelWidgets()) {
            auto* dialog = qobject_cast<QFileDialog*>(widget);
            if (dialog && dialog->isVisible()) {
                timer->stop();
                timer->deleteLater();
                act(dialog);
                return;
            }
        }
        if (++*ticks > 500) {  // no dialog appeared: stop looking
            timer->stop();
            timer->deleteLater();
        }
    });
    timer->start(10);
}

TEST(DesktopOffscreen, NoXServerMeansRefusal)
{
    QWidget window;
    EXPECT_FALSE(RegisterGlobalHotKey(&window, 1, 3, 'K'));
    EXPECT_FALSE(IsHotKeyReg(&window, 1, 3, 'K'));
    EXPECT_FALSE(UnregisterGlobalHotKey(&window, 1));
    EXPECT_FALSE(IsFullScreenApp());
}

TEST(DesktopOffscreen, FileDialogsByKind)
{
    EXPECT_TRUE(ShowFileDialog(4).isEmpty());
    EXPECT_TRUE(ShowFileDialog(0, QString()).isEmpty());  // a save dialog needs a proposed name

    QTemporaryDir dir;
    for (const char* name : {"a.png", "b.txt", "c.txt"}) {
        QFile file(dir.path() + "/" + name);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    }
    const QString current = QDir::currentPath();

    // The pictures start in the user's pictures folder (its home where that is missing).
    const QString pictures = QStandardPaths::writableLocation(QStandardPaths::PicturesLocation);
    const QString start = QDir(pictures).exists() ? pictures : QDir::homePath();
    WhenDialogShows([&](QFileDialog* dialog) {
        EXPECT_EQ(dialog->windowTitle(), QString::fromUtf8("选择图片"));
        EXPECT_EQ(QDir(dialog->directory()).canonicalPath(), QDir(start).canonicalPath());
        dialog->setDirectory(dir.path());
        dialog->selectFile(dir.path() + "/a.png");
        static_cast<QDialog*>(dialog)->done(QDialog::Accepted);
    });
    EXPECT_EQ(ShowFileDialog(2), QStringList({dir.path() + "/a.png"}));
    EXPECT_EQ(QDir::currentPath(), current);

    WhenDialogShows([&](QFileDialog* dialog) {
        dialog->setDirectory(dir.path());
        // The dialog lists the folder on a thread of its own: names typed before the listing is in
        // are not resolved, so wait until all three files are listed.
        auto* model = dialog->findChild<QFileSystemModel*>();
        EXPECT_TRUE(mireltest::WaitFor(
            [&] { return model && model->rowCount(model->index(dir.path())) >= 3; }, 60000));
        // Typed as a user would into the name field, once the listing is in.
        auto* nameEdit = dialog->findChild<QLineEdit*>("fileNameEdit");
        ASSERT_NE(nameEdit, nullptr);
        nameEdit->setText("\"a.png\" \"b.txt\" \"c.txt\"");
        static_cast<QDialog*>(dialog)->done(QDialog::Accepted);
    });
    EXPECT_EQ(ShowFileDialog(1).size(), 3);

    WhenDialogShows([&](QFileDialog* dialog) {
        EXPECT_EQ(dialog->windowTitle(), QString::fromUtf8("选择路径"));
        dialog->setDirectory(dir.path());
        static_cast<QDialog*>(dialog)->done(QDialog::Rejected);
    });
    EXPECT_TRUE(ShowFileDialog(0, "report.txt").isEmpty());
}

}  // namespace
