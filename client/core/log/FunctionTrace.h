// Scope tracer: writes an "Enter" line when a function starts and a "Leave" line when it returns.
//
//     FunctionTrace trace(&g_funcLog, "Rcs::RHttpClient::CreateSession", __FILE__, __LINE__);
//
// It holds the address of the caller's log pointer, so a log created, switched or dropped later is
// seen at each of the two writes. A null address, or a null log, writes nothing.
#pragma once

#include "client/core/log/LogOne.h"

#include <string>

class FunctionTrace
{
public:
    FunctionTrace(LogOne** log, const char* function, const char* file, int line);
    ~FunctionTrace();
    FunctionTrace(const FunctionTrace&) = delete;
    FunctionTrace& operator=(const FunctionTrace&) = delete;

private:
    LogOne** m_log;
    std::string m_function;
    std::string m_file;
    int m_line;
    int m_level = 2;
};
