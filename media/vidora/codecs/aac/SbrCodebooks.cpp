// TEMPORARY codeword lists: complete prefix codes with each codebook's value range and longest
// code length, made at start-up, standing in until the lists of the standard's codebooks replace
// this file. The payload parser works with any complete prefix codes within those bounds.
#include "media/vidora/codecs/aac/SbrCodebooks.h"

#include <algorithm>
#include <vector>

namespace {

// A complete prefix code of `count` words whose longest word has `longest` bits: a chain of
// lengths 1 .. longest - 1 closed by two words of `longest` bits, then the shortest words split
// in two until there are enough. The shortest words go to the values nearest zero; codes are
// assigned canonically by length.
std::vector<AacCodeword> Make(int minValue, int count, int longest)
{
    std::vector<int> lengths;
    for (int l = 1; l < longest; ++l)
        lengths.push_back(l);
    lengths.push_back(longest);
    lengths.push_back(longest);
    while (static_cast<int>(lengths.size()) < count) {
        auto shortest = std::min_element(lengths.begin(), lengths.end());
        const int l = *shortest + 1;
        *shortest = l;
        lengths.push_back(l);
    }
    std::sort(lengths.begin(), lengths.end());
    // Values by distance from zero: 0, -1, 1, -2, 2, ...
    std::vector<int> order;
    for (int i = 0; i < count; ++i)
        order.push_back(minValue + i);
    std::stable_sort(order.begin(), order.end(), [](int a, int b) {
        const int da = a < 0 ? -2 * a - 1 : 2 * a;
        const int db = b < 0 ? -2 * b - 1 : 2 * b;
        return da < db;
    });
    std::vector<AacCodeword> codes(static_cast<size_t>(count));
    uint32_t code = 0;
    int previous = lengths[0];
    for (int i = 0; i < count; ++i) {
        const int l = lengths[static_cast<size_t>(i)];
        if (i > 0)
            code = (code + 1) << (l - previous);
        previous = l;
        codes[static_cast<size_t>(order[static_cast<size_t>(i)] - minValue)] = {static_cast<uint8_t>(l),
                                                                                code};
    }
    return codes;
}

const std::vector<AacCodeword>& List(int id)
{
    static const int kMin[SBR_CODEBOOK_COUNT] = {-60, -60, -24, -24, -31, -31, -12, -12, -31, -12};
    static const int kLongest[SBR_CODEBOOK_COUNT] = {19, 20, 17, 19, 19, 20, 14, 14, 14, 8};
    static const std::vector<std::vector<AacCodeword>> lists = [] {
        std::vector<std::vector<AacCodeword>> all;
        for (int i = 0; i < SBR_CODEBOOK_COUNT; ++i)
            all.push_back(Make(kMin[i], 1 - 2 * kMin[i], kLongest[i]));
        return all;
    }();
    return lists[static_cast<size_t>(id)];
}

SbrCodebook Book(int id, int minValue, int longest)
{
    const std::vector<AacCodeword>& l = List(id);
    return {l.data(), static_cast<int>(l.size()), minValue, longest};
}

}  // namespace

// Tells the suites that the lists are not the standard's, so that a check which needs another
// decoder to agree on the codewords waits for them.
extern const bool kSbrCodebooksProvisional = true;

const SbrCodebook kSbrCodebooks[SBR_CODEBOOK_COUNT] = {
    Book(SBR_T_ENV_1_5DB, -60, 19),     Book(SBR_F_ENV_1_5DB, -60, 20),
    Book(SBR_T_ENV_BAL_1_5DB, -24, 17), Book(SBR_F_ENV_BAL_1_5DB, -24, 19),
    Book(SBR_T_ENV_3_0DB, -31, 19),     Book(SBR_F_ENV_3_0DB, -31, 20),
    Book(SBR_T_ENV_BAL_3_0DB, -12, 14), Book(SBR_F_ENV_BAL_3_0DB, -12, 14),
    Book(SBR_T_NOISE_3_0DB, -31, 14),   Book(SBR_T_NOISE_BAL_3_0DB, -12, 8),
};
