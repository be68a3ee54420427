// The main program's wrapper around the component-framework host: starts and stops the frame,
// loads the six component libraries in their fixed order (stopping at the first failure), sends
// the frame's log switch (and callsig's), and unloads what it loaded, last loaded first.
#pragma once

#include <string>
#include <vector>

namespace VelkKit {

class VlkBraid
{
public:
    // Component files in load order.
    static const char* const kComponentFiles[6];

    VlkBraid() = default;
    ~VlkBraid();
    VlkBraid(const VlkBraid&) = delete;
    VlkBraid& operator=(const VlkBraid&) = delete;

    // XSInitializeFrame; true when it returns 0.
    bool InitFramework();
    // XSUninitializeFrame; true when it returns 0.
    bool UnInitFramework();
    // Loads one component: false for an empty name; otherwise XSCMLoad(fileName, 0, buffer) with a
    // zero-filled 40-byte identifier buffer, kept in the list on success.
    bool LoadComponent(std::string fileName);
    // Loads the six components in order up to the first failure (earlier ones stay loaded), logs
    // "加载 SIP 协议栈失败" when callsig is the one that failed, sends the log switch in every case
    // and returns true only when all six were loaded.
    bool LoadComponents();
    // Sends the log-switch command 65540 to the host's system component; true when it returns 0.
    // When callsig is loaded, it gets its own log switch too (65540, its log "callsig.log" in the
    // program's log folder); that command's result does not count.
    bool SetLogSwitch();
    // Unloads from the last loaded to the first with XSCMUnload(identifier, 1), stopping at the
    // first failure; empties the list in every case; true when at least one was unloaded.
    bool UnLoadCompts();

    // Identifiers of the loaded components, in load order.
    std::vector<std::string> LoadedIdentifiers() const;

    // Whether XSInitializeFrame succeeded and XSUninitializeFrame has not run since.
    bool FrameInitialized() const { return m_frameInitialized; }

private:
    std::vector<char*> m_loaded;  // 40-byte identifier buffers, in load order, owned
    bool m_frameInitialized = false;
};

}  // namespace VelkKit
