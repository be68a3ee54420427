// Fuzz target of the media manager's report readers: the input is one notification document of
// avdeck, read by all five report records in turn.
#include "client/api/MediaReports.h"
#include "xml/CXML.h"

#include <cstddef>
#include <cstdint>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string text(reinterpret_cast<const char*>(data), size);
    CXML document(text.c_str());
    ReportMediaPlayStatus play;
    ReportMediaPlayFinish finish;
    ReportMediaRecordStatus record;
    ReportMediaRecordFinish recorded;
    ReportPreviewStatus preview;
    // The fields are only summed so that their reading is not optimised away; the sum is taken in
    // 64 bits, where any read values fit without overflow.
    int64_t total = static_cast<int64_t>(play.Parse(&document)) + finish.Parse(&document) +
                    record.Parse(&document) + recorded.Parse(&document) + preview.Parse(&document);
    total += static_cast<int64_t>(play.m_strFile.size()) + finish.m_type + record.m_timeStart +
             recorded.m_time + preview.m_level;
    return total == -12345 ? 1 : 0;
}
