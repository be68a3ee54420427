/*
 * Turns the login server's answer text into the fields of the login record. The parser tells two
 * forms apart by their content: plain XML is read for its return code and description and counts
 * as a failed login, while anything else goes through DecodeAASAnswer with the last login password
 * before the XML is read. Values move through ReadPath, which leaves a field at its earlier value
 * when the element is absent, so the record's defaults survive a partial answer.
 */
#include "client/services/AAS/Msg_AAS2APP_Login.h"

#include "client/core/log/LogOne.h"
#include "client/core/rcs/RcsLogSlots.h"
#include "client/core/rcs/RcsSha256.h"
#include "client/services/AAS/AASLoginInfo.h"
#include "client/services/AAS/AASTextNumbers.h"
#include "xml/CXML.h"

#include <cryptopp/aes.h>
#include <cryptopp/modes.h>

#include <cstring>

namespace {

int HexDigit(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    // Any other character counts as 0 instead of failing, so "4g" becomes the byte 0x40.
    return 0;
}

// Reads the element text at the path into `out`; false (out untouched) when absent.
bool ReadPath(CXML& xml, const char* path, QString& out)
{
    std::string data;
    if (!xml.GetDataByPath(path, data))
        return false;
    out = QString::fromStdString(data);
    return true;
}

}  // namespace

const QStringList& Msg_AAS2APP_Login::ServerInfoKeys()
{
    static const QStringList keys = {
        QStringLiteral("xmppaddr"),
        QStringLiteral("tnllist"),
        QStringLiteral("tnluser"),
        QStringLiteral("tnlpwd"),
        QStringLiteral("cabsyncmlurl"),
        QStringLiteral("cabgroupurl"),
        QStringLiteral("portalurl"),
        QStringLiteral("sorvelurl"),
        QStringLiteral("voipaddr"),
        QStringLiteral("imspwd"),
        QStringLiteral("rifurl"),
        QStringLiteral("boshurl"),
        QStringLiteral("emailurl"),
        QStringLiteral("emailpcweburl"),
        QStringLiteral("mbportalurl"),
        QStringLiteral("mbplaturl"),
        QStringLiteral("popup_mini_window"),
    };
    return keys;
}

// Damaged input or a wrong password raises no error here: the result is then just unreadable
// bytes, and the caller finds out when the XML does not parse.
QByteArray DecodeAASAnswer(const QByteArray& hex, const QString& password)
{
    const std::string digest = Rcs::Sha256Hex(password.toUtf8().toStdString());
    CryptoPP::byte key[16];
    // The key is the digest's hex text, not its binary value: 16 of the 64 characters are copied
    // as they stand, so the letter case that Sha256Hex produces matters.
    std::memcpy(key, digest.data(), sizeof(key));

    const int size = hex.size() / 2;
    QByteArray bytes(size, '\0');
    for (int i = 0; i < size; ++i)
        bytes[i] = static_cast<char>((HexDigit(hex[2 * i]) << 4) | HexDigit(hex[2 * i + 1]));

    // ECB works on full 16-byte blocks only. With 70 hex characters, size is 35 and whole is 32;
    // the last 3 bytes stay as decoded.
    const size_t whole = static_cast<size_t>(size) / 16 * 16;
    if (whole > 0) {
        CryptoPP::ECB_Mode<CryptoPP::AES>::Decryption aes(key, sizeof(key));
        CryptoPP::byte* data = reinterpret_cast<CryptoPP::byte*>(bytes.data());
        aes.ProcessData(data, data, whole);
    }
    std::memset(key, 0, sizeof(key));
    // Cuts zero padding after the document; text without a zero byte is returned whole.
    const int zero = bytes.indexOf('\0');
    return zero < 0 ? bytes : bytes.left(zero);
}

bool Msg_AAS2APP_Login::parser(const char* text)
{
    static const char kFn[] = "Msg_AAS2APP_Login::parser";
    if (!text || !*text) {
        RCS_LOG(0, kFn, "%s", "parser string cannot be empty");
        return false;
    }
    const QByteArray answer(text);
    CXML xml;
    // Hexadecimal text cannot contain "<", so this test never takes a protected answer for a plain
    // one.
    if (answer.contains("<root>")) {
        // The plain form is the server's error document; it holds no secrets.
        if (!xml.SetDoc(text)) {
            RCS_LOG(0, kFn, "CXML SetDoc error:%s", text);
            return false;
        }
        QString value;
        if (ReadPath(xml, "/root/return", value))
            ret = AASLeadingNumber(value);
        ReadPath(xml, "/root/desc", desc);
        // False even though ret and desc may now be filled: a caller reads the reason for the
        // refusal from them.
        return false;
    }

    const QByteArray opened = DecodeAASAnswer(answer, GetLastLoginPassword());
    if (!xml.SetDoc(opened.constData())) {
        // The protected text is not logged: it carries the token under a password-derived key.
        RCS_LOG(0, kFn, "CXML SetDoc error:%s",
                ("<protected answer of " + QByteArray::number(answer.size()) + " characters>").constData());
        return false;
    }
    QString value;
    if (ReadPath(xml, "/root/loginfirsttime", value))
        loginfirsttime = AASLeadingNumber(value) != 0;
    if (ReadPath(xml, "/root/return", value))
        ret = AASLeadingNumber(value);
    ReadPath(xml, "/root/desc", desc);
    ReadPath(xml, "/root/userid", userid);
    ReadPath(xml, "/root/loginid", loginid);
    ReadPath(xml, "/root/token", token);
    if (ReadPath(xml, "/root/expiretime", value))
        expiretime = AASLeadingNumber(value);
    ReadPath(xml, "/root/nduid", nduid);
    ReadPath(xml, "/root/user", user);
    ReadPath(xml, "/root/lang", lang);

    for (const QString& key : ServerInfoKeys()) {
        const QByteArray path = "/root/serverinfo/" + key.toLatin1();
        // The skip matters because value is shared by all rounds: an absent key would otherwise be
        // stored with the text of the key before it.
        if (!ReadPath(xml, path.constData(), value))
            continue;
        // These two addresses are left out of the map when empty; another key that is present but
        // empty is stored as an empty string.
        if (value.isEmpty() && (key == QLatin1String("emailurl") || key == QLatin1String("emailpcweburl")))
            continue;
        serverinfo.insert(key, value);
    }
    return true;
}
