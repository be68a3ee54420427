// The spectral band replication header of HE-AAC streams and the frequency band tables derived
// from it. The decoder keeps SBR data of the streams it plays (the core band plays at the core
// rate, without a high band); these tables give the band counts the payload syntax depends on.
#pragma once

#include <cstdint>

class SbrBits;

struct SbrHeader
{
    uint8_t ampRes;
    uint8_t startFreq;
    uint8_t stopFreq;
    uint8_t xoverBand;
    uint8_t freqScale;
    uint8_t alterScale;
    uint8_t noiseBands;
    uint8_t limiterBands;
    uint8_t limiterGains;
    uint8_t interpolFreq;
    uint8_t smoothingMode;
};

// Counts and QMF subband indices (0..64).
struct SbrFrequencyTables
{
    uint8_t nMaster;
    uint8_t fMaster[63];
    uint8_t nHigh;
    uint8_t fHigh[63];
    uint8_t nLow;
    uint8_t fLow[32];
    uint8_t bandCount[2];  // bands of an envelope of frequency resolution 0 (low) and 1 (high)
    uint8_t kx;
    uint8_t m;
    uint8_t nQ;
    uint8_t fNoise[6];
};

constexpr int SBR_TABLES_UNUSABLE = 14;

// A header with the defaults (TmxMalloc), or null.
SbrHeader* SbrCreateHeader();
void SbrSetDefaults(SbrHeader* header);
// sbr_header() into `header`.
void SbrParseHeader(SbrHeader* header, SbrBits* bits);
// 1 when the fields the tables depend on are equal, else 2.
int SbrHeaderEqual(const SbrHeader* a, const SbrHeader* b);
// The tables of `header` for the core's sampling frequency index (0..11); 0, or
// SBR_TABLES_UNUSABLE with the record written as far as the build got.
int SbrBuildTables(SbrFrequencyTables* tables, const SbrHeader* header, int rateIndex);

// The first master band k0 and the last one k2 for start_freq and stop_freq 0..13 of the core
// sampling frequency index (the SBR rate being twice the core rate).
int SbrStartBand(int rateIndex, int startFreq);
int SbrStopBand(int rateIndex, int stopFreq);

// A bit reader bounded to one payload: reads past its end give zero bits and set the overrun
// flag, so a payload never reads the bytes behind it.
class SbrBits
{
public:
    SbrBits(const uint8_t* data, int64_t startBit, int64_t endBit)
        : m_data(data), m_pos(startBit), m_end(endBit)
    {
    }
    uint32_t Read(int n)
    {
        uint32_t v = 0;
        for (int i = 0; i < n; ++i)
            v = (v << 1) | ReadBit();
        return v;
    }
    uint32_t ReadBit()
    {
        if (m_pos >= m_end) {
            m_overrun = true;
            return 0;
        }
        const uint32_t bit = (m_data[m_pos >> 3] >> (7 - (m_pos & 7))) & 1;
        ++m_pos;
        return bit;
    }
    void Skip(int64_t n)
    {
        if (n < 0 || m_pos + n > m_end) {
            m_overrun = true;
            m_pos = m_end;
        } else {
            m_pos += n;
        }
    }
    // Moves to `pos`; a position past the end overruns.
    void Seek(int64_t pos)
    {
        if (pos > m_end) {
            m_overrun = true;
            m_pos = m_end;
        } else {
            m_pos = pos;
        }
    }
    const uint8_t* Data() const { return m_data; }
    int64_t Position() const { return m_pos; }
    int64_t End() const { return m_end; }
    bool Overrun() const { return m_overrun; }

private:
    const uint8_t* m_data;
    int64_t m_pos;
    int64_t m_end;
    bool m_overrun = false;
};
