// The operator's data folder: a new folder gets the demo accounts (owner-only) and a certificate,
// a second start keeps both, a broken accounts.json is refused with its path, a certificate with a
// file gone is made again, stored ports leave out what is no port, and account names follow the
// "account", else the jid's local part, rule every server shares.
#include "operator/common/OperatorData.h"

#include "tests/common/TestSupport.h"

#include <gtest/gtest.h>

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QJsonArray>
#include <QtCore/QJsonDocument>

#include <sys/stat.h>

using mirelpeers::AccountsOf;
using mirelpeers::OperatorData;

namespace {

// A file that cannot be opened reads as empty bytes, so two missing files would compare equal; the
// first test checks that the certificate files exist before it compares their contents.
QByteArray ReadAll(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// The ASSERT needs a void function and on failure leaves only this helper, so the calling test
// goes on. The bytes reach the disk when the QFile is destroyed at the end, before the caller
// reads the path again.
void Write(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(bytes);
}

}  // namespace

TEST(OperatorData, NewFolderGetsPrivateDemoAccountsAndACertificateThatASecondStartKeeps)
{
    mireltest::TempFolder tmp;
    // Neither "a" nor "a/b" exists yet, so Open has to make the parent folders too.
    const QString dir = tmp.FilePath("a/b/operator");
    OperatorData data;
    QString error;
    ASSERT_TRUE(data.Open(dir, &error)) << error.toStdString();
    EXPECT_EQ(data.Dir(), dir);
    EXPECT_EQ(data.Domain(), "mirel.test");
    struct stat st = {};
    ASSERT_EQ(::stat(QFile::encodeName(dir + "/accounts.json").constData(), &st), 0);
    // st_mode also carries the file type; the mask leaves just the permission bits to compare.
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    QStringList names;
    for (const auto& account : data.Accounts())
        names << account.name + ":" + account.password;
    // The lists are compared in order, so the order of the accounts counts as well as their names
    // and passwords.
    EXPECT_EQ(names, (QStringList{"alice:alice-password", "bob:bob-password", "carol:carol-password"}));
    for (const QString& file : {data.CaFile(), data.CertFile(), data.KeyFile()})
        EXPECT_TRUE(QFile::exists(file)) << file.toStdString();

    // An edited accounts.json and the certificate stay as they are.
    Write(dir + "/accounts.json", R"({"domain": "example.org", "accounts": [{"jid": "carol@example.org"}]})");
    // Taken before the second Open, so a certificate made anew there would show as different bytes
    // below.
    const QByteArray ca = ReadAll(data.CaFile());
    OperatorData again;
    ASSERT_TRUE(again.Open(dir, &error)) << error.toStdString();
    EXPECT_EQ(again.Domain(), "example.org");
    ASSERT_EQ(again.Accounts().size(), 1);
    EXPECT_EQ(again.Accounts().first().name, "carol");
    EXPECT_EQ(ReadAll(again.CaFile()), ca);
}

TEST(OperatorData, ABrokenAccountsFileIsRefusedWithItsPath)
{
    mireltest::TempFolder tmp;
    // The first text is cut off and does not parse; the second is valid JSON, but its root is an
    // array instead of an object.
    for (const QByteArray& text : {QByteArray("{\"accounts\": ["), QByteArray("[1, 2]")}) {
        Write(tmp.FilePath("accounts.json"), text);
        OperatorData data;
        QString error;
        EXPECT_FALSE(data.Open(tmp.Path(), &error)) << text.constData();
        EXPECT_TRUE(error.startsWith(tmp.FilePath("accounts.json") + ": ")) << error.toStdString();
    }
}

TEST(OperatorData, ACertificateWithAFileGoneIsMadeAgainAsAWhole)
{
    mireltest::TempFolder tmp;
    OperatorData data;
    QString error;
    ASSERT_TRUE(data.Open(tmp.Path(), &error)) << error.toStdString();
    const QByteArray ca = ReadAll(data.CaFile());
    // Only the key goes, yet the CA is expected to differ afterwards: the files are replaced as a
    // set, not filled in one by one.
    ASSERT_TRUE(QFile::remove(data.KeyFile()));
    ASSERT_TRUE(data.Open(tmp.Path(), &error)) << error.toStdString();
    EXPECT_TRUE(QFile::exists(data.KeyFile()));
    EXPECT_NE(ReadAll(data.CaFile()), ca);
}

TEST(OperatorData, StoredPortsComeBackAndWhatIsNoPortIsLeftOut)
{
    mireltest::TempFolder tmp;
    OperatorData data;
    QString error;
    ASSERT_TRUE(data.Open(tmp.Path(), &error)) << error.toStdString();
    EXPECT_TRUE(data.StoredPorts().isEmpty());
    ASSERT_TRUE(data.StorePorts({{"xmpp", 5222}, {"auth", 65535}}));
    // 65535 is the highest port number and must be kept; 65536 below is the first one past it.
    EXPECT_EQ(data.StoredPorts(), (QMap<QString, int>{{"xmpp", 5222}, {"auth", 65535}}));

    // The file is changed behind the open object, and no Open follows: StoredPorts has to read it
    // afresh on each call. "80" is left out because it is a string, although it spells a valid
    // port.
    Write(tmp.FilePath("ports.json"),
          R"({"xmpp": 5222, "zero": 0, "big": 65536, "text": "80", "minus": -1})");
    EXPECT_EQ(data.StoredPorts(), (QMap<QString, int>{{"xmpp", 5222}}));
    Write(tmp.FilePath("ports.json"), "not json");
    EXPECT_TRUE(data.StoredPorts().isEmpty());
}

// What the operator keeps is its own: a folder an earlier version left open to every local user
// (0755, its accounts 0644) is closed at the next start, and every file it writes there is 0600.
TEST(OperatorData, TheFolderAndEverythingWrittenInItAreTheOwnersOnly)
{
    mireltest::TempFolder tmp;
    const QString dir = tmp.FilePath("operator");
    ASSERT_TRUE(QDir().mkpath(dir));
    // The mode is set explicitly because the one mkpath gives depends on the process's umask.
    ASSERT_EQ(::chmod(QFile::encodeName(dir).constData(), 0755), 0);
    Write(dir + "/accounts.json", R"({"accounts": [{"jid": "carol@mirel.test", "password": "pw"}]})");
    ASSERT_EQ(::chmod(QFile::encodeName(dir + "/accounts.json").constData(), 0644), 0);
    OperatorData data;
    QString error;
    ASSERT_TRUE(data.Open(dir, &error)) << error.toStdString();
    ASSERT_TRUE(data.StorePorts({{"xmpp", 5222}}));
    // A failed stat gives 0, which matches neither 0700 nor 0600, so a missing path fails its
    // check.
    const auto mode = [](const QString& path) {
        struct stat st = {};
        return ::stat(QFile::encodeName(path).constData(), &st) == 0 ? (st.st_mode & 0777) : 0u;
    };
    EXPECT_EQ(mode(dir), 0700u);
    EXPECT_EQ(mode(dir + "/tls"), 0700u);
    const QStringList files =
        QStringList{"accounts.json", "ports.json", "operator.db"} + QDir(dir + "/tls").entryList(QDir::Files);
    // Three names are fixed, so at least three must come from the tls folder; an empty listing
    // there cannot pass unnoticed.
    ASSERT_GE(files.size(), 6);
    for (const QString& file : files) {
        // The list mixes names from both folders. A name missing from the top folder is looked for
        // in tls, and one found in neither fails through mode 0.
        const QString path = QFile::exists(dir + "/" + file) ? dir + "/" + file : dir + "/tls/" + file;
        EXPECT_EQ(mode(path), 0600u) << file.toStdString();
    }
    // The accounts were written again (a SIP password each), still the owner's only.
    EXPECT_TRUE(ReadAll(dir + "/accounts.json").contains("sipPassword"));
}

TEST(OperatorAccounts, TheNameIsTheAccountElseTheJidsLocalPart)
{
    const QJsonObject config = QJsonDocument::fromJson(R"({"accounts": [
        {"account": "a1", "jid": "other@d", "password": "p1"},
        {"jid": "bob@d", "password": "p2", "token": "t"},
        {"jid": "plain"},
        {"password": "p4"},
        "not an object"
    ]})")
                                   .object();
    const auto accounts = AccountsOf(config);
    // Even the entry that is not an object keeps its place, with empty fields. The size must match
    // before the loop below indexes accounts and expected by the same position.
    ASSERT_EQ(accounts.size(), 5);
    const struct
    {
        const char* name;
        const char* jid;
        const char* password;
    } expected[] = {{"a1", "other@d", "p1"},
                    {"bob", "bob@d", "p2"},
                    {"plain", "plain", ""},
                    {"", "", "p4"},
                    {"", "", ""}};
    for (int i = 0; i < accounts.size(); ++i) {
        EXPECT_EQ(accounts[i].name, expected[i].name) << i;
        EXPECT_EQ(accounts[i].jid, expected[i].jid) << i;
        EXPECT_EQ(accounts[i].password, expected[i].password) << i;
    }
    // Keys without a field of their own, such as "token", stay readable through the entry.
    EXPECT_EQ(accounts[1].entry.value("token").toString(), "t");
    EXPECT_TRUE(AccountsOf(QJsonObject()).isEmpty());
}
