// An in-memory peer for the stack: the stack runs on a fake clock, every message it sends is
// printed and kept, and the test hands it datagrams as if they came from 127.0.0.1:5080.
#pragma once

#include "platform/sipwire/sipwire.h"

#include <memory>
#include <string>
#include <vector>

namespace siptest {

struct Sent
{
    std::string text;
    std::string host;
    int port = 0;
};

struct EventFree
{
    void operator()(sipwire_event* e) const { sipwire_event_free(e); }
};
using Event = std::unique_ptr<sipwire_event, EventFree>;

class StackPeer
{
public:
    // Starts the stack (local 127.0.0.1:5070, requests to 127.0.0.1:5080); logDir non-empty turns
    // the library log on there.
    explicit StackPeer(const std::string& logDir = std::string());
    ~StackPeer();

    std::vector<Sent> TakeSent();
    // While on, every send fails (the datagram is kept all the same).
    static void FailSends(bool on);
    int Deliver(const std::string& text);
    // Moves the fake clock on by ms in steps of step ms, running the stack at each.
    void Advance(int ms, int step = 10);
    std::vector<Event> TakeEvents();
    // The first queued event of type (others dropped), or null.
    Event Next(int type);

    // An answer to request (a printed message) with status, a To tag and extra header lines.
    static std::string Answer(const std::string& request, int status,
                              const std::string& extra = std::string(), const std::string& toTag = "peer1");
    // The value of the first header named name in a printed message ("" when none).
    static std::string Header(const std::string& text, const std::string& name);
    // text with every bare LF made CRLF.
    static std::string Crlf(const std::string& text);
};

// Sends an INVITE from alice to bob (with sdp as its body when not empty); the cid or -1.
int CallBob(const std::string& sdp = std::string());

}  // namespace siptest
