// Fixture of the settings dialog suites: a private settings store with the databases of user
// "u1" (loaded afresh before each test), a recording stand-in of the services the dialog asks and
// of the microblog service, the dialog made anew for each test, and a watch that reads and answers
// the message and tip boxes a step opens.
#pragma once

#include "client/UI/Base/TipDlg.h"
#include "client/UI/Base/XMessageBox.h"
#include "client/UI/Settings/SettingsDlgServices.h"
#include "client/UI/Settings/SettingsMicroblog.h"
#include "client/UI/Settings/SystemSettingsDlg.h"
#include "client/db/DBAPI.h"
#include "client/db/DBAccount.h"
#include "client/db/KovSetting.h"
#include "tests/client/UI/common/UiTestSupport.h"
#include "tests/client/db/SettingsTestSupport.h"

#include <gtest/gtest.h>

#include <QtCore/QDataStream>
#include <QtCore/QStringList>
#include <QtCore/QTimer>
#include <QtWidgets/QApplication>

#include <functional>

namespace settingsui {

// Replaces what the settings dialog talks to, so that its tests need no server, registry or
// network. Tests set the public fields that the fakes' getters return and read the requests back
// as short texts, in the order in which they were made. The fixture opens the user's databases,
// lays out sound files, installs both fakes and then fetches the dialog; it takes them down in the
// reverse direction. The fakes' setters only record, so a value the dialog sends does not come
// back from a getter unless the test sets the field.
class FakeServices : public KOVXU::SettingsDlgServices
{
public:
    bool offline = false;
    QString mobile = "13800001111";
    QString email;
    QString toBeBind;
    QString home = "1";
    int friendPrivacy = 1;
    int autoConfirmFriend = 2;
    bool dnd = false;
    QString dndBegin = "07:00";
    QString dndEnd = "09:00";
    bool autoConfirm = false;
    bool account = true;
    bool remembers = true;
    bool autoLogin = false;
    bool autoRun = false;
    int dataPlace = 1;
    QStringList busyCombinations;  // "flags/key" the probe refuses
    bool bindPageThere = false;    // the microblog gateway's binding page answers
    // Keeps the parent handed to OpenBindPage, null until that call; the pointer is not owned.
    QWidget* openedOver = nullptr;
    QStringList calls;

    bool IsOffline() override { return offline; }
    QString GetUserID() override { return "u1"; }
    QString GetPrimaryMobile() override { return mobile; }
    QString GetEmail() override { return email; }
    QString GetToBeBindValue() override { return toBeBind; }
    QString GetHomeLocation() override { return home; }
    int GetFriendPrivacy() override { return friendPrivacy; }
    int GetAutoConfirmFriend() override { return autoConfirmFriend; }
    void RequestGetSelfInfo() override { calls << "self info"; }
    void RequestUpdateSelfInfo(const QString& mail, const QString& pending, int privacy, int fp,
                               int ac) override
    {
        // Null and empty strings are recorded differently: a null one reads "[unset]", an empty
        // one "[]". This lets a test tell a value left out of the update from one that is being
        // cleared.
        calls << QString("profile [%1] [%2] %3 %4 %5")
                     .arg(mail.isNull() ? "unset" : mail, pending.isNull() ? "unset" : pending)
                     .arg(privacy)
                     .arg(fp)
                     .arg(ac);
    }
    // Reports success whatever the period is; the enabled argument alone tells whether it is on.
    bool GetSMSDNDInfo(bool& enabled, QString& begin, QString& end) override
    {
        enabled = dnd;
        begin = dndBegin;
        end = dndEnd;
        return true;
    }
    bool SetSMSDNDInfo(bool enable, const QString& begin, const QString& end) override
    {
        // The flag is recorded as a digit, giving for example "dnd 1" followed by the two times
        // exactly as the dialog passed them.
        calls << QString("dnd %1 %2 %3").arg(enable).arg(begin, end);
        return true;
    }
    bool GetAutoConfirm() override { return autoConfirm; }
    bool QueryComConfig() override
    {
        calls << "query common";
        return true;
    }
    bool SetComConfig(int feeds, bool strangers, bool confirm) override
    {
        calls << QString("common %1 %2 %3").arg(feeds).arg(strangers).arg(confirm);
        return true;
    }
    bool ModifyPwd(const QString& o, const QString& n) override
    {
        calls << QString("password %1 %2").arg(o, n);
        return true;
    }
    void SetFeedConfig(bool reject) override { calls << QString("feed reject %1").arg(reject); }
    void QueryFeedConfig() override { calls << "query feed"; }
    bool GetAccountAutoLogin(bool& r, bool& a) override
    {
        // The two flags are filled in even when account is false, so the caller has to look at the
        // returned value to know whether they count.
        r = remembers;
        a = autoLogin;
        return account;
    }
    void SetAccountAutoLogin(bool a) override { calls << QString("auto login %1").arg(a); }
    bool IsAutoRun() override { return autoRun; }
    void SetAutoRun(bool on) override { calls << QString("auto run %1").arg(on); }
    int GetUserDataPathType() override { return dataPlace; }
    QString GetUserDataRoot() override { return "/tmp/"; }
    // True means that the combination is free. One without flags or without a key is refused, as
    // is one listed in busyCombinations: with "3/90" in the list, flags 3 and key 90 give false.
    // The probe is recorded before the decision, so refused ones show up too.
    bool IsHotKeyReg(QWidget*, int id, unsigned flags, unsigned key) override
    {
        calls << QString("probe %1 %2/%3").arg(id).arg(flags).arg(key);
        return flags != 0 && key != 0 && !busyCombinations.contains(QString("%1/%2").arg(flags).arg(key));
    }
    bool ProbeBindPage(const QString& url) override
    {
        calls << "probe page " + url;
        return bindPageThere;
    }
    void OpenBindPage(QWidget* parent, const QString& title, const QString& url) override
    {
        calls << QString("open page %1 %2").arg(title, url);
        openedOver = parent;
    }

