// The user search that strangers ask for their summaries, and its results as one signal every
// stranger hears. It sends the address-book search itself (the account as a whole-word filter)
// and publishes each successful answer.
// GUI thread only.
#pragma once

#include <QtCore/QMap>
#include <QtCore/QObject>
#include <QtCore/QSet>
#include <QtCore/QString>

// What a search found about one user, keyed by account in PersonSearchMap.
struct PersonSearchHit
{
    QString userId;  // the system id
    qint32 presenceShow = 0;
    QString displayName;
    QString nickName;
    QString headUrl;
    QString memoName;
};
typedef QMap<QString, PersonSearchHit> PersonSearchMap;

namespace eLum {

class PersonSearchHub : public QObject
{
    Q_OBJECT
public:
    static PersonSearchHub* GetInstance();

    // Starts a search for the criteria ("account" is the one the strangers use).
    void ReqToSearchUsers(const QMap<QString, QString>& criteria, int context, int startIndex);
    // Publishes a result to every listener.
    void PublishSearchResult(const PersonSearchMap& found, int context);

signals:
    void signalSearchUsersResult(const PersonSearchMap& found, int context);

protected:
    void customEvent(QEvent* event) override;

private:
    PersonSearchHub();
    ~PersonSearchHub() override;
    void DefaultSearch(const QMap<QString, QString>& criteria, int context, int startIndex);

    QMap<qint32, int> m_pending;  // sequence id -> search context
};

}  // namespace eLum

Q_DECLARE_METATYPE(PersonSearchMap)
