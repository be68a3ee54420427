#include "updater/Install.h"

#include "updater/UpgradeLog.h"

#include <openssl/evp.h>
#include <openssl/pem.h>

#include <fcntl.h>
#include <spawn.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>

extern char** environ;

namespace {

constexpr size_t kMaxSignatureBytes = 4096;
constexpr off_t kMaxInstallerBytes = 1048576000;

struct Fd
{
    int fd;
    ~Fd()
    {
        if (fd >= 0)
            close(fd);
    }
};

// Opens a regular file of this user without following a link; -1 with *reason otherwise.
int OpenOwnFile(const std::string& path, int flags, struct stat* info, std::string* reason)
{
    const int fd = open(path.c_str(), flags | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0) {
        *reason = path + ": " + std::strerror(errno);
        return -1;
    }
    if (fstat(fd, info) != 0 || !S_ISREG(info->st_mode) || info->st_uid != geteuid()) {
        *reason = path + " is not a regular file of this user";
        close(fd);
        return -1;
    }
    return fd;
}

bool ReadSmallFile(const std::string& path, std::string* text, std::string* reason)
{
    struct stat info;
    Fd fd{OpenOwnFile(path, O_RDONLY, &info, reason)};
    if (fd.fd < 0)
        return false;
    if (info.st_size > static_cast<off_t>(kMaxSignatureBytes)) {
        *reason = path + " is too large for a signature";
        return false;
    }
    text->resize(static_cast<size_t>(info.st_size));
    size_t done = 0;
    while (done < text->size()) {
        const ssize_t n = read(fd.fd, &(*text)[done], text->size() - done);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0) {
            *reason = path + " cannot be read";
            return false;
        }
        done += static_cast<size_t>(n);
    }
    return true;
}

}  // namespace

bool VerifyDetachedSignature(const unsigned char* data, size_t n, const std::string& signature,
                             const std::string& keyFile, std::string* reason)
{
    if (keyFile.empty()) {
        *reason = "no public key is configured";
        return false;
    }
    std::unique_ptr<FILE, int (*)(FILE*)> file(std::fopen(keyFile.c_str(), "re"), std::fclose);
    if (!file) {
        *reason = "the public key " + keyFile + " cannot be read";
        return false;
    }
    std::unique_ptr<EVP_PKEY, void (*)(EVP_PKEY*)> key(PEM_read_PUBKEY(file.get(), nullptr, nullptr, nullptr),
                                                       EVP_PKEY_free);
    if (!key || EVP_PKEY_get_id(key.get()) != EVP_PKEY_ED25519) {
        *reason = "the public key " + keyFile + " is not an Ed25519 key";
        return false;
    }
    std::unique_ptr<EVP_MD_CTX, void (*)(EVP_MD_CTX*)> context(EVP_MD_CTX_new(), EVP_MD_CTX_free);
    if (!context || EVP_DigestVerifyInit(context.get(), nullptr, nullptr, nullptr, key.get()) != 1) {
        *reason = "the signature check cannot be set up";
        return false;
    }
    if (EVP_DigestVerify(context.get(), reinterpret_cast<const unsigned char*>(signature.data()),
                         signature.size(), data, n) != 1) {
        *reason = "the signature does not match the installer";
        return false;
    }
    return true;
}

bool StartVerifiedInstaller(const std::string& installer, const std::string& keyFile, pid_t* pid,
                            std::string* reason)
{
    std::string signature;
    if (!ReadSmallFile(installer + ".sig", &signature, reason))
        return false;
    struct stat info;
    Fd fd{OpenOwnFile(installer, O_RDONLY, &info, reason)};
    if (fd.fd < 0)
        return false;
    if (info.st_size <= 0 || info.st_size > kMaxInstallerBytes) {
        *reason = installer + " has no acceptable size";
        return false;
    }
    const size_t size = static_cast<size_t>(info.st_size);
    void* bytes = mmap(nullptr, size, PROT_READ, MAP_PRIVATE, fd.fd, 0);
    if (bytes == MAP_FAILED) {
        *reason = installer + " cannot be mapped";
        return false;
    }
    const bool valid =
        VerifyDetachedSignature(static_cast<const unsigned char*>(bytes), size, signature, keyFile, reason);
    munmap(bytes, size);
    if (!valid)
        return false;
    if (fchmod(fd.fd, 0700) != 0) {
        *reason = installer + " cannot be made executable";
        return false;
    }
    // The path must still name the file that was checked.
    struct stat now;
    if (lstat(installer.c_str(), &now) != 0 || now.st_dev != info.st_dev || now.st_ino != info.st_ino) {
        *reason = installer + " was replaced during the check";
        return false;
    }
    char* const argv[] = {const_cast<char*>(installer.c_str()), nullptr};
    const int error = posix_spawn(pid, installer.c_str(), nullptr, nullptr, argv, environ);
    if (error != 0) {
        *reason = "创建进程失败, GetLastError() = " + std::to_string(error);
        return false;
    }
    return true;
}
