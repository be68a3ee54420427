// Fuzz target of the start-picture answer: the bytes are read as the portal's answer document, and
// the cache names are built from what it holds; a name that passes must be one plain file name.
#include "client/logic/Login/StartPicMgr.h"

#include <QtCore/QByteArray>

#include <cstddef>
#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QByteArray body(reinterpret_cast<const char*>(data), static_cast<int>(size));
    StartPicMgr::QueryAnswer answer;
    if (!StartPicMgr::ParseQueryAnswer(body, &answer))
        return 0;
    QString name0, name1;
    if (StartPicMgr::CacheNames(answer.timestamp, answer.resUrl, answer.resLoginUrl, &name0, &name1)) {
        for (const QString& name : {name0, name1})
            if (name.contains(QLatin1Char('/')) || name.contains(QLatin1Char('\\')) ||
                name.startsWith(QLatin1Char('.')))
                abort();
    }
    return 0;
}