    // Returns the calls since the last Take and empties the record. Tests use it both to read a
    // step's calls and to throw away those of the preparation.
    QStringList Take()
    {
        QStringList c = calls;
        calls.clear();
        return c;
    }
};

// The microblog side works with callbacks instead of signals. The fake keeps the functions the
// dialog hands over, and a test calls them itself to play a change or a result at the moment it
// chooses.
class FakeMicroblog : public KOVXU::SettingsMicroblog
{
public:
    bool service = true;
    KOVXU::MicroblogPlatformState sina{true, false, "weibo-me"};
    std::function<void()> listener;
    // Holds the callback of the latest registration; registering again replaces the one before.
    std::function<void(int)> pending;
    QStringList calls;

    bool HasService() override { return service; }
    void SetSecondListener(const std::function<void()>& l) override { listener = l; }
    KOVXU::MicroblogPlatformState Platform(const QString& type) override
    {
        // Just this one type has a state that tests can set. Any other name gets a default-made
        // state.
        return type == "SINA_WEIBO" ? sina : KOVXU::MicroblogPlatformState();
    }
    QString LoginToken() override { return "token"; }
    bool HasRequester() override { return service; }
    void SetPlatformState(const QString& type, int state) override
    {
        calls << QString("state %1 %2").arg(type).arg(state);
    }
    // A fixed number keeps the recorded text predictable: unbinding reads "unbind 7" and the
    // platform type.
    int GetNextSequenceId() override { return 7; }
    void UnBindThridPlatform(int seq, const QString& type, const QString&, const QString&) override
    {
        calls << QString("unbind %1 %2").arg(seq).arg(type);
    }
    void QueryPlatList() override { calls << "query list"; }
    // The object passed along is ignored, so destroying it does not cancel the stored callback. A
    // test must not call pending after the dialog is gone.
    void RegisterResultCallback(const QString& type, QObject*,
                                const std::function<void(int)>& result) override
    {
        calls << "watch " + type;
        pending = result;
    }
};

// Holds the fakes as members, so they outlive the dialog, which TearDown deletes before the
// members go.
class SettingsDialogFixture : public settingstest::SettingsFixture
{
protected:
    void SetUp() override
    {
        SettingsFixture::SetUp();
        // A fatal failure here ends SetUp, and the test body is then skipped while TearDown still
        // runs. The user's database is opened before the reads below, which load that user's
        // settings.
        ASSERT_EQ(DBAPI::init("u1"), 1);
        DBAccount::init();
        KovSetting* store = KovSetting::GetInstance();
        store->SetUserID("u1");
        ASSERT_EQ(store->ReadUserSetting2DB(), 1);
        ASSERT_EQ(store->ReadSysSetting2DB(), 1);
        // The built-in sounds lie in "../Resources/Audio" of the working folder, as beside the program.
        savedCurrent = QDir::currentPath();
        const QString audio = tmp.path() + "/install/Resources/Audio/";
        ASSERT_TRUE(QDir().mkpath(audio));
        for (const char* name : {"friendmsg.wav", "groupmsg.wav", "friendonline.wav", "system.wav"}) {
            QFile f(audio + name);
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
            f.write(SilentWav());
        }
        // The built-in sound paths are relative and start with "..", so they resolve to the files
        // just written when programDir is a folder directly inside install.
        QDir::setCurrent(programDir);
        // Both fakes are installed before the dialog is fetched, so that one made by GetInstance
        // finds them from its first call on.
        KOVXU::SettingsDlgServices::setInstance(&services);
        KOVXU::SettingsMicroblog::setInstance(&microblog);
        dlg = KOVXU::SystemSettingsDlg::GetInstance();
        // The button groups number their buttons once the event loop has run.
        QApplication::processEvents();
    }
    void TearDown() override
    {
        // The dialog goes first, while the fakes are still installed and can answer anything it
        // asks on its way out. Deleting the single instance is also what gives the next test a new
        // one.
        delete KOVXU::SystemSettingsDlg::GetInstance();
        dlg = nullptr;
        KOVXU::SettingsMicroblog::setInstance(nullptr);
        KOVXU::SettingsDlgServices::setInstance(nullptr);
        QDir::setCurrent(savedCurrent);
        delete accountDBCon;
        // Cleared together with the delete, so that the next SetUp does not meet a pointer to a
        // connection that is gone.
        accountDBCon = nullptr;
        delete sysDBCon;
        sysDBCon = nullptr;
        SettingsFixture::TearDown();
    }

