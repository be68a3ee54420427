// The person objects of the address-book service: a user known by account whose summary (names,
// status, avatar) the windows show, with callbacks that hear when it changes. A person is the
// receiver of its own direct requests to the address-book worker. GUI thread only.
#pragma once

#include "client/core/ELumObject.h"

#include <QtCore/QObject>
#include <QtCore/QSet>
#include <QtCore/QString>

#include <functional>
#include <map>

namespace eLum {

class PersonSummary;

// A registered observer: called with its context and the notification.
typedef void (*PersonCallBack)(void* context, ELumNotifyInfo* info);

class Person : public QObject, public ELumObject
{
public:
    explicit Person(const QString& mirelId);
    ~Person() override;

    const QString& GetMirelID() const { return m_mirelId; }
    const QString& GetUserID() const { return m_userId; }
    void SetUserID(const QString& userId) { m_userId = userId; }
    PersonSummary* GetSummary() const { return m_summary; }
    // Creates the summary (owned by this person) when there is none; returns it.
    PersonSummary* EnsureSummary();

    // 5 for a null context or callback, 10 when the context is registered already (the first
    // callback stays), else 2.
    int RegisterCallBackFun(void* context, PersonCallBack callback);
    // Removes the context's entry; 1 when an entry was removed, else 0.
    int UnRegisterCallBackFun(void* context, PersonCallBack callback);
    // Calls every callback registered when it starts, in ascending order of the context, with a
    // copy of the info whose sender is this person. Callbacks may change the registry meanwhile.
    void Notify(const ELumNotifyInfo& info);

    virtual int SaveToDB() { return 1; }
    virtual int LoadFromDB() { return 1; }
    virtual int GetLogoPath(QString& path) = 0;
    // Asks the worker for the person's profile; 9 without an account, else 1.
    virtual int RequestPersonDetailInfo();

    // 0: the detail answer is not used.
    int CustomEvent(QEvent* event) override;

    // Direct requests whose answers are still to come (their sequence ids); an answer for any
    // other id is not this person's.
    void AddPending(qint32 seqId) { m_pending.insert(seqId); }
    bool TakePending(qint32 seqId) { return m_pending.remove(seqId); }

private:
    const QString m_mirelId;
    QString m_userId;
    PersonSummary* m_summary = nullptr;
    std::map<void*, PersonCallBack> m_callbacks;
    QSet<qint32> m_pending;
};

}  // namespace eLum
