#include "client/core/log/FunctionTrace.h"

FunctionTrace::FunctionTrace(LogOne** log, const char* function, const char* file, int line)
    : m_log(log), m_function(function ? function : ""), m_file(file ? file : ""), m_line(line)
{
    if (m_log && *m_log) {
        (*m_log)->SetLocation(m_function.c_str(), m_file.c_str(), m_line, m_level);
        (*m_log)->TraceFunction(true);
    }
}

FunctionTrace::~FunctionTrace()
{
    if (m_log && *m_log) {
        (*m_log)->SetLocation(m_function.c_str(), m_file.c_str(), m_line, m_level);
        (*m_log)->TraceFunction(false);
    }
}
