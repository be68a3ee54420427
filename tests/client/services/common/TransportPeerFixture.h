// The fixture of the service transports' suites: a configuration folder (ConfigFixture) and an HTTP
// peer on loopback whose answers follow their paths. "/seq/<a>-<b>[-empty][/tag]" answers status a
// to the first request of that path and b to every later one, each with the body the suite makes
// from the answer's position and status, except the 2xx answers of an "-empty" path, which have
// none; tags keep the counts of cases apart. The stored proxy rule is reset after each test.
#pragma once

#include "client/services/common/ServiceConnection.h"
#include "operator/auth/HttpPeerServer.h"
#include "tests/client/core/ConfigFixture.h"

#include <QtCore/QHash>

#include <mutex>

namespace servicetest {

class TransportPeerFixture : public ConfigFixture
{
protected:
    void SetUp() override
    {
        ConfigFixture::SetUp();
        ASSERT_TRUE(server.Start([this](const mirelpeers::HttpPeerRequest& r) { return Answer(r); }));
    }
    void TearDown() override
    {
        server.Stop();
        ServiceConnection::SetProxySettingReader(nullptr);
        ConfigFixture::TearDown();
    }
    QString Url(const char* path) const { return server.BaseUrl() + QLatin1String(path); }

    // The content type of every answer.
    virtual QByteArray ContentType() const = 0;
    // The body of a sequence's answer at `position` (1 for the first) with `status`.
    virtual QByteArray SequenceBody(int position, int status) const = 0;
    // Fills `answer` for a path that is no sequence and returns true; false leaves it to the sequence.
    virtual bool AnswerOther(const mirelpeers::HttpPeerRequest&, mirelpeers::HttpPeerAnswer&) const
    {
        return false;
    }

    mirelpeers::HttpPeerServer server;

private:
    // On the peer's thread.
    mirelpeers::HttpPeerAnswer Answer(const mirelpeers::HttpPeerRequest& request)
    {
        mirelpeers::HttpPeerAnswer answer;
        answer.contentType = ContentType();
        if (AnswerOther(request, answer))
            return answer;
        std::lock_guard<std::mutex> lock(m_lock);
        const QByteArray spec = request.path.mid(5).split('/').value(0);
        const QList<QByteArray> parts = spec.split('-');
        const int n = m_seen[request.path]++;
        answer.status = parts.value(n == 0 ? 0 : 1).toInt();
        if (!(spec.endsWith("-empty") && answer.status / 100 == 2))
            answer.body = SequenceBody(n + 1, answer.status);
        return answer;
    }

    std::mutex m_lock;
    QHash<QByteArray, int> m_seen;
};

}  // namespace servicetest
