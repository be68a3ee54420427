// A user who is not the user's friend, as the windows show them: the summary comes from the
// program's user searches (every stranger hears every result) or from a direct search the
// stranger sends itself; the avatar from the face manager. A stranger reports "not found" only
// for a search it asked for.
#pragma once

#include "client/services/CAB/Person.h"
#include "client/services/CAB/PersonSearchHub.h"

namespace eLum {

class Stranger : public Person
{
    Q_OBJECT
public:
    explicit Stranger(const QString& mirelId);
    ~Stranger() override;

    int SaveToDB() override { return 1; }
    int LoadFromDB() override { return 1; }
    // The current picture path (the default picture for a new stranger) and a summary search; 9
    // without an account, else 12.
    int GetLogoPath(QString& path) override;
    // Asks the program's user search for this account.
    void ReqSummary();
    // The direct search; 9 without an account, else 12.
    int RequestPersonSummary();

    int CustomEvent(QEvent* event) override;
    // 3 for a failed answer, else 2.
    int OnResponseSearchUsersMsg(QEvent* event);

public slots:
    void OnSummary(const PersonSearchMap& found, int context);

private:
    int m_searchesAsked = 0;  // searches of the program asked for and not yet answered
};

}  // namespace eLum
