#include "client/logic/Login/AccountManager.h"

#include "client/core/GbkText.h"
#include "client/core/KovPathFunctions.h"
#include "client/core/KovTextFunctions.h"
#include "client/core/rcs/RcsLogSlots.h"
#include "client/db/DBAPI.h"
#include "client/db/DBAccount.h"
#include "client/db/StoredPassword.h"
#include "client/logic/Login/CUser.h"
#include "client/services/CAB/CABApi.h"

#include <QtCore/QDateTime>

namespace {

const char kManagerFn[] = "CAccountManager";

CAccountManager* g_instance = nullptr;

// The status words of the userStatus column, indexed by presence code.
const char* const kStatusWords[] = {nullptr, "away",      "chat",   "dnd",     "busy",
                                    "xa",    "invisible", "online", "offline", "hibernate"};
constexpr qint32 kStatusWordCount = sizeof(kStatusWords) / sizeof(kStatusWords[0]);

const QString kNewAccountTable = QStringLiteral("NewAccount");

}  // namespace

CAccountManager* CAccountManager::GetInstance(const QString& path)
{
    // Only the global account database exists for saved accounts; the text is kept for callers
    // that pass one.
    Q_UNUSED(path);
    if (!g_instance)
        g_instance = new CAccountManager;
    return g_instance;
}

void CAccountManager::ReleaseInstance()
{
    delete g_instance;
    g_instance = nullptr;
}

CAccountManager::CAccountManager()
{
    DBAccount::init();
}

CAccountManager::~CAccountManager() = default;

QString CAccountManager::StatusWord(qint32 status)
{
    if (status > 0 && status < kStatusWordCount)
        return QLatin1String(kStatusWords[status]);
    return QStringLiteral("defaultshow");
}

qint32 CAccountManager::StatusCode(const QString& word)
{
    for (qint32 code = 1; code < kStatusWordCount; ++code) {
        if (word == QLatin1String(kStatusWords[code]))
            return code;
    }
    return 0;
}

QString CAccountManager::GetPortraitPath(const QString& userId)
{
    // The user id comes from the server: it names a file only when it is one plain file name.
    if (userId.isEmpty() || !IsSafeFileName(userId))
        return GetClientPath(kPathSkinBackground) + QStringLiteral("Friend_DefaultHead_0.png");
    return GetClientPath(kPathUserContactFace, userId) + userId + QStringLiteral(".jpg");
}

bool CAccountManager::GetAccountList(QList<SavedAccount>& accounts)
{
    RCS_FUNC_TRACE("CAccountManager::GetAccountList");
    QList<AccountSetting> rows;
    if (DBAccount::DB_Account_GetAccountSetting(rows, false, kTableNewAccount, kNewAccountTable) != 1) {
        RCS_LOG(0, kManagerFn, "%s", "cannot read the saved accounts");
        return false;
    }
    for (const AccountSetting& row : rows) {
        SavedAccount account;
        account.account = row.loginAccount;
        account.autoLogin = row.autoLogin;
        account.sysId = row.userSysID;
        account.userId = row.userID;
        account.timestamp = row.timestamp;
        account.portraitPath = GetPortraitPath(row.userID);
        if (row.password != QLatin1String("0")) {
            account.rememberPassword = 1;
            account.password = GbkText::FromBytes(
                DecryptStoredPassword(GbkText::ToBytes(row.password), GbkText::ToBytes(row.loginAccount)));
        }
        account.status = StatusCode(row.userStatus);
        accounts.append(account);
    }
    return true;
}

qint32 CAccountManager::Count()
{
    RCS_FUNC_TRACE("CAccountManager::Count");
    QList<SavedAccount> accounts;
    if (!GetAccountList(accounts))
        return 0;
    return accounts.size();
}

bool CAccountManager::SaveAccount(const SavedAccount& account, bool setTimestamp)
{
    RCS_FUNC_TRACE("CAccountManager::SaveAccount");
    // Texts left null keep the stored column values; autoLogin stays -1 (not written).
    AccountSetting row;
    row.loginAccount = account.account;
    row.userSysID = account.sysId;
    row.userID = account.userId;
    if (setTimestamp) {
        QDateTime now = GetServerDateTime();
        if (!now.isValid())  // no server time yet (before the first login answer)
            now = QDateTime::currentDateTime();
        row.timestamp = now.toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss"));
    }
    if (account.rememberPassword) {
        row.password = GbkText::FromBytes(
            EncryptStoredPassword(GbkText::ToBytes(account.password), GbkText::ToBytes(account.account)));
    } else {
        row.password = QStringLiteral("0");
    }
    row.userStatus = StatusWord(account.status);

    DBAccount::DB_Account_UpdateLoginAccountSetting(account.account, account.userId);
    m_last = account;
    if (DBAccount::DB_Account_SaveAccountSetting(row, DBAccount::kInsertOrUpdate) != 1) {
        RCS_LOG(0, kManagerFn, "%s", "cannot save the account");
        return false;
    }
    return true;
}

void CAccountManager::SetAutoLogin(bool on)
{
    AccountSetting row;
    row.userSysID = CUser::GetInstance()->GetSysID();
    if (row.userSysID.isEmpty())  // nobody logged in: no row to write to
        return;
    row.autoLogin = on ? 1 : 0;
    if (DBAccount::DB_Account_SaveAccountSetting(row, DBAccount::kInsertOrUpdate) != 1)
        RCS_LOG(0, kManagerFn, "%s", "cannot save the automatic login");
}

bool CAccountManager::DeleteAccount(const QString& loginName)
{
    return DBAccount::DB_Account_DeleteAccountSetting(loginName) == 1;
}

bool CAccountManager::DeleteAllAccounts()
{
    return DBAccount::DB_Account_DeleteAccountAllInfo(kNewAccountTable) == 1;
}
