// FTnlSocket: FSocket over the VPN socket library (tnlapi), loaded by name at run time. IPv4 only;
// listening and accepting are not supported.
//
// One process-wide select thread watches every VPN socket and turns readiness into the FSocket
// event virtuals, on its own thread and under the watch-list lock (recursive, so a callback may
// create or close VPN sockets).
//
// Socket states (m_nState) and their transitions:
//   -1  constructed, no descriptor                  -> 0 by Init
//    0  descriptor open, non-blocking               -> 1 by a successful Bind, 7 by Connect
//    1  bound: a datagram socket is watched for reading and writing
//    3  listening (no operation enters it)          -> 4 when the error set reports it
//    5  accepted connection (no operation enters it)
//    7  connecting: watched for writing and errors  -> 8 at the first writable report (after
//                                                      OnWriteable), 9 when the error set reports it
//    8  connected: watched for reading and writing
//    9  connect failed: GetConnectedErr() is set and OnSocketConnected is called once; no more events
//
// The library: loaded by the first Create, and unloaded (with the select thread stopped and
// joined) by UnloadLibrary once no VPN socket is left; closing one socket never disturbs others.
//
// Library file: "tnlapi.dll" on the original platform; on Linux the default name is "libtnlapi.so",
// looked for in the program's folder first, then by the system's library search (RUNPATH,
// LD_LIBRARY_PATH, system folders). SetLibraryName changes it (a name with "/" is a path).
#pragma once

#include "runtime/VelkKit/FSocket.h"
#include "runtime/VelkRuntime/KD/kd.h"

#include <string>

namespace VelkKit {

enum E_FTNLSOCKET_STATE {
    E_FTNLSOCKET_STATE_LISTEN_SUCCESS = 3,
    E_FTNLSOCKET_STATE_ACCEPT_SUCCESS = 5,
    E_FTNLSOCKET_STATE_CONNECTING = 7,
    E_FTNLSOCKET_STATE_CONNECT_SUCCESS = 8,
};

class FTnlSocket : public FSocket
{
public:
    // A new socket (protocol 0 a stream socket, any other a datagram socket), or null when the
    // library or one of its functions is missing.
    static FTnlSocket* Create(tagFSocketProtocol protocol);
    // CloseSocket, then frees the object; -1 for a null socket.
    static int Close(FSocket* socket);
    // Stops the select thread and unloads the library when no VPN socket is left; otherwise nothing.
    static void UnloadLibrary();
    // Loads the library and resolves its twelve functions; false (and nothing loaded) when the file
    // or any function is missing.
    static bool loadTNLDll();
    // The file name the library is loaded from; returns the previous name.
    static std::string SetLibraryName(const std::string& name);
    static std::string GetLibraryName();
    // True while the library is loaded.
    static bool IsLibraryLoaded();

    static void SocketEventProc(const KDEvent* event);

    // Prepares a constructed object: loads the library, starts the select thread, opens a
    // non-blocking descriptor and puts the socket on the watch list; 0 or -1.
    int Init(tagFSocketProtocol protocol);
    // Takes the socket off the watch list and closes its descriptor; 0, or -1 when the library's
    // close function is not loaded.
    int CloseSocket();

    // Binds the port on any address; the address text is only recorded.
    int Bind(const std::string& address, uint16_t port) override;
    int Listen(int backlog) override;
    // Starts a non-blocking connect and returns the library's result; the outcome arrives as the
    // first OnWriteable (connected) or as OnSocketConnected with GetConnectedErr() set (failed).
    int Connect(const std::string& address, uint16_t port) override;
    FSocket* Accept() override;
    int Recv(void* buffer, int length) override;
    int RecvFrom(void* buffer, int length, std::string& address, uint16_t& port) override;
    int Send(const void* buffer, int length) override;
    int SendTo(const void* buffer, int length, const std::string& address, uint16_t port) override;
    std::string GetLocalIP() const override { return m_strLocalIP; }
    uint16_t GetLocalPort() const override { return m_nLocalPort; }
    std::string GetRemoteIP() const override { return m_strRemoteIP; }
    uint16_t GetRemotePort() const override { return m_nRemotePort; }

    // The state and the descriptor, read under the list lock.
    int GetState() const;
    int GetDescriptor() const;

protected:
    FTnlSocket();
    ~FTnlSocket() override;

private:
    friend struct TnlSelectLoop;

    int32_t m_nKDSocketType;
    std::string m_strLocalIP;
    uint16_t m_nLocalPort;
    std::string m_strRemoteIP;
    uint16_t m_nRemotePort;
    int32_t m_nSocket;
    int32_t m_nState;
};

}  // namespace VelkKit
