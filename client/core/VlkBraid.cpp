/*
 * Drives the component framework through its XS calls and keeps the identifier that each loaded
 * component was given. LoadComponents fills m_loaded, SetLogSwitch addresses callsig by its
 * position there, and UnLoadCompts walks the list backwards and empties it. The frame's own start
 * and stop are separate calls that touch only m_frameInitialized; nothing here checks that flag
 * before loading.
 */
#include "client/core/VlkBraid.h"
#include "client/core/DirectoryLayout.h"

#include "client/core/log/FunctionTrace.h"
#include "client/core/rcs/RcsLogSlots.h"
#include "platform/compframe/XSFrame.h"
#include "xml/CXML.h"

#include <cstring>

namespace VelkKit {

// The order is more than a load order: SetLogSwitch expects callsig at index 2, so moving or
// inserting a file means changing kCallsigIndex too.
const char* const VlkBraid::kComponentFiles[6] = {"chatlink.dll",  "avdeck.dll",  "callsig.dll",
                                                  "mediaport.dll", "regport.dll", "callport.dll"};

VlkBraid::~VlkBraid()
{
    // Frees the identifier buffers only. Components still loaded are not unloaded and the frame is
    // not stopped, so UnLoadCompts and UnInitFramework have to be called beforehand.
    for (char* buffer : m_loaded)
        delete[] buffer;
}

bool VlkBraid::InitFramework()
{
    RCS_FUNC_TRACE("VelkKit::VlkBraid::InitFramework");
    m_frameInitialized = XSInitializeFrame() == 0;
    return m_frameInitialized;
}

bool VlkBraid::UnInitFramework()
{
    RCS_FUNC_TRACE("VelkKit::VlkBraid::UnInitFramework");
    // A failed stop leaves the flag as it was, so the frame still counts as running.
    if (XSUninitializeFrame() != 0)
        return false;
    m_frameInitialized = false;
    return true;
}

bool VlkBraid::LoadComponent(std::string fileName)
{
    RCS_FUNC_TRACE("VelkKit::VlkBraid::LoadComponent");
    if (fileName.empty())
        return false;
    char* buffer = new char[XS_IDENTIFIER_SIZE];
    std::memset(buffer, 0, XS_IDENTIFIER_SIZE);
    if (XSCMLoad(fileName.c_str(), 0, buffer) != 0) {
        delete[] buffer;
        return false;
    }
    // LoadedIdentifiers reads the buffer as a C string, so the last byte is forced to zero in case
    // the identifier fills all of it. From the next line on the list owns the buffer; on failure
    // it was freed above.
    buffer[XS_IDENTIFIER_SIZE - 1] = '\0';
    m_loaded.push_back(buffer);
    return true;
}

bool VlkBraid::LoadComponents()
{
    RCS_FUNC_TRACE("VelkKit::VlkBraid::LoadComponents");
    bool all = true;
    for (const char* file : kComponentFiles) {
        if (!LoadComponent(file)) {
            if (std::strcmp(file, "callsig.dll") == 0)
                RCS_LOG(0, "VelkKit::VlkBraid::LoadComponents", "加载 SIP 协议栈失败");
            all = false;
            break;
        }
    }
    // Comes after the loop, because callsig can be given its own switch only once its identifier
    // is in the list.
    SetLogSwitch();
    return all;
}

bool VlkBraid::SetLogSwitch()
{
    RCS_FUNC_TRACE("VelkKit::VlkBraid::SetLogSwitch");
    CXML input;
    input.AddElem("log");
    input.AddChildElem("log-switch", 1);
    input.AddChildAttrib("max-size", 5);
    input.AddChildElem("file-count", 5);
    input.AddChildElem("level", 2);
    // The host's lines go to the program's log folder, not to the terminal.
    input.AddChildElem("path", (GetLogDir() + QStringLiteral("compframe.log")).toLocal8Bit().constData());
    CXML output;
    const bool switched =
        XSExecuteCommand(XS_SYSTEM_COMPONENT_ID, XS_SYSTEM_CMD_LOG_SWITCH, &input, &output) == 0;
    // callsig keeps a log of its own that only its own log switch opens; the frame's switch does
    // not reach it. Its log goes beside the program's logs.
    constexpr size_t kCallsigIndex = 2;
    // LoadComponents stops at the first failure, so three or more entries mean that callsig is the
    // third. This holds as long as no LoadComponent call has put another component in front.
    if (m_loaded.size() > kCallsigIndex) {
        CXML callsigInput;
        callsigInput.AddElem("log");
        callsigInput.AddChildElem("log-switch", 1);
        callsigInput.AddChildAttrib("path", GetLogDir().toLocal8Bit().constData());
        callsigInput.AddChildAttrib("max-size", 5);
        CXML callsigOutput;
        if (XSExecuteCommand(m_loaded[kCallsigIndex], XS_SYSTEM_CMD_LOG_SWITCH, &callsigInput,
                             &callsigOutput) != 0)
            RCS_LOG(1, "VelkKit::VlkBraid::SetLogSwitch", "%s", "callsig log switch failed");
    }
    return switched;
}

bool VlkBraid::UnLoadCompts()
{
    RCS_FUNC_TRACE("VelkKit::VlkBraid::UnLoadCompts");
    // Example: with six loaded and the third unload failing, two are unloaded and the result is
    // true, yet the other four identifiers are forgotten as well. A second call then finds an
    // empty list and returns false.
    bool unloaded = false;
    for (auto it = m_loaded.rbegin(); it != m_loaded.rend(); ++it) {
        if (XSCMUnload(*it, 1) != 0)
            break;
        delete[] * it;
        *it = nullptr;
        unloaded = true;
    }
    // Buffers of components whose unload failed or was not tried go with the list.
    for (char* buffer : m_loaded)
        delete[] buffer;
    m_loaded.clear();
    return unloaded;
}

std::vector<std::string> VlkBraid::LoadedIdentifiers() const
{
    std::vector<std::string> result;
    for (const char* buffer : m_loaded)
        result.emplace_back(buffer);
    return result;
}

}  // namespace VelkKit
