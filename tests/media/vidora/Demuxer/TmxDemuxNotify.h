// A TmxNotify that stands in for the engine before a demuxer: it keeps copies of the packets it
// accepts and can refuse chosen offers.
#pragma once

#include "media/vidora/Common/TmxPacket.h"
#include "media/vidora/Interface/TmxNotify.h"

#include <functional>
#include <string>
#include <vector>

struct TmxTakenPacket
{
    TmxPacketHeader header;
    std::string data;
};

class TmxDemuxNotify : public TmxNotify
{
public:
    bool OnDemuxPacket(TmxPacket* packet) override
    {
        ++offers;
        if (refuse && refuse(offers))
            return false;
        TmxTakenPacket taken{packet->Header(), {}};
        if (packet->GetPacketDataAddr())
            taken.data.assign(reinterpret_cast<const char*>(packet->GetPacketDataAddr()),
                              packet->GetLength());
        packets.push_back(taken);
        return true;
    }
    int OnDemuxMediaInfo(const TmxMediaInfo* info) override
    {
        infos.push_back(*info);
        return 0;
    }
    int OnDemuxContentInfo(const TmxContentInfo* info) override
    {
        contents.push_back(*info);
        packetsBeforeContent = packets.size();
        return 0;
    }
    bool OnDemuxSeekSource(int64_t position) override
    {
        seeks.push_back(position);
        return allowSeek;
    }
    int OnDemuxError(int code) override
    {
        errors.push_back(code);
        return 0;
    }

    // The sample bytes of every packet taken, in order.
    std::string Joined() const
    {
        std::string all;
        for (const auto& p : packets)
            all += p.data;
        return all;
    }

    std::function<bool(int offer)> refuse;  // true: refuse this offer (counted from 1)
    int offers = 0;
    bool allowSeek = true;
    std::vector<TmxTakenPacket> packets;
    std::vector<TmxMediaInfo> infos;
    std::vector<TmxContentInfo> contents;
    size_t packetsBeforeContent = 0;
    std::vector<int64_t> seeks;
    std::vector<int> errors;
};
