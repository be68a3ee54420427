/*
 * Answers microblog requests over HTTP: a consent page, binding and unbinding, a binding query,
 * and text or picture posts. Handle routes by path, checks the credentials and holds m_lock around
 * the work on an account; ReleasePicture parses and checks first, then takes the lock itself.
 * Bindings stay in m_bindings and Store writes each to a JSON file, while AddPost appends posts to
 * a file of their own; without a folder both stay in memory. Open reads the bindings back, and
 * Load sets the accepted users and switches.
 */
#include "operator/microblog/MicroblogGateway.h"

#include "operator/common/BodyDocument.h"

#include <QtCore/QCryptographicHash>
#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QJsonArray>
#include <QtCore/QJsonDocument>
#include <QtCore/QSaveFile>
#include <QtCore/QUrl>
#include <QtCore/QUrlQuery>
#include <QtCore/QXmlStreamWriter>
#include <algorithm>

namespace mirelpeers {

namespace {

// The one weiboid that Bind and the consent page accept, and the one Search reports.
const char kPlatform[] = "SINA_WEIBO";

// The children of the root "mb" as name -> text; false when the document is not such a one.
bool ReadMb(const QByteArray& body, QMap<QString, QString>* fields)
{
    const XmlBody xml(body);
    if (!xml.Ok() || xml.At(0).localName != QLatin1String("mb"))
        return false;
    for (int child = xml.At(0).firstChild; child >= 0; child = xml.At(child).nextSibling) {
        // Each field is a text: one with elements inside makes no such document.
        if (xml.At(child).firstChild >= 0)
            return false;
        // A repeated name keeps its last text. Fields read before a bad child stay in the map, so
        // a caller must not use it after false.
        fields->insert(xml.At(child).localName, xml.At(child).text);
    }
    return true;
}

// The outcome travels in retn inside the document; the HTTP status is left at the default of
// HttpPeerAnswer even for a refusal. The fields in more follow retn and desc in the order given.
HttpPeerAnswer Answer(const QString& retn, const QString& desc,
                      const QList<QPair<QString, QString>>& more = {})
{
    QByteArray out;
    QXmlStreamWriter writer(&out);
    writer.writeStartDocument();
    writer.writeStartElement(QStringLiteral("mb"));
    writer.writeTextElement(QStringLiteral("retn"), retn);
    writer.writeTextElement(QStringLiteral("desc"), desc);
    for (const auto& field : more)
        writer.writeTextElement(field.first, field.second);
    writer.writeEndElement();
    writer.writeEndDocument();
    HttpPeerAnswer answer;
    answer.body = out;
    return answer;
}

HttpPeerAnswer Refused()
{
    return Answer(QStringLiteral("0401"), QStringLiteral("credentials refused"));
}

HttpPeerAnswer NotKept()
{
    return Answer(QStringLiteral("0500"), QStringLiteral("cannot keep it"));
}

HttpPeerAnswer Malformed()
{
    return Answer(QStringLiteral("0400"), QStringLiteral("malformed request"));
}

// Derived from the name alone, so binding the same microblog account again gives the same id: "wb"
// and the first 12 hex digits of the SHA-1, 14 characters in all.
QString WeiboUserId(const QString& mbaccount)
{
    return QStringLiteral("wb") +
           QString::fromLatin1(
               QCryptographicHash::hash(mbaccount.toUtf8(), QCryptographicHash::Sha1).toHex().left(12));
}

// The value of a header line "Name: value" at `from`; advances past its CRLF. False when the line
// is not that header.
bool TakeHeader(const QByteArray& body, int* at, const QByteArray& name, QByteArray* value)
{
    // The match is exact, in case and in the single space after the colon. On false neither the
    // position nor the value has changed.
    const QByteArray head = name + ": ";
    if (body.mid(*at, head.size()) != head)
        return false;
    // For "Content-Type: x" at position 0 the head is 14 bytes, the CRLF is found at 15, the value
    // is the one byte between, and the position moves to 17.
    const int end = body.indexOf("\r\n", *at);
    if (end < 0)
        return false;
    *value = body.mid(*at + head.size(), end - *at - head.size());
    *at = end + 2;
    return true;
}

// `form-data; name="N"` or `form-data; name="N"; filename="F"`.
bool ReadDisposition(const QByteArray& value, FormPart* part)
{
    const QByteArray lead = "form-data; name=\"";
    if (!value.startsWith(lead))
        return false;
    const int nameEnd = value.indexOf('"', lead.size());
    if (nameEnd < 0)
        return false;
    part->name = value.mid(lead.size(), nameEnd - lead.size());
    const QByteArray rest = value.mid(nameEnd + 1);
    if (rest.isEmpty())
        return true;
    const QByteArray file = "; filename=\"";
    // The size test refuses a rest that is only the 12 bytes of the lead, whose opening quote
    // would otherwise pass for the closing one as well.
    if (!rest.startsWith(file) || !rest.endsWith('"') || rest.size() < file.size() + 1)
        return false;
    part->fileName = rest.mid(file.size(), rest.size() - file.size() - 1);
    // A quote inside means that something follows the file name, such as a further parameter, and
    // that form is not accepted.
    return !part->fileName.contains('"');
}

}  // namespace

// Accepts one strict layout: no text before the first delimiter or after the last, and in each
// part the same three headers in the same order. Parts read before an error stay in the list, so
// it counts only when the result is true.
bool ParseFormData(const QByteArray& body, const QByteArray& boundary, QList<FormPart>* parts)
{
    if (boundary.isEmpty())
        return false;
    const QByteArray delimiter = "--" + boundary;
    // The CRLF before a delimiter belongs to the delimiter and not to the value. With boundary "b"
    // the first delimiter is 3 bytes and each later one is 5.
    const QByteArray next = "\r\n" + delimiter;
    if (!body.startsWith(delimiter))
        return false;
    int at = delimiter.size();
    for (;;) {
        // Here the position is just past a delimiter: either the closing dashes and a CRLF end the
        // body, or a CRLF opens another part. A body that closes without a part is refused.
        if (body.mid(at) == "--\r\n")
            return !parts->isEmpty();
        if (body.mid(at, 2) != "\r\n")
            return false;
        at += 2;
        FormPart part;
        QByteArray disposition;
        if (!TakeHeader(body, &at, "Content-Disposition", &disposition) ||
            !ReadDisposition(disposition, &part) ||
            !TakeHeader(body, &at, "Content-Type", &part.contentType) ||
            !TakeHeader(body, &at, "Content-Transfer-Encoding", &part.transferEncoding) ||
            body.mid(at, 2) != "\r\n")
            return false;
        at += 2;
        // The search starts after the blank line, so even an empty value needs its own CRLF before
        // the delimiter. The value is taken as raw bytes, line breaks included, up to the first
        // match.
        const int end = body.indexOf(next, at);
        if (end < 0)
            return false;
        part.value = body.mid(at, end - at);
        parts->append(part);
        at = end + next.size();
    }
}

namespace {

// These keys are the format on disk; PostOf must read the same ones, where a missing key becomes
// an empty string.
QJsonObject PostState(const MicroblogGateway::Post& p)
{
    return QJsonObject{{QStringLiteral("text"), p.text},
                       {QStringLiteral("pictureName"), p.pictureName},
                       {QStringLiteral("pictureFile"), p.pictureFile}};
}

MicroblogGateway::Post PostOf(const QJsonObject& p)
{
    return MicroblogGateway::Post{p.value(QStringLiteral("text")).toString(),
                                  p.value(QStringLiteral("pictureName")).toString(),
                                  p.value(QStringLiteral("pictureFile")).toString()};
}

// Compact JSON escapes line breaks within strings, so a post with several lines of text still
// takes one line of the file, which PostsOf relies on.
QByteArray PostLine(const MicroblogGateway::Post& p)
{
    return QJsonDocument(PostState(p)).toJson(QJsonDocument::Compact) + '\n';
}

}  // namespace

// The suffix keeps the posts out of the "*.json" listing that Open takes for bindings.
QString MicroblogGateway::PostsFile(const QString& account) const
{
    return m_folder + QLatin1Char('/') + account + QStringLiteral(".posts");
}

bool MicroblogGateway::Open(const QString& folder)
{
    std::lock_guard<std::mutex> hold(m_lock);
    m_folder = folder;
    if (!QDir().mkpath(folder))
        return false;
    // The kept state of earlier runs.
    for (const QString& name : QDir(folder).entryList({QStringLiteral("*.json")}, QDir::Files)) {
        QFile file(folder + QLatin1Char('/') + name);
        if (!file.open(QIODevice::ReadOnly))
            continue;
        // Text that is not a JSON object gives an empty one, and the account then loads as
        // unbound, with postCount 0 and nextPicture 1.
        const QJsonObject o = QJsonDocument::fromJson(file.readAll()).object();
        file.close();
        // Cuts ".json", which leaves the account name that Store built the file name from.
        const QString account = name.chopped(5);
        Binding binding;
        binding.bound = o.value(QStringLiteral("bound")).toBool();
        binding.mbaccount = o.value(QStringLiteral("mbaccount")).toString();
        binding.weibouserid = o.value(QStringLiteral("weibouserid")).toString();
        binding.postCount = o.value(QStringLiteral("postCount")).toInt();
        binding.nextPicture = o.value(QStringLiteral("nextPicture")).toInt(1);
        m_bindings.insert(account, binding);
        if (!o.contains(QStringLiteral("posts")))
            continue;
        // An earlier version kept the posts inside: they move to the posts file once.
        const QJsonArray posts = o.value(QStringLiteral("posts")).toArray();
        QByteArray lines;
        for (const QJsonValue& v : posts)
            lines += PostLine(PostOf(v.toObject()));
        // The posts are committed here before Store rewrites the JSON without them. If the run
        // ends in between, the next Open still finds them inside and writes the same posts file
        // again.
        QSaveFile out(PostsFile(account));
        if (!out.open(QIODevice::WriteOnly) || out.write(lines) != lines.size() || !out.commit())
            return false;
        // Three moved posts give postCount 3 and nextPicture 4.
        Binding& moved = m_bindings[account];
        moved.postCount = posts.size();
        // Picture files were numbered by the post count.
        moved.nextPicture = posts.size() + 1;
        // Writes the file without "posts", which marks the move as done.
        if (!Store(account))
            return false;
    }
    return true;
}

// Names from an earlier call stay unless the new section repeats them. With no users at all Bind
// takes any non-empty name and password, and a missing "oauth" leaves the consent page on.
void MicroblogGateway::Load(const QJsonObject& config)
{
    std::lock_guard<std::mutex> hold(m_lock);
    const QJsonObject section = config.value(QStringLiteral("microblog")).toObject();
    const QJsonObject users = section.value(QStringLiteral("users")).toObject();
    for (auto it = users.begin(); it != users.end(); ++it)
        m_users.insert(it.key(), it.value().toString());
    m_failText = section.value(QStringLiteral("failText")).toString();
    m_oauth = section.value(QStringLiteral("oauth")).toBool(true);
}

// Returns a copy with the posts filled in from file or memory. It takes m_lock, which is not
// recursive, so code that already holds the lock must call PostsOf instead. An unknown account
// gives a default binding and no new entry.
MicroblogGateway::Binding MicroblogGateway::BindingOf(const QString& account) const
{
    std::lock_guard<std::mutex> hold(m_lock);
    Binding binding = m_bindings.value(account);
    binding.posts = PostsOf(account);
    return binding;
}

// The caller holds m_lock. A posts file that cannot be opened, as before the first post, gives an
// empty list.
QList<MicroblogGateway::Post> MicroblogGateway::PostsOf(const QString& account) const
{
    if (m_folder.isEmpty())
        return m_memoryPosts.value(account);
    QList<Post> posts;
    QFile file(PostsFile(account));
    if (!file.open(QIODevice::ReadOnly))
        return posts;
    while (!file.atEnd()) {
        const QJsonObject o = QJsonDocument::fromJson(file.readLine()).object();
        // A blank or unreadable line is passed over, so the list can be shorter than postCount,
        // which counts appended lines.
        if (!o.isEmpty())
            posts.append(PostOf(o));
    }
    return posts;
}

// The caller holds m_lock. QSaveFile replaces the old file only at commit, so a failed write
// leaves the earlier state on disk. Without a folder there is nothing to write and that counts as
// success.
bool MicroblogGateway::Store(const QString& account)
{
    if (m_folder.isEmpty())
        return true;
    const Binding& b = m_bindings[account];
    const QJsonObject o{{"bound", b.bound},
                        {"mbaccount", b.mbaccount},
                        {"weibouserid", b.weibouserid},
                        {"postCount", b.postCount},
                        {"nextPicture", b.nextPicture}};
    QSaveFile file(m_folder + QLatin1Char('/') + account + QStringLiteral(".json"));
    const QByteArray text = QJsonDocument(o).toJson();
    return file.open(QIODevice::WriteOnly) && file.write(text) == text.size() && file.commit();
}

// The caller holds m_lock. False means that the post or the binding's new counters could not be
// written.
bool MicroblogGateway::AddPost(const QString& account, const Post& post)
{
    Binding& binding = m_bindings[account];
    if (m_folder.isEmpty()) {
        QList<Post>& posts = m_memoryPosts[account];
        posts.append(post);
        // In memory the list is cut at once, so it never holds more than the kMaxPosts newest.
        while (posts.size() > kMaxPosts)
            posts.removeFirst();
        binding.postCount = posts.size();
        return true;
    }
    // A post is one appended line; once the file holds twice the bound it is rewritten with the
    // newest posts, so each post costs the same on average.
    QFile file(PostsFile(account));
    const QByteArray line = PostLine(post);
    // The flush brings out a write error that the buffer would hide, before the post is counted.
    if (!file.open(QIODevice::Append) || file.write(line) != line.size() || !file.flush())
        return false;
    file.close();
    ++binding.postCount;
    // With a bound of 10, say, the 20th line triggers the rewrite, the 10 newest stay, and the
    // next rewrite comes ten posts later.
    if (binding.postCount >= 2 * kMaxPosts) {
        QList<Post> posts = PostsOf(account);
        // Skipped lines can leave fewer posts than the bound. The max then gives length 0, where a
        // negative length would make mid return the whole list and drop everything.
        const QList<Post> dropped = posts.mid(0, std::max(0, posts.size() - kMaxPosts));
        posts = posts.mid(dropped.size());
        QByteArray lines;
        for (const Post& p : posts)
            lines += PostLine(p);
        QSaveFile out(PostsFile(account));
        // A failed rewrite loses nothing, as the new post is already appended; postCount stays
        // high and the next post tries again. Pictures are removed only after the commit, so that
        // the old file never names one that is gone.
        if (out.open(QIODevice::WriteOnly) && out.write(lines) == lines.size() && out.commit()) {
            binding.postCount = posts.size();
            for (const Post& p : dropped)
                if (!p.pictureFile.isEmpty())
                    QFile::remove(m_folder + QLatin1Char('/') + p.pictureFile);
        }
    }
    // Also saves nextPicture, which ReleasePicture has raised just before.
    return Store(account);
}

// Falls back to the user id itself when no lookup is set or it finds nothing. Bindings and file
// names go by this result, not by the id sent in the request.
QString MicroblogGateway::AccountName(const QString& userId) const
{
    const QString account = m_accountOf ? m_accountOf(userId) : QString();
    return account.isEmpty() ? userId : account;
}

// Gives the user whose Basic credentials pass m_check, or an empty string for every kind of
// failure.
QString MicroblogGateway::Authorised(const HttpPeerRequest& request) const
{
    const QByteArray value = request.headers.value("authorization");
    if (!value.startsWith("Basic "))
        return QString();
    const QString pair = QString::fromUtf8(QByteArray::fromBase64(value.mid(6)));
    // Only the first colon divides, so "amy:p:q" is user "amy" with password "p:q". A missing
    // colon and an empty user both end here.
    const int colon = pair.indexOf(QLatin1Char(':'));
    if (colon <= 0)
        return QString();
    const QString user = pair.left(colon);
    return m_check(user, pair.mid(colon + 1)) ? user : QString();
}

HttpPeerAnswer MicroblogGateway::Handle(const HttpPeerRequest& request)
{
    const QByteArray path = request.path;
    if (path == "/servlet/getOauth2urlServlet" && (request.method == "GET" || request.method == "HEAD")) {
        // AuthorisationPage reads and changes bindings without locking, so the lock is taken for
        // it here.
        std::lock_guard<std::mutex> hold(m_lock);
        return AuthorisationPage(request);
    }
    if (request.method != "POST") {
        HttpPeerAnswer answer;
        answer.status = 404;
        return answer;
    }
    // Goes ahead of the XML reading because its body is multipart, and is called without m_lock
    // because it takes that lock itself.
    if (path == "/servlet/ReleasePicServlet")
        return ReleasePicture(request);
    QMap<QString, QString> fields;
    // Tested before the body is read, so an unknown path gets a 404 and not a malformed answer.
    if (path != "/servlet/BindMBlogAccount" && path != "/servlet/SearchThirdWeiboServlet" &&
        path != "/servlet/ReleaseServlet") {
        HttpPeerAnswer answer;
        answer.status = 404;
        return answer;
    }
    if (!ReadMb(request.body, &fields))
        return Malformed();
    const QString user = Authorised(request);
    // The credentials come twice, in the header and in the document; both must pass and name the
    // same user.
    if (user.isEmpty() || fields.value(QStringLiteral("kovaccount")) != user ||
        !m_check(user, fields.value(QStringLiteral("kovtoken"))))
        return Refused();
    const QString account = AccountName(user);
    // Taken after the credential checks and the name lookup, and held through Bind, Search or
    // Release, which do not lock.
    std::lock_guard<std::mutex> hold(m_lock);
    if (path == "/servlet/BindMBlogAccount")
        return Bind(account, fields);
    if (path == "/servlet/SearchThirdWeiboServlet")
        return Search(account);
    return Release(account, fields);
}

// Serves two steps from one address: without consent=1 it only shows a form, and the form's own
// request, with consent, does the binding. The caller holds m_lock.
HttpPeerAnswer MicroblogGateway::AuthorisationPage(const HttpPeerRequest& request)
{
    HttpPeerAnswer answer;
    if (!m_oauth) {
        answer.status = 404;
        return answer;
    }
    answer.contentType = "text/html;charset=UTF-8";
    const int mark = request.target.indexOf('?');
    const QUrlQuery query(mark < 0 ? QString() : QString::fromUtf8(request.target.mid(mark + 1)));
    const auto field = [&](const char* name) {
        return query.queryItemValue(QString::fromLatin1(name), QUrl::FullyDecoded);
    };
    QString account = field("kovaccount");
    const QString token = field("kovtoken");
    // Nothing is checked or changed in this step; the credentials are judged when they come back
    // with the consent.
    if (field("consent") != QLatin1String("1")) {
        // The form carries the query's values back, escaped, with the consent.
        QString form = QStringLiteral("<form method=\"get\" action=\"getOauth2urlServlet\">");
        // Escaping keeps a quote in a value from ending its attribute. Name and value go into one
        // arg call, so a "%1" or "%2" within the value is not replaced in turn.
        for (const char* name : {"kovaccount", "kovtoken", "weiboid", "terminalid"})
            form += QStringLiteral("<input type=\"hidden\" name=\"%1\" value=\"%2\">")
                        .arg(QString::fromLatin1(name), field(name).toHtmlEscaped());
        form += QStringLiteral(
            "<input type=\"hidden\" name=\"consent\" value=\"1\">"
            "<button type=\"submit\" autofocus style=\"width:100%;height:360px;font-size:48px\">授权</button>"
            "</form>");
        answer.body = ("<html><body><p>Bind your microblog account.</p>" + form + "</body></html>").toUtf8();
        return answer;
    }
    if (account.isEmpty() || !m_check(account, token) || field("weiboid") != QLatin1String(kPlatform)) {
        answer.status = 403;
        answer.body = "<html><body><p>Not authorised.</p></body></html>";
        return answer;
    }
    // From here on the account name counts. For "amy" the binding gets mbaccount "amy@weibo" and
    // the id made from that whole string.
    account = AccountName(account);
    const QString user = account + QStringLiteral("@weibo");
    Binding& binding = m_bindings[account];
    binding.bound = true;
    binding.mbaccount = user;
    binding.weibouserid = WeiboUserId(user);
    if (!Store(account)) {
        answer.status = 500;
        answer.body = "<html><body><p>Not kept.</p></body></html>";
        return answer;
    }
    answer.body = QStringLiteral("<html><body><p>已授权</p></body></html>").toUtf8();
    return answer;
}

// The mbindstat field chooses the action: "1" binds, "2" unbinds, anything else is malformed.
// Binding over an existing binding replaces it. The caller holds m_lock.
HttpPeerAnswer MicroblogGateway::Bind(const QString& account, const QMap<QString, QString>& fields)
{
    if (fields.value(QStringLiteral("weiboid")) != QLatin1String(kPlatform))
        return Answer(QStringLiteral("0404"), QStringLiteral("unknown platform"));
    Binding& binding = m_bindings[account];
    const QString state = fields.value(QStringLiteral("mbindstat"));
    if (state == QLatin1String("2")) {
        if (!binding.bound)
            return Answer(QStringLiteral("0203"), QStringLiteral("no bound account"));
        // Copied before the fields are cleared, since the answer names the id that was unbound.
        const QString id = binding.weibouserid;
        binding.bound = false;
        binding.mbaccount.clear();
        binding.weibouserid.clear();
        if (!Store(account))
            return NotKept();
        return Answer(QStringLiteral("0"), QStringLiteral("unbound"), {{QStringLiteral("weibouserid"), id}});
    }
    if (state != QLatin1String("1"))
        return Malformed();
    const QString user = fields.value(QStringLiteral("mbaccount"));
    const QString password = fields.value(QStringLiteral("mbpassword"));
    // An empty user table accepts every pair in which both texts are non-empty; otherwise the name
    // must be listed with exactly this password.
    const bool accepted = !user.isEmpty() && !password.isEmpty() &&
                          (m_users.isEmpty() || (m_users.contains(user) && m_users.value(user) == password));
    if (!accepted)
        return Answer(QStringLiteral("0402"), QStringLiteral("microblog account or password wrong"));
    binding.bound = true;
    binding.mbaccount = user;
    binding.weibouserid = WeiboUserId(user);
    if (!Store(account))
        return NotKept();
    return Answer(QStringLiteral("0"), QStringLiteral("bound"),
                  {{QStringLiteral("weibouserid"), binding.weibouserid}});
}

HttpPeerAnswer MicroblogGateway::Search(const QString& account)
{
    // Read with value(), so a query creates no entry; an account never bound is reported as
    // "false" with empty names.
    const Binding binding = m_bindings.value(account);
    QByteArray out;
    QXmlStreamWriter writer(&out);
    writer.writeStartDocument();
    writer.writeStartElement(QStringLiteral("mb"));
    writer.writeTextElement(QStringLiteral("retn"), QStringLiteral("0"));
    writer.writeTextElement(QStringLiteral("desc"), QStringLiteral("ok"));
    writer.writeStartElement(QStringLiteral("statuses"));
    writer.writeStartElement(QStringLiteral("status"));
    // The order the client reads them in.
    writer.writeTextElement(QStringLiteral("type"), QStringLiteral("1"));
    writer.writeTextElement(QStringLiteral("bindinged"),
                            binding.bound ? QStringLiteral("true") : QStringLiteral("false"));
    writer.writeTextElement(QStringLiteral("weibouserid"), binding.weibouserid);
    writer.writeTextElement(QStringLiteral("weiboid"), QString::fromLatin1(kPlatform));
    writer.writeTextElement(QStringLiteral("weiboname"), QStringLiteral("微博"));
    writer.writeTextElement(QStringLiteral("weiboicon"), QString());
    writer.writeTextElement(QStringLiteral("weibobindurl"), QString());
    writer.writeTextElement(QStringLiteral("weibobindStringerface"), QString());
    writer.writeTextElement(QStringLiteral("weiboregisterurl"), QString());
    writer.writeTextElement(QStringLiteral("mbaccount"), binding.mbaccount);
    writer.writeEndElement();
    writer.writeEndElement();
    writer.writeEndElement();
    writer.writeEndDocument();
    HttpPeerAnswer answer;
    answer.body = out;
    return answer;
}

HttpPeerAnswer MicroblogGateway::Release(const QString& account, const QMap<QString, QString>& fields)
{
    const QString text = fields.value(QStringLiteral("status"));
    Binding& binding = m_bindings[account];
    // A text containing m_failText gets the same answer as an unbound account, so that failure can
    // be provoked by what is posted. An empty m_failText turns this off, as every text contains
    // the empty string.
    if (!binding.bound || (!m_failText.isEmpty() && text.contains(m_failText)))
        return Answer(QStringLiteral("0203"), QStringLiteral("no bound account"));
    // The size counts UTF-16 units, so a character outside the basic plane, such as most emoji,
    // counts as two.
    if (text.isEmpty() || text.size() > kMaxStatusChars)
        return Malformed();
    if (!AddPost(account, Post{text, QString(), QString()}))
        return NotKept();
    return Answer(QStringLiteral("0"), QStringLiteral("posted"));
}

HttpPeerAnswer MicroblogGateway::ReleasePicture(const HttpPeerRequest& request)
{
    const QByteArray type = request.headers.value("content-type");
    const QByteArray lead = "multipart/form-data; boundary=";
    QList<FormPart> parts;
    // The boundary is the rest of the header taken as it stands, so quotes or a further parameter
    // would make it differ from the body's. A missing length reads as 0 and fails against any body
    // that holds parts.
    if (!type.startsWith(lead) ||
        request.headers.value("content-length").toLongLong() != request.body.size() ||
        !ParseFormData(request.body, type.mid(lead.size()), &parts) || parts.size() != 6)
        return Malformed();
    const FormPart& picture = parts[0];
    static const char* const kNames[] = {"status", "weiboid", "kovaccount", "kovtoken", "terminalid"};
    // The picture comes first and must carry its file name as the field name too.
    if (picture.fileName.isEmpty() || picture.name != picture.fileName ||
        picture.contentType != "application/octet-stream" || picture.transferEncoding != "binary")
        return Malformed();
    QMap<QString, QString> fields;
    for (int i = 1; i < parts.size(); ++i) {
        // The five texts must come in the order of kNames: part 1 is "status" and part 5 is
        // "terminalid".
        if (parts[i].name != kNames[i - 1] || !parts[i].fileName.isEmpty() ||
            parts[i].transferEncoding != "8bit")
            return Malformed();
        fields.insert(QString::fromLatin1(parts[i].name), QString::fromUtf8(parts[i].value));
    }
    const QString named = fields.value(QStringLiteral("kovaccount"));
    // This request is judged by the credentials in its form fields alone; the authorization header
    // is not read.
    if (named.isEmpty() || !m_check(named, fields.value(QStringLiteral("kovtoken"))))
        return Refused();
    const QString account = AccountName(named);
    std::lock_guard<std::mutex> hold(m_lock);
    Binding& binding = m_bindings[account];
    if (!binding.bound)
        return Answer(QStringLiteral("0203"), QStringLiteral("no bound account"));
    // The kept file is named by the gateway; the client's file name is only recorded.
    const QString status = fields.value(QStringLiteral("status"));
    // Unlike in Release, the status may be empty here, as the picture is the post. The picture's
    // limit is in bytes.
    if (status.size() > kMaxStatusChars || picture.value.size() > kMaxPictureBytes)
        return Malformed();
    // Account "amy" with nextPicture 4 gives "amy-4.bin".
    const QString file = QStringLiteral("%1-%2.bin").arg(account).arg(binding.nextPicture);
    // Written before the post is added, so a line in the posts file does not name a picture that
    // failed to save. Without a folder the bytes are dropped and only the names are recorded.
    if (!m_folder.isEmpty()) {
        QSaveFile out(m_folder + QLatin1Char('/') + file);
        if (!out.open(QIODevice::WriteOnly) || out.write(picture.value) != picture.value.size() ||
            !out.commit())
            return Answer(QStringLiteral("0500"), QStringLiteral("cannot keep the picture"));
    }
    // Raised before AddPost, which saves it; if AddPost fails, the number is still used up for
    // this run.
    ++binding.nextPicture;
    if (!AddPost(account, Post{status, QString::fromUtf8(picture.fileName), file}))
        return NotKept();
    return Answer(QStringLiteral("0"), QStringLiteral("posted"));
}

}  // namespace mirelpeers