    // A short silent sound: mono, 8 kHz, 16 bit, 80 samples.
    static QByteArray SilentWav()
    {
        QByteArray wav;
        QDataStream out(&wav, QIODevice::WriteOnly);
        // WAV numbers are little-endian, while a QDataStream writes big-endian unless told
        // otherwise.
        out.setByteOrder(QDataStream::LittleEndian);
        // 80 samples of 2 bytes each make 160 bytes.
        const quint32 data = 160;
        // writeRawData puts down the four letters alone; the stream operator would add a length in
        // front of them.
        out.writeRawData("RIFF", 4);
        // The size field leaves out its own 8 leading bytes: the 44-byte header counts as 36, so
        // 196 is written for a file of 204 bytes.
        out << quint32(36 + data);
        out.writeRawData("WAVEfmt ", 8);
        // The casts fix the width of each field. In order: a format block of 16 bytes, plain PCM,
        // one channel, 8000 samples and 16000 bytes a second, 2 bytes a sample, 16 bits.
        out << quint32(16) << quint16(1) << quint16(1) << quint32(8000) << quint32(16000) << quint16(2)
            << quint16(16);
        out.writeRawData("data", 4);
        out << data;
        // The samples are appended behind the stream's back, so nothing may be streamed after this
        // line: the stream's own position still stands at the end of the header.
        wav.append(QByteArray(data, '\0'));
        return wav;
    }

    // The stored value of a user key, or "-" when none is stored.
    static QString Stored(const char* key, int scope = KovSetting::kUserScope)
    {
        // The "-" is the default passed to the lookup, so a test can tell a missing key from one
        // stored as an empty text.
        return KovSetting::GetInstance()->GetStringValue(QString::fromUtf8(key), "-", scope);
    }
    static void Store(const char* key, const QString& value)
    {
        KovSetting::GetInstance()->SetStringValue(QString::fromUtf8(key), value, KovSetting::kUserScope);
    }
    // The settings as a new login finds them: written to the database and read back.
    static void Reload()
    {
        KovSetting* store = KovSetting::GetInstance();
        // A failed assertion leaves this helper but not the test that called it, which goes on
        // with the settings as they are.
        ASSERT_EQ(store->ReadUserSetting2DB(), 1);
        ASSERT_EQ(store->ReadSysSetting2DB(), 1);
    }

    // The text of the message or tip box that act opens (empty when none opens), closing it.
    static QString BoxOf(const std::function<void()>& act) { return uitest::BoxOf(act); }

    QString savedCurrent;
    FakeServices services;
    FakeMicroblog microblog;
    KOVXU::SystemSettingsDlg* dlg = nullptr;
};

// Turns the Chinese literals of the tests into QString. The source files have to be kept in UTF-8
// for the comparisons with the dialog's texts to hold.
inline QString U(const char* text)
{
    return QString::fromUtf8(text);
}

}  // namespace settingsui
