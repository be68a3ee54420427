#include "client/core/KovMiniWindow.h"

#include "client/core/KovPathFunctions.h"
#include "client/core/MiniWindowMarker.h"
#include "client/core/rcs/RcsLogSlots.h"
#include "platform/win/Process.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtCore/QThread>
#include <QtCore/QTimer>

#include <elf.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <vector>

namespace {

QString g_programOverride;
std::vector<std::unique_ptr<win::Process>> g_companions;  // GUI thread only

// Collects the companions that have ended by themselves.
void CollectEndedCompanions()
{
    g_companions.erase(std::remove_if(g_companions.begin(), g_companions.end(),
                                      [](const std::unique_ptr<win::Process>& p) { return !p->Running(); }),
                       g_companions.end());
}

// While a companion runs, looks once a second whether it has ended, so that a closed companion
// is collected at once and does not stay behind as an ended process until the next one opens.
void WatchCompanions()
{
    QCoreApplication* app = QCoreApplication::instance();
    if (!app || QThread::currentThread() != app->thread())
        return;
    static QTimer* timer = nullptr;
    if (!timer) {
        timer = new QTimer(app);
        timer->setInterval(1000);
        QObject::connect(timer, &QTimer::timeout, [] {
            CollectEndedCompanions();
            if (g_companions.empty())
                timer->stop();
        });
    }
    if (!timer->isActive())
        timer->start();
}

bool ReadAt(QFile& file, quint64 offset, void* out, qint64 size)
{
    if (!file.seek(static_cast<qint64>(offset)))
        return false;
    return file.read(static_cast<char*>(out), size) == size;
}

// Finds the identity record in the section table of a 64-bit ELF file. Every offset and size
// comes from the file and is checked against its length before use.
bool ReadMarkerRecord(const QString& path, MiniWindowMarkerRecord* record)
{
    QFile file(path);
    if (!QFileInfo(path).isFile() || !file.open(QIODevice::ReadOnly))
        return false;
    const quint64 length = static_cast<quint64>(file.size());
    Elf64_Ehdr header;
    if (!ReadAt(file, 0, &header, sizeof(header)))
        return false;
    if (std::memcmp(header.e_ident, ELFMAG, SELFMAG) != 0 || header.e_ident[EI_CLASS] != ELFCLASS64 ||
        header.e_ident[EI_DATA] != ELFDATA2LSB || (header.e_type != ET_EXEC && header.e_type != ET_DYN) ||
        header.e_shentsize != sizeof(Elf64_Shdr) || header.e_shnum == 0 ||
        header.e_shstrndx >= header.e_shnum)
        return false;
    const quint64 tableSize = quint64(header.e_shnum) * sizeof(Elf64_Shdr);
    if (header.e_shoff > length || tableSize > length - header.e_shoff)
        return false;
    std::vector<Elf64_Shdr> sections(header.e_shnum);
    if (!ReadAt(file, header.e_shoff, sections.data(), static_cast<qint64>(tableSize)))
        return false;
    const Elf64_Shdr& names = sections[header.e_shstrndx];
    if (names.sh_type != SHT_STRTAB || names.sh_offset > length || names.sh_size > length - names.sh_offset ||
        names.sh_size > (1u << 20))
        return false;
    std::vector<char> nameTable(names.sh_size + 1, '\0');
    if (!ReadAt(file, names.sh_offset, nameTable.data(), static_cast<qint64>(names.sh_size)))
        return false;
    const char* wanted = MIREL_MINI_WINDOW_SECTION;
    for (const Elf64_Shdr& section : sections) {
        if (section.sh_name >= names.sh_size || std::strcmp(nameTable.data() + section.sh_name, wanted) != 0)
            continue;
        if (section.sh_type != SHT_PROGBITS || section.sh_size < sizeof(MiniWindowMarkerRecord) ||
            section.sh_offset > length || sizeof(MiniWindowMarkerRecord) > length - section.sh_offset)
            return false;
        return ReadAt(file, section.sh_offset, record, sizeof(*record));
    }
    return false;
}

}  // namespace

QString MiniWindowProgramPath()
{
    return g_programOverride.isEmpty() ? GetClientPath(kPathProgram) + "MirelLite" : g_programOverride;
}

void SetMiniWindowProgramPath(const QString& path)
{
    g_programOverride = path;
}

bool VerifyMiniWindowProgram(const QString& path)
{
    MiniWindowMarkerRecord record;
    if (!ReadMarkerRecord(path, &record))
        return false;
    return std::memcmp(record.tag, "MIRELLIT", 8) == 0 && record.marker == kMiniWindowMarker;
}

bool OpenMiniWindow(const QString& url)
{
    RCS_FUNC_TRACE("OpenMiniWindow");
    const QString program = MiniWindowProgramPath();
    RCS_LOG(2, "OpenMiniWindow", "Miniwindow open url=%s", url.toLocal8Bit().constData());
    if (!VerifyMiniWindowProgram(program)) {
        RCS_LOG(0, "OpenMiniWindow", "Invalid miniwindow path=%s", program.toLocal8Bit().constData());
        return false;
    }
    // The URL is one element of the argument list, in UTF-8 as the companion reads it: no shell sees it.
    auto process = std::make_unique<win::Process>();
    if (!process->Start(program.toLocal8Bit().toStdString(), {url.toUtf8().toStdString()}))
        return false;
    CollectEndedCompanions();
    g_companions.push_back(std::move(process));
    WatchCompanions();
    return true;
}

bool CloseMiniWindows()
{
    RCS_FUNC_TRACE("CloseMiniWindows");
    for (auto& process : g_companions) {
        // Only processes that still run are ended; an ended one is never signalled again. A
        // companion closes its window on SIGTERM and ends with 0; one that does not is killed.
        if (process->Terminate() && !process->Wait(5000) && process->Kill())
            process->Wait(5000);
    }
    g_companions.clear();
    return true;
}
