#include "client/app/StartupOptions.h"

#include "client/core/GbkText.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QFile>
#include <QtCore/QLibraryInfo>
#include <QtCore/QLocale>
#include <QtCore/QTextCodec>
#include <QtCore/QTextStream>
#include <QtCore/QTranslator>
#include <QtGui/QFont>
#include <QtWidgets/QApplication>

#include <cstring>

bool SuppressesAutoLogin(int argc, char** argv)
{
    return argc > 1 && argv && argv[1] && std::strcmp(argv[1], "1") == 0;
}

QString JoinStyleSheets(const QStringList& paths)
{
    QTextCodec* gbk = GbkText::Codec();
    QStringList sheets;
    for (const QString& path : paths) {
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
            continue;
        QTextStream stream(&file);
        if (gbk)
            stream.setCodec(gbk);
        sheets << stream.readAll();
    }
    return sheets.join("\n");
}

bool InstallQtTranslations()
{
    const QLocale language(QLocale::Chinese, QLocale::China);
    const QString folder = QLibraryInfo::location(QLibraryInfo::TranslationsPath);
    bool installed = false;
    for (const char* catalogue : {"qtbase", "qtmultimedia"}) {
        // Owned by the application object: installed while it lives, deleted with it.
        auto* translator = new QTranslator(QCoreApplication::instance());
        if (translator->load(language, QString::fromLatin1(catalogue), QStringLiteral("_"), folder) &&
            QCoreApplication::installTranslator(translator)) {
            installed = true;
        } else {
            delete translator;
        }
    }
    return installed;
}

void InstallApplicationFont()
{
    QFont font = QApplication::font();
    font.setPixelSize(12);
    QApplication::setFont(font);
}
