#include "updater/Download.h"
#include "updater/HttpTransfer.h"
#include "updater/Install.h"

#include "tests/peers/CannedHttpPeer.h"
#include "tests/peers/NginxPeer.h"
#include "tests/updater/InstallerFixture.h"

#include <gtest/gtest.h>

#include <QtCore/QFile>
#include <QtCore/QTemporaryDir>

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

class UpdaterDownload : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_dir.isValid());
        ASSERT_TRUE(m_installer.Make(m_dir.path() + "/www", Marker()));
        ASSERT_TRUE(m_nginx.Start(m_dir.path() + "/www"));
        setenv("XDG_CACHE_HOME", (m_dir.path() + "/cache").toLocal8Bit().constData(), 1);
        mkdir((m_dir.path() + "/cache").toLocal8Bit().constData(), 0700);
        std::string reason;
        m_folder = PrivateDownloadFolder(&reason);
        ASSERT_FALSE(m_folder.empty()) << reason;
    }

    QString Marker() const { return m_dir.path() + "/marker"; }

    // Downloads base + "full/Setup.exe" and its signature into the private folder.
    bool Fetch(const std::string& base, std::vector<int>* reports)
    {
        const std::string url = base + "full/Setup.exe";
        std::string signature;
        return DownloadUrl(url, m_folder + "Setup.exe", [&](int value) { reports->push_back(value); }) == 1 &&
               DownloadSmall(url + ".sig", 4096, &signature) &&
               FixtureWrite(m_folder + "Setup.exe.sig", signature);
    }

    static bool FixtureWrite(const std::string& path, const std::string& bytes)
    {
        return InstallerFixture::Write(QString::fromStdString(path), QByteArray::fromStdString(bytes));
    }

    QTemporaryDir m_dir;
    InstallerFixture m_installer;
    mirelpeers::NginxPeer m_nginx;
    std::string m_folder;
};

std::string Canned(const std::string& status, const std::string& headers, const std::string& body)
{
    return "HTTP/1.1 " + status + "\r\n" + headers + "Connection: close\r\n\r\n" + body;
}

}  // namespace

TEST_F(UpdaterDownload, SignedInstallerIsDownloadedVerifiedAndStarted)
{
    std::vector<int> reports;
    ASSERT_TRUE(Fetch(m_nginx.Url("/").toStdString(), &reports));
    ASSERT_GE(reports.size(), 3u);  // 20 KB in blocks of at most 10 KiB
    EXPECT_EQ(reports.back(), kDownloadDone);
    EXPECT_EQ(reports[reports.size() - 2], 100);
    for (size_t i = 1; i + 1 < reports.size(); ++i)
        EXPECT_LE(reports[i - 1], reports[i]);

    struct stat folder;
    ASSERT_EQ(stat(m_folder.c_str(), &folder), 0);
    EXPECT_EQ(folder.st_mode & 0777, 0700u);

    pid_t pid = 0;
    std::string reason;
    ASSERT_TRUE(StartVerifiedInstaller(m_folder + "Setup.exe", m_installer.Path("pub.pem"), &pid, &reason))
        << reason;
    int status = -1;
    ASSERT_EQ(waitpid(pid, &status, 0), pid);
    EXPECT_EQ(WEXITSTATUS(status), 0);
    QFile marker(Marker());
    ASSERT_TRUE(marker.open(QIODevice::ReadOnly));
    EXPECT_EQ(marker.readAll().trimmed().toStdString(), m_folder + "Setup.exe 0");
}

// The socket is read in pieces larger than a block: the sink still gets every byte in order, in
// blocks of at most kBlockBytes.
TEST_F(UpdaterDownload, TheSinkGetsTheBodyInBlocksOfAtMostTheReadSize)
{
    QByteArray body(300000, '\0');
    for (int i = 0; i < body.size(); ++i)
        body[i] = static_cast<char>(i * 7 + i / 251);
    ASSERT_TRUE(FixtureWrite((m_dir.path() + "/www/big.bin").toStdString(), body.toStdString()));
    HttpTransfer transfer("");
    std::string received;
    size_t largest = 0;
    ASSERT_EQ(transfer.Get(m_nginx.Url("/big.bin").toStdString(),
                           [&](const char* data, size_t n) {
                               largest = std::max(largest, n);
                               received.append(data, n);
                               return true;
                           }),
              200);
    EXPECT_EQ(received, body.toStdString());
    EXPECT_LE(largest, static_cast<size_t>(HttpTransfer::kBlockBytes));
}

