// The machine-wide mark that an account is logged in by a process: a lock on a file whose name is
// the SHA-256 of the account and the program's fixed suffix, in the public folder of the user data
// root. The lock goes with the holder's process, so a crash never leaves an account locked out.
#pragma once

#include <QtCore/QString>

class AccountLock
{
public:
    AccountLock() = default;
    ~AccountLock();
    AccountLock(const AccountLock&) = delete;
    AccountLock& operator=(const AccountLock&) = delete;

    // Takes the lock of `account`; false when another holder (another process, or another lock
    // object of this one) has it. A lock already held by this object is kept.
    bool Acquire(const QString& account);
    void Release();
    bool IsHeld() const { return m_fd >= 0; }

    // The lock file of an account (the folder is made on Acquire).
    static QString LockFilePath(const QString& account);

private:
    int m_fd = -1;
};
