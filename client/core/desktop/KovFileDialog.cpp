#include "client/core/desktop/KovFileDialog.h"

#include "client/core/GbkText.h"
#include "client/core/KovPathFunctions.h"

#include <QtCore/QDir>
#include <QtCore/QStandardPaths>
#include <QtWidgets/QApplication>
#include <QtWidgets/QFileDialog>

namespace {

// Where the browsing starts: pictures in the user's pictures folder, everything else in the home
// folder (rather than at the root of the file system), each only where it exists.
QString StartFolder(unsigned int kind)
{
    const QString home = QDir::homePath();
    if (kind == 2) {
        const QString pictures = QStandardPaths::writableLocation(QStandardPaths::PicturesLocation);
        if (!pictures.isEmpty() && QDir(pictures).exists())
            return pictures;
    }
    return QDir(home).exists() ? home : QStringLiteral("/");
}

}  // namespace

QStringList ShowFileDialog(unsigned int kind, const QString& proposedName)
{
    if (kind > 3)
        return {};
    QString name;
    if (kind == 0) {
        // Only what the program's 8-bit code page can hold survives, as in the other file texts.
        name = GbkText::RoundTrip(proposedName).left(259);
        if (name.isEmpty())
            return {};
    }
    struct Kind
    {
        const char* title;
        const char* filter;
    };
    const Kind kinds[] = {{"选择路径", "All Files(*.*)"},
                          {"选择文件", "All Files(*.*)"},
                          {"选择图片", "Image Files(*.jpg *.png)"},
                          {"选择音频", "Audio Files(*.wav)"}};
    const QString folder = kind == 3 ? GetClientPath(kPathResources) + "Audio" : StartFolder(kind);
    QFileDialog dialog(QApplication::activeWindow(), QString::fromUtf8(kinds[kind].title), folder,
                       QString::fromUtf8(kinds[kind].filter));
    dialog.setOption(QFileDialog::DontUseNativeDialog, true);
    if (kind == 0) {
        dialog.setAcceptMode(QFileDialog::AcceptSave);
        dialog.setFileMode(QFileDialog::AnyFile);
        dialog.selectFile(name);
    } else {
        dialog.setAcceptMode(QFileDialog::AcceptOpen);
        dialog.setFileMode(kind == 1 ? QFileDialog::ExistingFiles : QFileDialog::ExistingFile);
    }
    // Browsing never moves the process's current folder.
    const QString current = QDir::currentPath();
    const bool accepted = dialog.exec() == QDialog::Accepted;
    QDir::setCurrent(current);
    if (!accepted)
        return {};
    QStringList paths = dialog.selectedFiles();
    if (kind != 1 && paths.size() > 1)
        paths = paths.mid(0, 1);
    for (QString& path : paths)
        path.replace('\\', '/');
    return paths;
}
