// The upload server's answer to an address request, the media addresses in peers' messages and
// the receivers texts of one-to-many messages come from outside: whatever they hold, reading them
// ends with a result, bounded memory and a suffix that is safe inside a file name.
#include "client/logic/Message/CMessagePartner.h"
#include "client/logic/Message/CMultiMediaInfo.h"
#include "client/logic/Message/UploadFileReq.h"

#include <QtCore/QByteArray>
#include <QtCore/QRegularExpression>

#include <cstdint>
#include <cstdlib>

namespace {

void Require(bool condition)
{
    if (!condition)
        std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char*>(data), static_cast<int>(size));

    UploadFileRep answer;
    Require(answer.parser(bytes.constData()));
    Require(answer.m_details.size() <= UploadFileRep::kMaxDetails);

    const QString text = QString::fromUtf8(bytes);
    static const QRegularExpression kSafe(QStringLiteral("^[A-Za-z0-9]{1,10}$"));
    Require(kSafe.match(CMultiMediaInfo::GetFileSuffixFromUrl(text)).hasMatch());

    const CMessagePartnerList receivers(text, text);
    const QString joined = receivers.GetReceiversIDList();
    Require(CMessagePartnerList(joined, QString()).GetCount() == receivers.GetCount());
    return 0;
}
