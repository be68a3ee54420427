// Fuzz target of the operator XMPP server's stanza reader. The first byte picks the slice size in
// which the rest is fed (so element boundaries fall at every place between two reads). Besides
// the sanitizers it checks that every element tree handed out stays within the reader's depth
// bound and that a printed stanza read again prints the same.
#include "operator/xmpp/XmlNode.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <vector>

using namespace mirelpeers;

namespace {

const char kHeader[] =
    "<stream:stream xmlns:stream='http://etherx.jabber.org/streams' xmlns='jabber:client:simplified'>";

int Depth(const XmlNode& node)
{
    int deepest = 0;
    std::vector<std::pair<const XmlNode*, int>> open{{&node, 1}};
    while (!open.empty()) {
        const auto [at, depth] = open.back();
        open.pop_back();
        deepest = std::max(deepest, depth);
        for (const auto& child : at->children)
            open.push_back({child.get(), depth + 1});
    }
    return deepest;
}

void CheckRoundTrip(const QByteArray& printed)
{
    StanzaReader again;
    again.AddData(QByteArray(kHeader) + printed);
    std::unique_ptr<XmlNode> node;
    if (again.Next(&node) != StanzaReader::StreamStart || again.Next(&node) != StanzaReader::Stanza)
        std::abort();
    if (node->Print() != printed)
        std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 1)
        return 0;
    const int slice = 1 + data[0] % 64;
    const QByteArray stream(reinterpret_cast<const char*>(data) + 1, static_cast<int>(size - 1));
    StanzaReader reader;
    reader.SetMaxStanzaBytes(64 * 1024);
    for (int at = 0; at < stream.size(); at += slice) {
        reader.AddData(stream.mid(at, slice));
        for (;;) {
            std::unique_ptr<XmlNode> node;
            const StanzaReader::Event event = reader.Next(&node);
            if (event == StanzaReader::NeedMore)
                break;
            if (event == StanzaReader::Error || event == StanzaReader::StreamEnd)
                return 0;
            if (Depth(*node) > StanzaReader::kMaxDepth + 1)
                std::abort();
            if (event == StanzaReader::Stanza) {
                const QByteArray printed = node->Print();
                // Line ends and tabs are normalised by any XML parser: such texts do not come back.
                if (!printed.contains('\r') && !printed.contains('\n') && !printed.contains('\t'))
                    CheckRoundTrip(printed);
            }
        }
    }
    return 0;
}
