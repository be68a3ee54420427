// The saved login accounts that the login window offers: one row per login name in NewAccount of
// the global account database, mapped to and from `SavedAccount`. Presence codes are stored as their
// protocol words, remembered passwords in their protected form (the login name is the key text),
// and each account's head-picture path is computed from its user id.
//
// GUI thread only, like the login window that uses it.
#pragma once

#include <QtCore/QList>
#include <QtCore/QString>

// One saved login account.
struct SavedAccount
{
    qint32 rememberPassword = 0;  // 1: the password is kept
    qint32 autoLogin = 0;         // as read from the table; SaveAccount does not write it
    qint32 status = 0;            // PresenceShow code
    QString account;              // the login name
    QString password;             // the plain password when remembered
    QString sysId;                // the user's system id
    QString userId;               // the user's id
    QString timestamp;            // time of the last save, "yyyy-MM-ddTHH:mm:ss"
    QString portraitPath;         // head-picture file of the account (computed, not stored)
    QString spare;                // not used
};

class CAccountManager
{
public:
    // The process-wide manager, created on first call; creating it opens the global account
    // database. The text names the database to open; an empty text (what every caller passes)
    // selects the global account database.
    static CAccountManager* GetInstance(const QString& path = QString());
    // Deletes the process-wide manager; the next GetInstance makes a new one.
    static void ReleaseInstance();

    // A manager on the global account database besides the process-wide one.
    CAccountManager();
    ~CAccountManager();
    CAccountManager(const CAccountManager&) = delete;
    CAccountManager& operator=(const CAccountManager&) = delete;

    // Appends every saved account in the order the table gives (newest first); false, with the
    // list unchanged, when the table cannot be read.
    bool GetAccountList(QList<SavedAccount>& accounts);
    // Number of saved accounts; 0 when the table cannot be read.
    qint32 Count();
    // Saves one account (insert or update of its row). The password column gets the protected
    // password when rememberPassword is set and "0" otherwise; with setTimestamp the row gets the
    // current server time, otherwise its stored time stays. Auto login is not written.
    bool SaveAccount(const SavedAccount& account, bool setTimestamp);
    // Writes autoLogin (1 or 0) into the row of the current user's system id.
    void SetAutoLogin(bool on);
    bool DeleteAccount(const QString& loginName);
    bool DeleteAllAccounts();
    // The head-picture file of an account: the default head picture for an empty user id (and for
    // one that cannot stand as a file name), else "<user data root>Users/<id>/Image/ContactFace/<id>.jpg".
    // Whether the file exists plays no part.
    static QString GetPortraitPath(const QString& userId);

    // The stored word of a presence code ("defaultshow" for a code without one), and back (0 for a
    // word without a code).
    static QString StatusWord(qint32 status);
    static qint32 StatusCode(const QString& word);

    // The last account this manager saved.
    const SavedAccount& LastSaved() const { return m_last; }

private:
    SavedAccount m_last;
};
