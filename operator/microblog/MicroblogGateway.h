// The local operator's microblog gateway: the accounts' bindings of an outside microblog platform
// ("SINA_WEIBO"), the platform list, and the text and picture posts they share, below "/servlet/":
//   POST BindMBlogAccount         "mb" document; mbindstat "1" binds mbaccount, "2" unbinds
//   POST SearchThirdWeiboServlet  "mb" document; the platform list with the account's binding
//   POST ReleaseServlet           "mb" document with one status text
//   POST ReleasePicServlet        multipart/form-data: the picture part, then status, weiboid,
//                                 kovaccount, kovtoken and terminalid, checked byte for byte
//   GET  getOauth2urlServlet      the authorisation page (404 when accounts.json says "oauth": false):
//                                 a form whose button ("授权", focused) comes back with
//                                 "consent=1" and binds the account named by kovaccount and
//                                 kovtoken, which the authentication server must accept, to the
//                                 microblog account "<account>@weibo"
// Answers are "mb" documents with "retn" ("0" done, "0203" no bound microblog account, "0401" the
// credentials are refused, "0400" a malformed request) and "desc".
//
// The XML requests must carry HTTP Basic credentials (user id, token) that the operator's
// authentication server accepts and that name the document's kovaccount; the picture post carries
// them in its form parts. A bind needs a microblog account and password: the pairs of accounts.json
// "microblog" "users" when it has them, any non-empty pair otherwise.
//
// Kept in the data folder's "microblog" folder: per account the binding ("<account>.json"), the
// posts appended in order, one JSON line each ("<account>.posts"), and each posted picture as
// "<account>-<n>.bin" (the file name the client gave is recorded, never used as a path). A status
// text past kMaxStatusChars and a picture past kMaxPictureBytes are refused ("0400"); an account
// keeps its newest kMaxPosts posts (older ones and their pictures go), and the posts stay on disk
// only: memory holds the bindings. A post or binding that could not be kept is answered "0500".
// A binding file of an earlier version with its posts inside has them moved out at Open. accounts.json
// "microblog" "failText" makes every text post whose status contains that text answer "0203", so a test can
// fail one piece of a long text.
//
// The handler runs on the HTTP server's thread; the state sits behind one lock.
#pragma once

#include "operator/auth/HttpPeerServer.h"

#include <QtCore/QByteArray>
#include <QtCore/QJsonObject>
#include <QtCore/QList>
#include <QtCore/QMap>
#include <QtCore/QString>

#include <functional>
#include <mutex>

namespace mirelpeers {

// One part of a multipart/form-data body.
struct FormPart
{
    QByteArray name;
    QByteArray fileName;  // empty for a text part
    QByteArray contentType;
    QByteArray transferEncoding;
    QByteArray value;
};

// Splits a multipart/form-data body by the boundary into its parts, strictly: the body starts with
// the first delimiter, every part has exactly a Content-Disposition, Content-Type and
// Content-Transfer-Encoding header line, and the body ends with the closing delimiter and CRLF.
// False for anything else.
bool ParseFormData(const QByteArray& body, const QByteArray& boundary, QList<FormPart>* parts);

class MicroblogGateway
{
public:
    typedef std::function<bool(const QString& userId, const QString& token)> TokenCheck;

    static constexpr int kMaxStatusChars = 2000;
    static constexpr qint64 kMaxPictureBytes = 5 * 1024 * 1024;
    static constexpr int kMaxPosts = 100;

    explicit MicroblogGateway(TokenCheck check) : m_check(std::move(check)) {}
    // The account name of a credentials' user id (account name or system id; empty when unknown):
    // either form acts for the one binding and posts of the account. Set before Open.
    typedef std::function<QString(const QString& userId)> AccountOf;
    void SetAccountOf(AccountOf accountOf) { m_accountOf = std::move(accountOf); }

    // The folder of the kept state (made when missing); false when it cannot be made.
    bool Open(const QString& folder);
    void Load(const QJsonObject& config);
    HttpPeerAnswer Handle(const HttpPeerRequest& request);

    struct Post
    {
        QString text;
        QString pictureName;  // as the client named it; empty for a text post
        QString pictureFile;  // the kept bytes, in the gateway's folder
    };
    struct Binding
    {
        bool bound = false;
        QString mbaccount;
        QString weibouserid;
        QList<Post> posts;  // only in what BindingOf answers: read from the account's posts file
        int postCount = 0;  // the posts kept
        int nextPicture = 1;
    };
    Binding BindingOf(const QString& account) const;

private:
    HttpPeerAnswer AuthorisationPage(const HttpPeerRequest& request);
    HttpPeerAnswer Bind(const QString& account, const QMap<QString, QString>& fields);
    HttpPeerAnswer Search(const QString& account);
    HttpPeerAnswer Release(const QString& account, const QMap<QString, QString>& fields);
    HttpPeerAnswer ReleasePicture(const HttpPeerRequest& request);
    QString AccountName(const QString& userId) const;
    // The account named by valid Basic credentials, or empty.
    QString Authorised(const HttpPeerRequest& request) const;
    bool Store(const QString& account);
    // Appends a post of the account, dropping its oldest ones past kMaxPosts; false when it
    // could not be kept.
    bool AddPost(const QString& account, const Post& post);
    QList<Post> PostsOf(const QString& account) const;
    QString PostsFile(const QString& account) const;

    TokenCheck m_check;
    AccountOf m_accountOf;
    mutable std::mutex m_lock;
    QString m_folder;
    QMap<QString, QString> m_users;  // microblog account -> password, when configured
    QString m_failText;
    bool m_oauth = true;
    QMap<QString, Binding> m_bindings;
    QMap<QString, QList<Post>> m_memoryPosts;  // the posts without a folder
};

}  // namespace mirelpeers
