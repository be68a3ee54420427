// Fuzz target of the microblog gateway's answers as the client reads them (bind and unbind, the
// platform list, text and picture post results) and of the operator's gateway reading a request:
// arbitrary bytes give a failed result or a readable one, never a crash. A bind answer that is not
// a success leaves the platform record as it was (only its state falls back); a list answer is
// merged into the list only when it is a success, so a failed one leaves the list unchanged; every
// merged list keeps the records listed again.
#include "client/services/Microblog/MicroblogMessages.h"
#include "client/services/Microblog/MicroblogPlatList.h"
#include "operator/microblog/MicroblogGateway.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QJsonObject>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>

namespace {

void Check(bool condition)
{
    if (!condition)
        std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    static QCoreApplication app(*argc, *argv);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string text(reinterpret_cast<const char*>(data), size);

    // Bind answer on a record whose bind is under way.
    eLum::ThirdMicroblogStatus status;
    status.weiboid = QStringLiteral("SINA_WEIBO");
    status.mbaccount = QStringLiteral("before");
    eLum::ThirdMicroblogInfo record(status);
    record.SetBindState(eLum::kMbBinding);
    eLum::ResponseBindOrUnbingThirdMicroblog bind;
    Check(bind.parser(text.c_str()));
    record.ApplyBindResult(bind.resultCode, bind.weibouserid, QStringLiteral("typed"));
    if (bind.resultCode != 0) {
        Check(record.GetBindState() == eLum::kMbUnbound);
        Check(!record.IsBind() && record.mbaccount == QLatin1String("before") &&
              record.weibouserid.isEmpty());
    } else {
        Check(record.GetBindState() == eLum::kMbBound && record.IsBind());
    }

    // Platform list answer into a list holding one record.
    eLum::MicroblogPlatList list;
    Check(list.AddPlat(std::make_shared<eLum::ThirdMicroblogInfo>(status)));
    eLum::ThirdMicroblogInfo* kept = list.FindPlat(QStringLiteral("SINA_WEIBO"));
    eLum::ReponseSearchThirdMicroblog search;
    Check(search.parser(text.c_str()));
    if (search.resultCode == 0) {
        list.Update(search.platforms);
        Check(list.Count() == search.platforms.size());
        for (const eLum::ThirdMicroblogStatus& s : search.platforms)
            if (s.weiboid == QLatin1String("SINA_WEIBO"))
                Check(list.FindPlat(s.weiboid) == kept);
    } else {
        Check(list.Count() == 1 && list.FindPlat(QStringLiteral("SINA_WEIBO")) == kept &&
              kept->mbaccount == QLatin1String("before"));
    }

    // Post answer: success only with retn 0.
    eLum::ReleaseMicroblog post;
    const bool parsed = post.parser(text.c_str());
    Check(parsed || post.GetRetn().isEmpty());
    if (post.IsSuccess())
        Check(post.GetRetn().toInt() == 0);

    // The operator's gateway reading the bytes as each request, with valid credentials; in memory
    // only (no folder), new for each input.
    mirelpeers::MicroblogGateway gateway(
        [](const QString& user, const QString& token) { return user == "alice" && token == "tok"; });
    gateway.Load(QJsonObject{{"microblog", QJsonObject{{"failText", "#fail"}}}});
    const QByteArray body(reinterpret_cast<const char*>(data), static_cast<int>(size));
    for (const char* path : {"/servlet/BindMBlogAccount", "/servlet/SearchThirdWeiboServlet",
                             "/servlet/ReleaseServlet", "/servlet/ReleasePicServlet"}) {
        mirelpeers::HttpPeerRequest request;
        request.method = "POST";
        request.path = path;
        request.target = path;
        request.headers.insert("authorization", "Basic " + QByteArray("alice:tok").toBase64());
        request.headers.insert("content-type", "multipart/form-data; boundary=b0");
        request.headers.insert("content-length", QByteArray::number(body.size()));
        request.body = body;
        const mirelpeers::HttpPeerAnswer answer = gateway.Handle(request);
        Check(answer.status == 200 && answer.body.startsWith("<?xml"));
    }
    QList<mirelpeers::FormPart> parts;
    if (mirelpeers::ParseFormData(body, "b0", &parts))
        Check(!parts.isEmpty() && body.endsWith("--\r\n"));
    return 0;
}
