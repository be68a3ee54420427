#include "client/UI/Base/MsgListWidget/MediaProgressRegistry.h"

#include <atomic>
#include <mutex>

namespace {

std::atomic<MediaProgressRegistry*> g_registry{nullptr};
std::mutex g_registryMutex;

// A notice with value 200 is the length notice unless its state is one of the other notices'
// words: a block notice that happens to report 200 bytes received is a block notice.
bool IsLengthNotice(const DownloadProgressData& notice)
{
    const QString& state = notice.m_strStep;
    if (notice.m_iValue != 200 || state.isEmpty())
        return false;
    return state != QLatin1String("SUCESS") && state != QLatin1String("BEGIN") &&
           state != QLatin1String("ERROR") && state != QLatin1String("END");
}

}  // namespace

MediaProgressRegistry* MediaProgressRegistry::GetInstance()
{
    MediaProgressRegistry* registry = g_registry.load(std::memory_order_acquire);
    if (registry)
        return registry;
    std::lock_guard<std::mutex> lock(g_registryMutex);
    registry = g_registry.load(std::memory_order_relaxed);
    if (!registry) {
        registry = new MediaProgressRegistry();
        g_registry.store(registry, std::memory_order_release);
    }
    return registry;
}

void MediaProgressRegistry::Update(const DownloadProgressData& notice)
{
    if (notice.m_iNumber == 3)
        Apply(m_video, notice);
    Apply(m_all, notice);
}

void MediaProgressRegistry::Apply(QList<MediaProgressEntry>& list, const DownloadProgressData& notice)
{
    const QString& key = notice.m_strTransferId;
    if (IsLengthNotice(notice)) {
        bool ok = false;
        const int total = notice.m_strStep.toInt(&ok);
        AddEntry(list, MediaProgressEntry{key, ok ? total : 0, 0.0f});
    } else if (notice.m_strStep == QLatin1String("SUCESS")) {
        SetPercent(list, key, notice.m_iValue);
    } else if (notice.m_strStep == QLatin1String("END")) {
        RemoveFrom(list, key);
    }
}

void MediaProgressRegistry::AddEntry(QList<MediaProgressEntry>& list, const MediaProgressEntry& entry)
{
    list.append(entry);
}

void MediaProgressRegistry::SetPercent(QList<MediaProgressEntry>& list, const QString& key, int value)
{
    for (MediaProgressEntry& entry : list) {
        if (entry.key == key && entry.total != 0)
            entry.percent = static_cast<float>(static_cast<double>(value) * 100.0 / entry.total);
    }
}

bool MediaProgressRegistry::RemoveFrom(QList<MediaProgressEntry>& list, const QString& key)
{
    for (int i = 0; i < list.size(); ++i) {
        if (list.at(i).key == key) {
            list.removeAt(i);
            return true;
        }
    }
    return false;
}

float MediaProgressRegistry::PercentIn(const QList<MediaProgressEntry>& list, const QString& key)
{
    for (const MediaProgressEntry& entry : list) {
        if (entry.key == key)
            return entry.percent;
    }
    return 0.0f;
}

void MediaProgressRegistry::CollectProgress(QMap<QString, int>& watched, QMap<QString, int>& totals) const
{
    for (const MediaProgressEntry& entry : m_all) {
        auto it = watched.find(entry.key);
        if (it != watched.end())
            it.value() = static_cast<int>(entry.percent);
        totals[entry.key] = entry.total;
    }
}

bool MediaProgressRegistry::Remove(const QString& key)
{
    return RemoveFrom(m_all, key);
}

bool MediaProgressRegistry::RemoveVideo(const QString& key)
{
    return RemoveFrom(m_video, key);
}

float MediaProgressRegistry::GetVideoPercent(const QString& key) const
{
    return PercentIn(m_video, key);
}

float MediaProgressRegistry::GetPercent(const QString& key) const
{
    return PercentIn(m_all, key);
}

int MediaProgressRegistry::PurgeFinished()
{
    int removed = 0;
    for (int i = 0; i < m_all.size();) {
        const MediaProgressEntry& entry = m_all.at(i);
        if (entry.percent >= 99.99f || entry.key.isEmpty()) {
            m_all.removeAt(i);
            ++removed;
        } else {
            ++i;
        }
    }
    return removed;
}

int MediaProgressRegistry::Clear()
{
    m_all.clear();
    return 0;
}
