#include "client/logic/Login/AccountLock.h"

#include "client/core/KovPathFunctions.h"
#include "client/core/rcs/RcsSha256.h"

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

namespace {

const char kSuffix[] = "D75F66F6-B528-954e-568E-D1BF90B8F696";

}  // namespace

AccountLock::~AccountLock()
{
    Release();
}

QString AccountLock::LockFilePath(const QString& account)
{
    const std::string digest = Rcs::Sha256Hex((account + QLatin1String(kSuffix)).toUtf8().toStdString());
    return GetClientPath(kPathPublic) + QStringLiteral("Lock/") + QString::fromStdString(digest) +
           QStringLiteral(".lock");
}

bool AccountLock::Acquire(const QString& account)
{
    if (m_fd >= 0)
        return true;
    const QString path = LockFilePath(account);
    QDir().mkpath(QFileInfo(path).absolutePath());
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    if (fd < 0)
        return false;
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        ::close(fd);
        return false;
    }
    m_fd = fd;
    return true;
}

void AccountLock::Release()
{
    if (m_fd < 0)
        return;
    ::flock(m_fd, LOCK_UN);
    ::close(m_fd);
    m_fd = -1;
}
