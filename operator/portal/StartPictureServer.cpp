/*
 * Answers GET requests for a pair of start pictures: an XML document with two picture links, a
 * timestamp and a validity range, and the two built-in images the links lead to. Load,
 * SetPictureBase and SetPair replace the texts under m_lock, and Handle holds the same lock while
 * it builds the XML, so a document never mixes an old and a new pair. Serves tells by the path
 * alone whether a request belongs here.
 */
#include "operator/portal/StartPictureServer.h"

namespace mirelpeers {

namespace {

// Two 1x1 PNG images, blue and orange.
const char kPicture0[] =
    "\x89\x50\x4e\x47\x0d\x0a\x1a\x0a\x00\x00\x00\x0d\x49\x48\x44\x52\x00\x00\x00\x01\x00\x00\x00\x01\x08\x02"
    "\x00\x00\x00\x90\x77\x53\xde\x00\x00\x00\x0c\x49\x44\x41\x54\x78\x9c\x63\xd0\x88\x5a\x00\x00\x01\xd0\x01"
    "\x23\x1c\x12\xb6\x2c\x00\x00\x00\x00\x49\x45\x4e\x44\xae\x42\x60\x82";
const char kPicture1[] =
    "\x89\x50\x4e\x47\x0d\x0a\x1a\x0a\x00\x00\x00\x0d\x49\x48\x44\x52\x00\x00\x00\x01\x00\x00\x00\x01\x08\x02"
    "\x00\x00\x00\x90\x77\x53\xde\x00\x00\x00\x0c\x49\x44\x41\x54\x78\x9c\x63\x78\x56\xa1\x01\x00\x03\xce\x01"
    "\x87\x90\xd6\x6e\x70\x00\x00\x00\x00\x49\x45\x4e\x44\xae\x42\x60\x82";

QString Escaped(const QString& text)
{
    return text.toHtmlEscaped();
}

}  // namespace

void StartPictureServer::Load(const QJsonObject& config)
{
    const QJsonObject pair = config.value(QStringLiteral("startPictures")).toObject();
    std::lock_guard<std::mutex> guard(m_lock);
    // A key left out keeps its present value; one that is there but not a string sets an empty
    // text.
    if (pair.contains(QStringLiteral("timestamp")))
        m_timestamp = pair.value(QStringLiteral("timestamp")).toString();
    if (pair.contains(QStringLiteral("validStart")))
        m_validStart = pair.value(QStringLiteral("validStart")).toString();
    if (pair.contains(QStringLiteral("validEnd")))
        m_validEnd = pair.value(QStringLiteral("validEnd")).toString();
}

void StartPictureServer::SetPictureBase(const QString& base)
{
    std::lock_guard<std::mutex> guard(m_lock);
    m_base = base;
}

void StartPictureServer::SetPair(const QString& timestamp, const QString& validStart, const QString& validEnd)
{
    std::lock_guard<std::mutex> guard(m_lock);
    m_timestamp = timestamp;
    m_validStart = validStart;
    m_validEnd = validEnd;
}

bool StartPictureServer::Serves(const QByteArray& path)
{
    return path.endsWith(kQueryPath) || path.startsWith(kPicturePrefix);
}

QByteArray StartPictureServer::Picture(int index)
{
    // The length is given because the image bytes contain zeros, at which a plain C string would
    // end; the 1 taken off is the literal's closing zero. An index other than 0 gets the second
    // picture.
    return index == 0 ? QByteArray(kPicture0, sizeof(kPicture0) - 1)
                      : QByteArray(kPicture1, sizeof(kPicture1) - 1);
}

HttpPeerAnswer StartPictureServer::Handle(const HttpPeerRequest& request) const
{
    HttpPeerAnswer answer;
    if (request.method != "GET") {
        answer.status = 405;
        return answer;
    }
    if (request.path.endsWith(kQueryPath)) {
        std::lock_guard<std::mutex> guard(m_lock);
        // Base and prefix are joined as they are, and the picture branch below wants the prefix at
        // the very start of the path.
        const QString pictures = m_base + QLatin1String(kPicturePrefix);
        // One arg call fills all five places in a single pass, so a "%3" inside a value stays
        // text.
        answer.body =
            QStringLiteral(
                "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n<root><resUrl>%1</resUrl>"
                "<resLoginUrl>%2</resLoginUrl><timestamp>%3</timestamp>"
                "<validStart>%4</validStart><validEnd>%5</validEnd></root>")
                .arg(Escaped(pictures + QStringLiteral("0.png")), Escaped(pictures + QStringLiteral("1.png")),
                     Escaped(m_timestamp), Escaped(m_validStart), Escaped(m_validEnd))
                .toUtf8();
        return answer;
    }
    // A path shorter than the prefix leaves an empty name, which matches neither picture.
    const QByteArray name = request.path.mid(static_cast<int>(qstrlen(kPicturePrefix)));
    if (request.path.startsWith(kPicturePrefix) && (name == "0.png" || name == "1.png")) {
        answer.contentType = "image/png";
        answer.body = Picture(name == "0.png" ? 0 : 1);
        return answer;
    }
    answer.status = 404;
    return answer;
}

}  // namespace mirelpeers
