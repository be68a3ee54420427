// Fuzz target of the feed-and-settings answers: the bytes are one server answer, read the way the
// worker reads it for every request it serves (do-not-disturb, policy, common configuration with
// its delivery document, sync-upload task, black-list change and read), once as a 200 answer and
// once as a 500 answer; and one request document of the operator's own feed-and-settings server.
// Beyond not crashing, every outcome must keep what the receivers rely on: a failed rule or policy
// answer posts no body, a failed black-list read no entries, a change names exactly the requested
// users, and an answer without a result code reads as the status.
#include "client/logic/Transfer/UploadTaskInfo.h"
#include "client/services/OSE/OSEBlackListRecords.h"
#include "client/services/OSE/OSEByteForm.h"
#include "client/services/OSE/OSEMessageIds.h"
#include "client/services/OSE/OSESettingsRecords.h"
#include "client/services/OSE/OSEWorker.h"
#include "operator/ose/OseServer.h"
#include "xml/CXML.h"

#include <QtCore/QCoreApplication>

#include <cstddef>
#include <cstdint>
#include <cstdlib>

namespace {

using OSE::BytesOf;
using OSE::RecordOf;

void Require(bool holds)
{
    if (!holds)
        std::abort();
}

struct Requests
{
    QByteArray rule;
    QByteArray modify;
    QByteArray query;
    QByteArray common;
    QByteArray setBlackList;
    QByteArray getBlackList;
};

const Requests& RequestBodies()
{
    static const Requests requests = [] {
        Requests r;
        ShortMessageDND rule;
        rule.operation = 4;
        rule.beginTime = QStringLiteral("0000-00-00 22:00");
        rule.endTime = QStringLiteral("0000-00-00 06:00");
        r.rule = BytesOf(rule);
        MODIFY_MSG_POLICY modify;
        modify.policy = 5;
        r.modify = BytesOf(modify);
        r.query = BytesOf(QUERY_MSG_POLICY());
        OSE_CommonConfig common;
        common.account = QStringLiteral("alice");
        common.autoConfirm = 1;
        r.common = common.coder().toUtf8() + '\0';
        eLum::ReqSetBlackdata change;
        BlackListItem bob;
        bob.name = QStringLiteral("bob");
        change.blackList.append(bob);
        r.setBlackList = BytesOf(change);
        r.getBlackList = BytesOf(eLum::ReqGetBlackList());
        return r;
    }();
    return requests;
}

// The result code of a status-tag or answer part as the receivers read it.
qint32 ResultCodeOf(const QByteArray& part)
{
    OSE_SetCommonConfigResult result;
    result.parser(part.constData());
    return result.resultCode;
}

void ReadAs(int status, const QString& answer)
{
    const Requests& requests = RequestBodies();
    const bool named = answer.contains(QLatin1String("resultCode"), Qt::CaseInsensitive);
    for (qint32 id : {kMsgOseSetShortMessageDnd, kMsgOseQueryFilterRule, kMsgOseSetOffLineMsgPolicy,
                      kMsgOseQueryOffLineMsgPolicy}) {
        const QByteArray& body = id == kMsgOseSetOffLineMsgPolicy     ? requests.modify
                                 : id == kMsgOseQueryOffLineMsgPolicy ? requests.query
                                                                      : requests.rule;
        const OSEWorker::Outcome outcome = OSEWorker::ReadAnswer(id, body, status, answer);
        Require(outcome.result ? status == 200 && !outcome.body.isEmpty() : outcome.body.isEmpty());
    }

    for (qint32 id : {kMsgOseSetCommonConfig, kMsgOseQueryCommonConfig}) {
        const OSEWorker::Outcome outcome = OSEWorker::ReadAnswer(id, requests.common, status, answer);
        Require(outcome.result && outcome.body.startsWith("<OSERequest>"));
        CXML delivery(outcome.body.constData());
        OSE_QueryCommonConfigResult read;
        if (delivery.FindByPath("/OSERespones/result"))
            read.parser(delivery.GetSubDoc().c_str());
    }

    const OSEWorker::Outcome tasks =
        OSEWorker::ReadAnswer(kMsgOseQuerySyncUploadTask, QByteArray(), status, answer);
    Require(tasks.result);
    const SyncUploadTaskResult taskAnswer(QStringLiteral("t1"), tasks.body);
    taskAnswer.FindTask(QStringLiteral("t1")).IsUsable();
    if (!named)
        Require(taskAnswer.resultCode == status && ResultCodeOf(tasks.body) == status);

    const OSEWorker::Outcome changed =
        OSEWorker::ReadAnswer(kMsgOseSetBlackList, requests.setBlackList, status, answer);
    const auto change = RecordOf<eLum::RespSetBlackdata>(changed.body);
    Require(change.entries.size() == 1 && change.entries[0].name == QLatin1String("bob"));
    Require(changed.result == (change.retCode == QLatin1String("0")));

    const OSEWorker::Outcome read =
        OSEWorker::ReadAnswer(kMsgOseGetBlackList, requests.getBlackList, status, answer);
    const auto list = RecordOf<eLum::RespGetBlackList>(read.body);
    Require(read.result || list.blackList.isEmpty());
    if (status != 200 && status != 201)
        Require(!read.result && !changed.result);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static int argc = 1;
    static char name[] = "ose";
    static char* argv[] = {name, nullptr};
    static QCoreApplication app(argc, argv);
    static mirelpeers::OseServer server;
    static const bool opened = server.Open(nullptr);  // the state in memory
    (void)opened;

    const QByteArray bytes(reinterpret_cast<const char*>(data), static_cast<int>(size));
    const QString answer = QString::fromUtf8(bytes);
    ReadAs(200, answer);
    ReadAs(500, answer);

    // The readers of the request documents the client sends, on the same bytes.
    OSE_CommonConfig config;
    config.parser(bytes.constData());

    static const QByteArray paths[] = {
        "/lumeriaApp/openIntf/IRichMsgMgt/notifyModUserServiceInfo",
        "/lumeriaApp/openIntf/IRichMsgMgt/queryUserServiceInfo",
        "/lumeriaApp/openIntf/IXMPPMgt/setComCnfg",
        "/lumeriaApp/openIntf/IXMPPMgt/queryComCnfg",
        "/lumeriaApp/openIntf/ISubExt/getBlackList",
        // Changes of the black list would grow the state file with every input; reads only.
    };
    int status = 0;
    QByteArray served;
    server.Answer(QStringLiteral("fuzz"), paths[size % 5], bytes, &status, &served);
    return 0;
}
