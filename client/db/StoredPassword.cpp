#include "client/db/StoredPassword.h"

#include "client/core/ClientConfig.h"
#include "client/db/DbLog.h"
#include "client/db/DbPaths.h"

#include <cryptopp/aes.h>
#include <cryptopp/filters.h>
#include <cryptopp/gcm.h>
#include <cryptopp/hex.h>
#include <cryptopp/modes.h>
#include <cryptopp/osrng.h>

#include <QtCore/QDir>
#include <QtCore/QFile>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace {

const char kWrapPrefix[] = "W1:";
constexpr size_t kInstallationKeySize = 32;
constexpr size_t kNonceSize = 12;
constexpr size_t kTagSize = 16;

void AccountKey(const std::string& keyText, CryptoPP::byte (&key)[16], CryptoPP::byte (&iv)[16])
{
    const QString fill = ReadConfigString("StoredPasswordFill", "StoredPasswordFill", "0");
    const char fillByte = fill.isEmpty() ? '0' : static_cast<char>(fill.at(0).toLatin1());
    std::memset(key, static_cast<unsigned char>(fillByte), sizeof key);
    std::memcpy(key, keyText.data(), std::min(keyText.size(), sizeof key));
    const QByteArray vector = ReadConfigString("StoredPasswordIV", "StoredPasswordIV", "417259").toLatin1();
    std::memset(iv, 0, sizeof iv);
    std::memcpy(iv, vector.constData(), std::min(static_cast<size_t>(vector.size()), sizeof iv));
}

bool ReadAll(int fd, unsigned char* out, size_t size)
{
    size_t done = 0;
    while (done < size) {
        const ssize_t n = ::read(fd, out + done, size - done);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        done += static_cast<size_t>(n);
    }
    return true;
}

bool WriteAll(int fd, const unsigned char* data, size_t size)
{
    size_t done = 0;
    while (done < size) {
        const ssize_t n = ::write(fd, data + done, size - done);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        done += static_cast<size_t>(n);
    }
    return true;
}

// The installation key: read from its file, or made and written (mode 0600) when there is none yet.
bool InstallationKey(CryptoPP::SecByteBlock& key)
{
    const std::string path = StoredPassword::KeyFilePath();
    const char* function = "StoredPassword::InstallationKey";
    key.resize(kInstallationKeySize);
    for (int attempt = 0; attempt < 2; ++attempt) {
        int fd = ::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
        if (fd >= 0) {
            struct stat info;
            const bool ok = ::fstat(fd, &info) == 0 && S_ISREG(info.st_mode) &&
                            info.st_size == static_cast<off_t>(kInstallationKeySize) &&
                            ReadAll(fd, key.data(), key.size());
            ::close(fd);
            if (!ok)
                DB_LOG(0, function, "%s", "the installation key file is damaged");
            return ok;
        }
        QDir().mkpath(QFile::decodeName(QByteArray::fromStdString(path.substr(0, path.rfind('/')))));
        fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
        if (fd < 0) {
            if (errno == EEXIST)
                continue;  // made by another process meanwhile: read it
            DB_LOG(0, function, "%s", "the installation key file cannot be made");
            return false;
        }
        CryptoPP::AutoSeededRandomPool random;
        random.GenerateBlock(key.data(), key.size());
        const bool written = WriteAll(fd, key.data(), key.size()) && ::fsync(fd) == 0;
        ::close(fd);
        if (!written) {
            ::unlink(path.c_str());
            DB_LOG(0, function, "%s", "the installation key file cannot be written");
            return false;
        }
        return true;
    }
    return false;
}

std::string Hex(const std::string& bytes)
{
    std::string out;
    CryptoPP::StringSource(bytes, true, new CryptoPP::HexEncoder(new CryptoPP::StringSink(out), true));
    return out;
}

std::string Unhex(const std::string& text)
{
    std::string out;
    CryptoPP::StringSource(text, true, new CryptoPP::HexDecoder(new CryptoPP::StringSink(out)));
    return out;
}

}  // namespace

