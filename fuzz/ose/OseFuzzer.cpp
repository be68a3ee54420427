// Fuzz target of the feed-and-settings answers: the bytes are one server answer, read by every
// answer reader of the worker (do-not-disturb, policy, the common configuration's answer part as
// the delivery document carries it, black-list change and read, the sync-upload-task answer), and
// one request document of the operator's own feed-and-settings server.
#include "client/logic/Transfer/UploadTaskInfo.h"
#include "client/services/OSE/OSEBlackListRecords.h"
#include "client/services/OSE/OSESettingsRecords.h"
#include "client/services/OSE/OSEWorker.h"
#include "operator/ose/OseServer.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QDir>

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static int argc = 1;
    static char name[] = "ose";
    static char* argv[] = {name, nullptr};
    static QCoreApplication app(argc, argv);
    static mirelpeers::OseServer server;
    static const bool opened = server.Open(QDir::tempPath() + QStringLiteral("/mirel-ose-fuzz"));
    (void)opened;

    const QByteArray bytes(reinterpret_cast<const char*>(data), static_cast<int>(size));
    const char* text = bytes.constData();
    Msg_CAB2APP_ShortMessageDNDRst set;
    set.parser(text);
    Msg_SMSDND_FilterRule rule;
    rule.parser(text);
    MODIFY_MSG_POLICY_RES modified;
    modified.parser(text);
    QUERY_MSG_POLICY_RES policy;
    policy.parser(text);
    const QByteArray part = OSEWorker::AnswerPart(QString::fromUtf8(bytes), 200).toUtf8();
    OSE_SetCommonConfigResult common;
    common.parser(part.constData());
    OSE_QueryCommonConfigResult query;
    query.parser(part.constData());
    OSE_CommonConfig config;
    config.parser(text);
    eLum::RespSetBlackdata changed;
    eLum::ReadSetBlackListAnswer(text, changed);
    eLum::RespGetBlackList list;
    eLum::ReadGetBlackListAnswer(text, list);
    const SyncUploadTaskResult tasks(QStringLiteral("t1"), part);
    tasks.FindTask(QStringLiteral("t1"));

    static const QByteArray paths[] = {
        "/lumeriaApp/openIntf/IRichMsgMgt/notifyModUserServiceInfo",
        "/lumeriaApp/openIntf/IRichMsgMgt/queryUserServiceInfo",
        "/lumeriaApp/openIntf/IXMPPMgt/setComCnfg",
        "/lumeriaApp/openIntf/IXMPPMgt/queryComCnfg",
        "/lumeriaApp/openIntf/ISubExt/getBlackList",
        // Changes of the black list would grow the state file with every input; reads only.
    };
    int status = 0;
    QByteArray answer;
    server.Answer(QStringLiteral("fuzz"), paths[size % 5], bytes, &status, &answer);
    return 0;
}
