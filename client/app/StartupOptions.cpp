#include "client/app/StartupOptions.h"

#include "client/core/GbkText.h"

#include <QtCore/QFile>
#include <QtCore/QTextCodec>
#include <QtCore/QTextStream>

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