namespace StoredPassword {

std::string KeyFilePath()
{
    return QFile::encodeName(DbPaths::UserDataRoot() + QLatin1String("Public/DB/password.key")).toStdString();
}

bool IsWrapped(const std::string& stored)
{
    return stored.compare(0, std::strlen(kWrapPrefix), kWrapPrefix) == 0;
}

std::string ProtectForAccount(const std::string& password, const std::string& keyText)
{
    CryptoPP::byte key[16];
    CryptoPP::byte iv[16];
    AccountKey(keyText, key, iv);
    CryptoPP::CFB_Mode<CryptoPP::AES>::Encryption cipher(key, sizeof key, iv);
    std::string out;
    CryptoPP::StringSource(password, true,
                           new CryptoPP::StreamTransformationFilter(
                               cipher, new CryptoPP::HexEncoder(new CryptoPP::StringSink(out), true)));
    return out;
}

std::string RecoverForAccount(const std::string& protectedText, const std::string& keyText)
{
    CryptoPP::byte key[16];
    CryptoPP::byte iv[16];
    AccountKey(keyText, key, iv);
    const std::string bytes = Unhex(protectedText);
    CryptoPP::CFB_Mode<CryptoPP::AES>::Decryption cipher(key, sizeof key, iv);
    std::string out;
    CryptoPP::StringSource(bytes, true,
                           new CryptoPP::StreamTransformationFilter(cipher, new CryptoPP::StringSink(out)));
    return out;
}

}  // namespace StoredPassword

std::string EncryptStoredPassword(const std::string& password, const std::string& keyText)
{
    if (password.empty())
        return std::string();
    const std::string inner = StoredPassword::ProtectForAccount(password, keyText);
    CryptoPP::SecByteBlock key;
    if (!InstallationKey(key))
        return inner;
    try {
        CryptoPP::AutoSeededRandomPool random;
        CryptoPP::byte nonce[kNonceSize];
        random.GenerateBlock(nonce, sizeof nonce);
        CryptoPP::GCM<CryptoPP::AES>::Encryption cipher;
        cipher.SetKeyWithIV(key, key.size(), nonce, sizeof nonce);
        std::string sealed;
        CryptoPP::StringSource(inner, true,
                               new CryptoPP::AuthenticatedEncryptionFilter(
                                   cipher, new CryptoPP::StringSink(sealed), false, kTagSize));
        return kWrapPrefix + Hex(std::string(reinterpret_cast<const char*>(nonce), sizeof nonce) + sealed);
    } catch (const CryptoPP::Exception& e) {
        DB_LOG(0, "EncryptStoredPassword", "%s", e.what());
    }
    return inner;
}

std::string DecryptStoredPassword(const std::string& stored, const std::string& keyText)
{
    if (!StoredPassword::IsWrapped(stored))
        return StoredPassword::RecoverForAccount(stored, keyText);
    const std::string bytes = Unhex(stored.substr(std::strlen(kWrapPrefix)));
    CryptoPP::SecByteBlock key;
    if (bytes.size() < kNonceSize + kTagSize || !InstallationKey(key))
        return std::string();
    try {
        CryptoPP::GCM<CryptoPP::AES>::Decryption cipher;
        cipher.SetKeyWithIV(key, key.size(), reinterpret_cast<const CryptoPP::byte*>(bytes.data()),
                            kNonceSize);
        std::string inner;
        CryptoPP::StringSource(bytes.substr(kNonceSize), true,
                               new CryptoPP::AuthenticatedDecryptionFilter(
                                   cipher, new CryptoPP::StringSink(inner),
                                   CryptoPP::AuthenticatedDecryptionFilter::DEFAULT_FLAGS, kTagSize));
        return StoredPassword::RecoverForAccount(inner, keyText);
    } catch (const CryptoPP::Exception&) {
        DB_LOG(1, "DecryptStoredPassword", "%s",
               "a stored password does not open with this installation's key");
    }
    return std::string();
}