TEST_F(UpdaterDownload, NothingStartsWithoutAValidSignatureAndKey)
{
    std::vector<int> reports;
    ASSERT_TRUE(Fetch(m_nginx.Url("/tampered/").toStdString(), &reports));
    struct Case
    {
        std::string key;
        std::string why;
    };
    const Case cases[] = {
        {m_installer.Path("pub.pem"), "does not match"},
        {m_installer.Path("other-pub.pem"), "does not match"},
        {m_installer.Path("full/Setup.exe"), "not an Ed25519 key"},
        {m_installer.Path("missing.pem"), "cannot be read"},
        {"", "no public key"},
    };
    for (const Case& c : cases) {
        pid_t pid = 0;
        std::string reason;
        EXPECT_FALSE(StartVerifiedInstaller(m_folder + "Setup.exe", c.key, &pid, &reason)) << c.key;
        EXPECT_NE(reason.find(c.why), std::string::npos) << reason;
    }
    struct stat info;
    ASSERT_EQ(stat((m_folder + "Setup.exe").c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0111, 0u);

    // A signature file cut short, and an installer reached through a link, are refused as well.
    ASSERT_TRUE(FixtureWrite(m_folder + "Setup.exe.sig", "short"));
    pid_t pid = 0;
    std::string reason;
    EXPECT_FALSE(StartVerifiedInstaller(m_folder + "Setup.exe", m_installer.Path("pub.pem"), &pid, &reason));
    ASSERT_EQ(symlink(m_installer.Path("full/Setup.exe").c_str(), (m_folder + "Link.exe").c_str()), 0);
    ASSERT_EQ(symlink(m_installer.Path("full/Setup.exe.sig").c_str(), (m_folder + "Link.exe.sig").c_str()),
              0);
    EXPECT_FALSE(StartVerifiedInstaller(m_folder + "Link.exe", m_installer.Path("pub.pem"), &pid, &reason));
    EXPECT_FALSE(QFile::exists(Marker()));
}

TEST_F(UpdaterDownload, ServerAnswersThatFailOrPass)
{
    DownloadOptions small;
    small.maxBytes = 100;
    small.stallSeconds = 5;
    const std::string hundred(100, 'x');
    struct Case
    {
        std::string answer;
        int result;
        size_t requests;
        std::vector<int> reports;
    };
    const Case cases[] = {
        {Canned("404 Not Found", "Content-Length: 0\r\n", ""), 0, 10, {}},
        {Canned("200 OK", "Content-Length: 101\r\n", std::string(101, 'x')), 0, 1, {}},
        {Canned("200 OK", "Content-Length: 100\r\n", hundred), 1, 2, {100, kDownloadDone}},
        {Canned("200 OK", "", hundred), 1, 2, {0, kDownloadDone}},
        {Canned("200 OK", "", hundred + "y"), 0, 2, {}},
        {Canned("200 OK", "Content-Length: 80\r\n", std::string(30, 'x')), 0, 2, {}},
    };
    for (const Case& c : cases) {
        mirelpeers::CannedHttpPeer peer;
        ASSERT_TRUE(peer.Start(c.answer));
        std::vector<int> reports;
        EXPECT_EQ(DownloadUrl(
                      peer.Url("/full/Setup.exe"), m_folder + "Setup.exe",
                      [&](int value) { reports.push_back(value); }, small),
                  c.result)
            << c.answer.substr(0, 40);
        if (c.requests > 0) {
            EXPECT_EQ(peer.Requests().size(), c.requests) << c.answer.substr(0, 40);
        }
        if (c.result == 1) {
            EXPECT_EQ(reports, c.reports) << c.answer.substr(0, 40);
        } else {
            EXPECT_TRUE(reports.empty() || reports.back() != kDownloadDone);
        }
        for (const std::string& request : peer.Requests()) {
            if (c.requests == 10) {
                EXPECT_EQ(request.rfind("HEAD ", 0), 0u);
            }
        }
    }
    EXPECT_EQ(DownloadUrl("", m_folder + "Setup.exe", [](int) {}), 0);
}

TEST_F(UpdaterDownload, PrivateFolderIsMadePrivateAndNeverALink)
{
    ASSERT_EQ(chmod(m_folder.c_str(), 0755), 0);
    std::string reason;
    EXPECT_EQ(PrivateDownloadFolder(&reason), m_folder);
    struct stat info;
    ASSERT_EQ(stat(m_folder.c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0700u);

    const std::string other = (m_dir.path() + "/other").toStdString();
    ASSERT_EQ(mkdir(other.c_str(), 0700), 0);
    ASSERT_EQ(mkdir((other + "/real").c_str(), 0700), 0);
    ASSERT_EQ(symlink((other + "/real").c_str(), (other + "/mirel-upgrade").c_str()), 0);
    setenv("XDG_CACHE_HOME", other.c_str(), 1);
    EXPECT_EQ(PrivateDownloadFolder(&reason), "");
    EXPECT_NE(reason.find("not a folder of this user"), std::string::npos);

    // A new user's cache folder, named but not made yet, is made with its parents.
    const std::string fresh = (m_dir.path() + "/newhome/.cache").toStdString();
    setenv("XDG_CACHE_HOME", fresh.c_str(), 1);
    EXPECT_EQ(PrivateDownloadFolder(&reason), fresh + "/mirel-upgrade/") << reason;
    ASSERT_EQ(stat((fresh + "/mirel-upgrade").c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0700u);
}
