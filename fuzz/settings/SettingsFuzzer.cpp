// Fuzz target of the server-side settings' answers: the bytes are the body of one result event the
// settings handle (the byte forms of the rule, policy and portal answers, or the common
// configuration's delivery document; the input's length picks the message id and the result flag,
// since a hostile text length makes the stream reader allocate a block before it finds the bytes
// missing), handed to a settings object as the bus would, with no user database open; the bytes
// also go through the time-slot split and the record parsers.
#include "client/core/KovBaseEvent.h"
#include "client/logic/Settings/CSettings.h"
#include "client/logic/Settings/SettingsServices.h"
#include "client/services/OSE/OSESettingsRecords.h"

#include <QtCore/QCoreApplication>

#include <cstddef>
#include <cstdint>
#include <string>

namespace {

class QuietServices : public SettingsServices
{
public:
    qint32 QueryFilterRule(qint32, const ShortMessageDND&) override { return 0; }
    bool IsOffline() override { return false; }
    QString SysID() override { return QStringLiteral("s1"); }
    QString UserID() override { return QStringLiteral("u1"); }
    QString LoginAccount() override { return QStringLiteral("13800000001"); }
    void SetToBeBindValue(const QString&) override {}
    void SetPrimaryMobile(const QString&) override {}
    void SetHomeLocation(const QString&) override {}
    void SaveMyInfo() override {}
    void Logout() override {}
    QDateTime Now() override { return QDateTime(QDate(2026, 6, 15), QTime(12, 0), Qt::UTC); }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static int argc = 1;
    static char name[] = "settings";
    static char* argv[] = {name, nullptr};
    static QCoreApplication app(argc, argv);
    static QuietServices services;
    static CSettings settings(&services);
    static const bool ready = (settings.InitSettings(), true);
    (void)ready;

    const QByteArray body(reinterpret_cast<const char*>(data), static_cast<int>(size));
    static const int ids[] = {0xA001, 0xA002, 0xA003, 0xA004, 0xA005, 0x901A,
                              0x901B, 0x901C, 0x901D, 0x901E, 0x901F};
    const int id = ids[size % 11];
    KovBaseEvent event(id, 1001, body, (size / 11) % 2 == 0);
    QCoreApplication::sendEvent(&settings, &event);
    const std::string text(body.constData(), static_cast<size_t>(body.size()));
    QString begin, end;
    settings.ParseTimeSlot(QString::fromUtf8(body), begin, end);
    OSE_CommonConfig config;
    config.parser(text.c_str());
    OSE_QueryCommonConfigResult query;
    query.parser(text.c_str());
    return 0;
}
