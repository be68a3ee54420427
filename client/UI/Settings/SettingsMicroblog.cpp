#include "client/UI/Settings/SettingsMicroblog.h"

namespace KOVXU {

namespace {

// A client without the microblog service.
class NoMicroblog : public SettingsMicroblog
{
public:
    bool HasService() override { return false; }
    void SetSecondListener(const std::function<void()>&) override {}
    MicroblogPlatformState Platform(const QString&) override { return MicroblogPlatformState(); }
    QString LoginToken() override { return QString(); }
    bool HasRequester() override { return false; }
    void SetPlatformState(const QString&, int) override {}
    int GetNextSequenceId() override { return 0; }
    void UnBindThridPlatform(int, const QString&, const QString&, const QString&) override {}
    void QueryPlatList() override {}
    void RegisterResultCallback(const QString&, QObject*, const std::function<void(int)>&) override {}
};

SettingsMicroblog* g_microblog = nullptr;

}  // namespace

SettingsMicroblog::~SettingsMicroblog() = default;

SettingsMicroblog* SettingsMicroblog::instance()
{
    static NoMicroblog fallback;
    return g_microblog ? g_microblog : &fallback;
}

void SettingsMicroblog::setInstance(SettingsMicroblog* microblog)
{
    g_microblog = microblog;
}

BindOrUnBindEvent::BindOrUnBindEvent(int result, const QString& platform)
    : QEvent(kType), m_nResult(result), m_strPlatform(platform)
{
}

BindOrUnBindEvent::~BindOrUnBindEvent() = default;

}  // namespace KOVXU
