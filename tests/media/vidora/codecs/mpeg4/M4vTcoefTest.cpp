// Every code of the MPEG-4 intra, advanced intra and reversible coefficient tables, typed here
// from the standards' tables in their own layout, decodes to its event with its sign and exactly
// its length consumed; the escapes and extended levels of each reader; and ffmpeg's MPEG-4 and
// advanced-intra H.263 pictures parse through the readers to their last bit.
#include "media/vidora/codecs/mpeg4/M4vDecoder.h"
#include "media/vidora/codecs/mpeg4/M4vTcoef.h"
#include "media/vidora/codecs/mpeg4/M4vVlc.h"
#include "tests/media/vidora/codecs/mpeg4/M4vTestStreams.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>

using m4vtest::BitWriter;
using m4vtest::CodeLength;
using m4vtest::ReadEvent;

namespace {

// What a code stands for: `run` zero coefficients, then one of magnitude `level`, with `last` set
// on the block's final event. The sign is left out because it is a separate bit after the code.
struct Event
{
    int last, run, level;
};

// One table row. `bits` is the code without its sign bit, in the spaced groups of four used by the
// standards, so rows can be compared with the printed tables by eye.
struct TableCode
{
    int last, run, level;
    const char* bits;
};

// ISO/IEC 14496-2 table B-16.
const TableCode kIntraTable[] = {
    {0, 0, 1, "10"},
    {0, 0, 2, "110"},
    {0, 0, 3, "1111"},
    {0, 0, 4, "0110 1"},
    {0, 0, 5, "0110 0"},
    {0, 0, 6, "0101 01"},
    {0, 0, 7, "0100 11"},
    {0, 0, 8, "0100 10"},
    {0, 0, 9, "0010 111"},
    {0, 0, 10, "0001 1111"},
    {0, 0, 11, "0001 1110"},
    {0, 0, 12, "0001 1101"},
    {0, 0, 13, "0001 0010 1"},
    {0, 0, 14, "0001 0010 0"},
    {0, 0, 15, "0001 0001 1"},
    {0, 0, 16, "0001 0000 1"},
    {0, 0, 17, "0000 1000 01"},
    {0, 0, 18, "0000 1000 00"},
    {0, 0, 19, "0000 0011 11"},
    {0, 0, 20, "0000 0011 10"},
    {0, 0, 21, "0000 0000 111"},
    {0, 0, 22, "0000 0000 110"},
    {0, 0, 23, "0000 0100 000"},
    {0, 0, 24, "0000 0100 001"},
    {0, 0, 25, "0000 0101 0000"},
    {0, 0, 26, "0000 0101 0001"},
    {0, 0, 27, "0000 0101 0010"},
    {0, 1, 1, "1110"},
    {0, 1, 2, "0101 00"},
    {0, 1, 3, "0010 110"},
    {0, 1, 4, "0001 1100"},
    {0, 1, 5, "0001 0000 0"},
    {0, 1, 6, "0000 1111 1"},
    {0, 1, 7, "0000 0011 01"},
    {0, 1, 8, "0000 0100 010"},
    {0, 1, 9, "0000 0101 0011"},
    {0, 1, 10, "0000 0101 0101"},
    {0, 2, 1, "0101 1"},
    {0, 2, 2, "0010 101"},
    {0, 2, 3, "0000 1111 0"},
    {0, 2, 4, "0000 0011 00"},
    {0, 2, 5, "0000 0101 0110"},
    {0, 3, 1, "0100 01"},
    {0, 3, 2, "0001 1011"},
    {0, 3, 3, "0000 1110 1"},
    {0, 3, 4, "0000 0010 11"},
    {0, 4, 1, "0100 00"},
    {0, 4, 2, "0001 0001 0"},
    {0, 4, 3, "0000 0010 10"},
    {0, 5, 1, "0011 01"},
    {0, 5, 2, "0000 1110 0"},
    {0, 5, 3, "0000 0010 00"},
    {0, 6, 1, "0010 010"},
    {0, 6, 2, "0000 1101 1"},
    {0, 6, 3, "0000 0101 0100"},
    {0, 7, 1, "0010 100"},
    {0, 7, 2, "0000 1101 0"},
    {0, 7, 3, "0000 0101 0111"},
    {0, 8, 1, "0001 1001"},
    {0, 8, 2, "0000 0010 01"},
    {0, 9, 1, "0001 1000"},
    {0, 9, 2, "0000 0100 011"},
    {0, 10, 1, "0001 0111"},
    {0, 11, 1, "0000 1100 1"},
    {0, 12, 1, "0000 1100 0"},
    {0, 13, 1, "0000 0001 11"},
    {0, 14, 1, "0000 0101 1000"},
    {1, 0, 1, "0111"},
    {1, 0, 2, "0011 00"},
    {1, 0, 3, "0001 0110"},
    {1, 0, 4, "0000 1011 1"},
    {1, 0, 5, "0000 0001 10"},
    {1, 0, 6, "0000 0000 101"},
    {1, 0, 7, "0000 0000 100"},
    {1, 0, 8, "0000 0101 1001"},
    {1, 1, 1, "0011 11"},
    {1, 1, 2, "0000 1011 0"},
    {1, 1, 3, "0000 0001 01"},
    {1, 2, 1, "0011 10"},
    {1, 2, 2, "0000 0001 00"},
    {1, 3, 1, "0010 001"},
    {1, 3, 2, "0000 0100 100"},
    {1, 4, 1, "0010 000"},
    {1, 4, 2, "0000 0100 101"},
    {1, 5, 1, "0010 011"},
    {1, 5, 2, "0000 0101 1010"},
    {1, 6, 1, "0001 0101"},
    {1, 6, 2, "0000 0101 1011"},
    {1, 7, 1, "0001 0100"},
    {1, 8, 1, "0001 0011"},
    {1, 9, 1, "0001 1010"},
    {1, 10, 1, "0000 1010 1"},
    {1, 11, 1, "0000 1010 0"},
    {1, 12, 1, "0000 1001 1"},
    {1, 13, 1, "0000 1001 0"},
    {1, 14, 1, "0000 1000 1"},
    {1, 15, 1, "0000 0100 110"},
    {1, 16, 1, "0000 0100 111"},
    {1, 17, 1, "0000 0101 1100"},
    {1, 18, 1, "0000 0101 1101"},
    {1, 19, 1, "0000 0101 1110"},
    {1, 20, 1, "0000 0101 1111"},
};

// H.263 table I.2.
const TableCode kAdvancedIntraTable[] = {
    {0, 0, 1, "10"},
    {0, 0, 2, "110"},
    {0, 0, 3, "1110"},
    {0, 0, 4, "0110 0"},
    {0, 0, 5, "0110 1"},
    {0, 0, 6, "0100 00"},
    {0, 0, 7, "0100 01"},
    {0, 0, 8, "0100 10"},
    {0, 0, 9, "0010 110"},
    {0, 0, 10, "0001 1011"},
    {0, 0, 11, "0001 0000 0"},
    {0, 0, 12, "0001 0000 1"},
    {0, 0, 13, "0000 1101 0"},
    {0, 0, 14, "0000 1101 1"},
    {0, 0, 15, "0000 1110 0"},
    {0, 0, 16, "0000 1110 1"},
    {0, 0, 17, "0000 1111 0"},
    {0, 0, 18, "0000 1111 1"},
    {0, 0, 19, "0000 0100 011"},
    {0, 0, 20, "0000 0100 010"},
    {0, 0, 21, "0000 0101 0111"},
    {0, 0, 22, "0000 0101 0110"},
    {0, 0, 23, "0000 0101 0101"},
    {0, 0, 24, "0000 0101 0100"},
    {0, 0, 25, "0000 0101 0011"},
    {0, 1, 1, "1111"},
    {0, 1, 2, "0101 00"},
    {0, 1, 3, "0010 100"},
    {0, 1, 4, "0001 1110"},
    {0, 1, 5, "0000 0011 11"},
    {0, 1, 6, "0000 0100 001"},
    {0, 1, 7, "0000 0101 0000"},
    {0, 2, 1, "0101 1"},
    {0, 2, 2, "0010 101"},
    {0, 2, 3, "0000 0011 10"},
    {0, 2, 4, "0000 0010 01"},
    {0, 3, 1, "0101 01"},
    {0, 3, 2, "0001 1101"},
    {0, 3, 3, "0000 0011 01"},
    {0, 3, 4, "0000 0101 0001"},
    {0, 4, 1, "0100 11"},
    {0, 4, 2, "0001 0001 1"},
    {0, 4, 3, "0000 0000 111"},
    {0, 5, 1, "0010 111"},
    {0, 5, 2, "0001 0001 0"},
    {0, 5, 3, "0000 0101 0010"},
    {0, 6, 1, "0001 1100"},
    {0, 6, 2, "0000 0011 00"},
    {0, 7, 1, "0001 1111"},
    {0, 7, 2, "0000 0010 11"},
    {0, 8, 1, "0001 0010 1"},
    {0, 8, 2, "0000 0010 10"},
    {0, 9, 1, "0001 0010 0"},
    {0, 9, 2, "0000 0000 110"},
    {0, 10, 1, "0000 1000 01"},
    {0, 11, 1, "0000 1000 00"},
    {0, 12, 1, "0000 0010 00"},
    {0, 13, 1, "0000 0100 000"},
    {1, 0, 1, "0111"},
    {1, 0, 2, "0011 00"},
    {1, 0, 3, "0010 000"},
    {1, 0, 4, "0001 0011"},
    {1, 0, 5, "0000 1000 1"},
    {1, 0, 6, "0000 1001 0"},
    {1, 0, 7, "0000 0001 00"},
    {1, 0, 8, "0000 0100 111"},
    {1, 0, 9, "0000 0100 110"},
    {1, 0, 10, "0000 0101 1111"},
    {1, 1, 1, "0011 11"},
    {1, 1, 2, "0000 1001 1"},
    {1, 1, 3, "0000 0001 01"},
    {1, 1, 4, "0000 0100 101"},
    {1, 2, 1, "0011 10"},
    {1, 2, 2, "0000 1010 0"},
    {1, 2, 3, "0000 0100 100"},
    {1, 3, 1, "0011 01"},
    {1, 3, 2, "0000 0001 10"},
    {1, 3, 3, "0000 0101 1110"},
    {1, 4, 1, "0010 001"},
    {1, 4, 2, "0000 0001 11"},
    {1, 5, 1, "0010 011"},
    {1, 5, 2, "0000 0101 1101"},
    {1, 6, 1, "0010 010"},
    {1, 6, 2, "0000 0101 1100"},
    {1, 7, 1, "0001 0100"},
    {1, 7, 2, "0000 0101 1011"},
    {1, 8, 1, "0001 0101"},
    {1, 9, 1, "0001 1010"},
    {1, 10, 1, "0001 1001"},
    {1, 11, 1, "0001 1000"},
    {1, 12, 1, "0001 0111"},
    {1, 13, 1, "0001 0110"},
    {1, 14, 1, "0000 1100 1"},
    {1, 15, 1, "0000 1010 1"},
    {1, 16, 1, "0000 1011 0"},
    {1, 17, 1, "0000 1100 0"},
    {1, 18, 1, "0000 1011 1"},
    {1, 19, 1, "0000 0000 100"},
    {1, 20, 1, "0000 0000 101"},
    {1, 21, 1, "0000 0101 1000"},
    {1, 22, 1, "0000 0101 1001"},
    {1, 23, 1, "0000 0101 1010"},
};

// ISO/IEC 14496-2 table B-23: each code's intra and inter event.
const struct
{
    // The reversible code has one set of bit strings with two meanings: 111 is level 2 after no
    // zeros in an intra block, but level 1 after one zero in an inter block. Rows with last 1 mean
    // the same in both.
    Event intra, inter;
    const char* bits;
} kRvlcTable[] = {
    {{0, 0, 1}, {0, 0, 1}, "110"},
    {{0, 0, 2}, {0, 1, 1}, "111"},
    {{0, 0, 3}, {0, 2, 1}, "1010"},
    {{0, 0, 4}, {0, 5, 1}, "0100 1"},
    {{0, 0, 5}, {0, 7, 1}, "0101 00"},
    {{0, 0, 6}, {0, 8, 1}, "0101 01"},
    {{0, 0, 7}, {0, 11, 1}, "0110 100"},
    {{0, 0, 8}, {0, 13, 1}, "0111 0100"},
    {{0, 0, 9}, {0, 14, 1}, "0111 0101"},
    {{0, 0, 10}, {0, 16, 1}, "0110 1110 1"},
    {{0, 0, 11}, {0, 17, 1}, "0111 0110 0"},
    {{0, 0, 12}, {0, 18, 1}, "0111 1011 00"},
    {{0, 0, 13}, {0, 19, 1}, "0111 1011 01"},
    {{0, 0, 14}, {0, 20, 1}, "0111 1101 00"},
    {{0, 0, 15}, {0, 24, 1}, "0111 1101 100"},
    {{0, 0, 16}, {0, 25, 1}, "0111 1101 101"},
    {{0, 0, 17}, {0, 26, 1}, "0111 1110 100"},
    {{0, 0, 18}, {0, 27, 1}, "0111 0111 1101"},
    {{0, 0, 19}, {0, 28, 1}, "0111 1011 1100"},
    {{0, 0, 20}, {0, 31, 1}, "0111 1101 1110 1"},
    {{0, 0, 21}, {0, 32, 1}, "0111 1110 1110 0"},
    {{0, 0, 22}, {0, 29, 1}, "0111 1011 1101"},
    {{0, 0, 23}, {0, 33, 1}, "0111 1110 1110 1"},
    {{0, 0, 24}, {0, 34, 1}, "0111 1110 1111 01"},
    {{0, 0, 25}, {0, 35, 1}, "0111 1111 0111 00"},
    {{0, 0, 26}, {0, 36, 1}, "0111 1111 0111 01"},
    {{0, 0, 27}, {0, 0, 19}, "0011 1111 1111 100"},
    {{0, 1, 1}, {0, 0, 2}, "0001"},
    {{0, 1, 2}, {0, 4, 1}, "0100 0"},
    {{0, 1, 3}, {0, 10, 1}, "0101 101"},
    {{0, 1, 4}, {0, 4, 2}, "0110 1100"},
    {{0, 1, 5}, {0, 12, 1}, "0110 1101"},
    {{0, 1, 6}, {0, 15, 1}, "0110 1110 0"},
    {{0, 1, 7}, {0, 9, 2}, "0111 0111 01"},
    {{0, 1, 8}, {0, 22, 1}, "0111 1011 100"},
    {{0, 1, 9}, {0, 23, 1}, "0111 1011 101"},
    {{0, 1, 10}, {0, 11, 2}, "0111 0111 1100"},
    {{0, 1, 11}, {0, 30, 1}, "0111 1101 1110 0"},
    {{0, 1, 12}, {0, 15, 2}, "0111 1101 1111 01"},
    {{0, 1, 13}, {0, 16, 2}, "0111 1110 1111 00"},
    {{0, 2, 1}, {0, 0, 3}, "0010 0"},
    {{0, 2, 2}, {0, 9, 1}, "0101 100"},
    {{0, 2, 3}, {0, 2, 3}, "0101 1110 0"},
    {{0, 2, 4}, {0, 8, 2}, "0111 0111 00"},
    {{0, 2, 5}, {0, 10, 2}, "0111 0111 100"},
    {{0, 2, 6}, {0, 21, 1}, "0111 0111 101"},
    {{0, 2, 7}, {0, 5, 4}, "0111 0111 1110 1"},
    {{0, 2, 8}, {0, 8, 3}, "0111 1011 1110 0"},
    {{0, 2, 9}, {0, 12, 2}, "0111 1011 1110 1"},
    {{0, 2, 10}, {0, 13, 2}, "0111 1011 1111 01"},
    {{0, 2, 11}, {0, 14, 2}, "0111 1101 1111 00"},
    {{0, 3, 1}, {0, 3, 1}, "0010 1"},
    {{0, 3, 2}, {0, 1, 3}, "0101 1100"},
    {{0, 3, 3}, {0, 5, 2}, "0101 1110 1"},
    {{0, 3, 4}, {0, 5, 3}, "0110 1111 101"},
    {{0, 3, 5}, {0, 6, 3}, "0110 1111 1100"},
    {{0, 3, 6}, {0, 4, 4}, "0111 0111 1110 0"},
    {{0, 3, 7}, {0, 6, 4}, "0111 0111 1111 01"},
    {{0, 3, 8}, {0, 9, 3}, "0111 1011 1111 00"},
    {{0, 3, 9}, {0, 3, 7}, "0011 1111 1111 101"},
    {{0, 4, 1}, {0, 1, 2}, "0011 00"},
    {{0, 4, 2}, {0, 3, 2}, "0101 1101"},
    {{0, 4, 3}, {0, 7, 2}, "0110 1111 01"},
    {{0, 4, 4}, {0, 1, 7}, "0011 1111 1101"},
    {{0, 4, 5}, {0, 7, 3}, "0110 1111 1101"},
    {{0, 4, 6}, {0, 2, 7}, "0110 1111 1111 01"},
    {{0, 5, 1}, {0, 6, 1}, "0011 01"},
    {{0, 5, 2}, {0, 1, 4}, "0011 1110 1"},
    {{0, 5, 3}, {0, 1, 6}, "0101 1111 100"},
    {{0, 5, 4}, {0, 2, 5}, "0101 1111 1100"},
    {{0, 5, 5}, {0, 2, 6}, "0110 1111 1111 00"},
    {{0, 5, 6}, {0, 3, 6}, "0111 0111 1111 00"},
    {{0, 6, 1}, {0, 0, 4}, "0011 100"},
    {{0, 6, 2}, {0, 1, 5}, "0101 1111 00"},
    {{0, 6, 3}, {0, 2, 4}, "0101 1111 101"},
    {{0, 6, 4}, {0, 3, 4}, "0101 1111 1101"},
    {{0, 6, 5}, {0, 4, 5}, "0101 1111 1111 100"},
    {{0, 7, 1}, {0, 2, 2}, "0011 101"},
    {{0, 7, 2}, {0, 3, 3}, "0101 1111 01"},
    {{0, 7, 3}, {0, 4, 3}, "0110 1111 100"},
    {{0, 7, 4}, {0, 3, 5}, "0110 1111 1110 1"},
    {{0, 7, 5}, {0, 7, 4}, "0101 1111 1111 101"},
    {{0, 8, 1}, {0, 0, 5}, "0011 1100"},
    {{0, 8, 2}, {0, 6, 2}, "0110 1111 00"},
    {{0, 8, 3}, {0, 0, 16}, "0101 1111 1110 1"},
    {{0, 8, 4}, {0, 1, 10}, "0101 1111 1111 01"},
    {{0, 9, 1}, {0, 0, 6}, "0011 1101"},
    {{0, 9, 2}, {0, 0, 11}, "0011 1111 101"},
    {{0, 9, 3}, {0, 1, 8}, "0110 1111 1110 0"},
    {{0, 9, 4}, {0, 17, 2}, "0110 1111 1111 100"},
    {{0, 10, 1}, {0, 0, 7}, "0011 1110 0"},
    {{0, 10, 2}, {0, 0, 12}, "0011 1111 1100"},
    {{0, 11, 1}, {0, 0, 8}, "0011 1111 00"},
    {{0, 11, 2}, {0, 0, 15}, "0101 1111 1110 0"},
    {{0, 12, 1}, {0, 0, 9}, "0011 1111 01"},
    {{0, 12, 2}, {0, 37, 1}, "0110 1111 1111 101"},
    {{0, 13, 1}, {0, 0, 10}, "0011 1111 100"},
    {{0, 14, 1}, {0, 0, 13}, "0011 1111 1110 0"},
    {{0, 15, 1}, {0, 0, 14}, "0011 1111 1110 1"},
    {{0, 16, 1}, {0, 0, 17}, "0011 1111 1111 00"},
    {{0, 17, 1}, {0, 0, 18}, "0011 1111 1111 01"},
    {{0, 18, 1}, {0, 1, 9}, "0101 1111 1111 00"},
    {{0, 19, 1}, {0, 38, 1}, "0111 0111 1111 100"},
    {{1, 0, 1}, {1, 0, 1}, "1011"},
    {{1, 0, 2}, {1, 0, 2}, "0111 1000"},
    {{1, 0, 3}, {1, 0, 3}, "0111 1110 101"},
    {{1, 0, 4}, {1, 0, 4}, "0111 1111 0110 0"},
    {{1, 0, 5}, {1, 0, 5}, "0111 1111 1011 00"},
    {{1, 1, 1}, {1, 1, 1}, "1001 0"},
    {{1, 1, 2}, {1, 1, 2}, "0111 0110 1"},
    {{1, 1, 3}, {1, 1, 3}, "0111 1101 1100"},
    {{1, 1, 4}, {1, 1, 4}, "0111 1111 1011 01"},
    {{1, 1, 5}, {1, 1, 5}, "0111 0111 1111 101"},
    {{1, 2, 1}, {1, 2, 1}, "1001 1"},
    {{1, 2, 2}, {1, 2, 2}, "0111 1111 000"},
    {{1, 2, 3}, {1, 2, 3}, "0111 1011 1111 100"},
    {{1, 3, 1}, {1, 3, 1}, "0110 00"},
    {{1, 3, 2}, {1, 3, 2}, "0111 1101 1101"},
    {{1, 4, 1}, {1, 4, 1}, "0110 01"},
    {{1, 4, 2}, {1, 4, 2}, "0111 1110 1100"},
    {{1, 5, 1}, {1, 5, 1}, "1000 10"},
    {{1, 5, 2}, {1, 5, 2}, "0111 1111 0110 1"},
    {{1, 6, 1}, {1, 6, 1}, "1000 11"},
    {{1, 6, 2}, {1, 6, 2}, "0111 1111 1010 0"},
    {{1, 7, 1}, {1, 7, 1}, "0110 101"},
    {{1, 7, 2}, {1, 7, 2}, "0111 1111 1010 1"},
    {{1, 8, 1}, {1, 8, 1}, "0111 000"},
    {{1, 8, 2}, {1, 8, 2}, "0111 1111 1100 0"},
    {{1, 9, 1}, {1, 9, 1}, "0111 001"},
    {{1, 9, 2}, {1, 9, 2}, "0111 1111 1100 1"},
    {{1, 10, 1}, {1, 10, 1}, "1000 010"},
    {{1, 10, 2}, {1, 10, 2}, "0111 1111 1101 00"},
    {{1, 11, 1}, {1, 11, 1}, "1000 011"},
    {{1, 11, 2}, {1, 11, 2}, "0111 1111 1101 01"},
    {{1, 12, 1}, {1, 12, 1}, "0111 1001"},
    {{1, 12, 2}, {1, 12, 2}, "0111 1111 1110 00"},
    {{1, 13, 1}, {1, 13, 1}, "1000 0010"},
    {{1, 13, 2}, {1, 13, 2}, "0111 1011 1111 101"},
    {{1, 14, 1}, {1, 14, 1}, "1000 0011"},
    {{1, 15, 1}, {1, 15, 1}, "0111 1010 0"},
    {{1, 16, 1}, {1, 16, 1}, "0111 1010 1"},
    {{1, 17, 1}, {1, 17, 1}, "0111 1100 0"},
    {{1, 18, 1}, {1, 18, 1}, "0111 1100 1"},
    {{1, 19, 1}, {1, 19, 1}, "1000 0001 0"},
    {{1, 20, 1}, {1, 20, 1}, "1000 0001 1"},
    {{1, 21, 1}, {1, 21, 1}, "0111 1101 01"},
    {{1, 22, 1}, {1, 22, 1}, "0111 1110 00"},
    {{1, 23, 1}, {1, 23, 1}, "0111 1110 01"},
    {{1, 24, 1}, {1, 24, 1}, "1000 0000 10"},
    {{1, 25, 1}, {1, 25, 1}, "1000 0000 11"},
    {{1, 26, 1}, {1, 26, 1}, "0111 1111 001"},
    {{1, 27, 1}, {1, 27, 1}, "1000 0000 010"},
    {{1, 28, 1}, {1, 28, 1}, "1000 0000 011"},
    {{1, 29, 1}, {1, 29, 1}, "0111 1110 1101"},
    {{1, 30, 1}, {1, 30, 1}, "0111 1111 0100"},
    {{1, 31, 1}, {1, 31, 1}, "0111 1111 0101"},
    {{1, 32, 1}, {1, 32, 1}, "0111 1111 1000"},
    {{1, 33, 1}, {1, 33, 1}, "0111 1111 1001"},
    {{1, 34, 1}, {1, 34, 1}, "1000 0000 0010"},
    {{1, 35, 1}, {1, 35, 1}, "1000 0000 0011"},
    {{1, 36, 1}, {1, 36, 1}, "1000 0000 0001 0"},
    {{1, 37, 1}, {1, 37, 1}, "1000 0000 0001 1"},
    {{1, 38, 1}, {1, 38, 1}, "0111 1111 1110 01"},
    {{1, 39, 1}, {1, 39, 1}, "1000 0000 0000 10"},
    {{1, 40, 1}, {1, 40, 1}, "1000 0000 0000 11"},
    {{1, 41, 1}, {1, 41, 1}, "0111 1101 1111 100"},
    {{1, 42, 1}, {1, 42, 1}, "0111 1101 1111 101"},
    {{1, 43, 1}, {1, 43, 1}, "0111 1110 1111 100"},
    {{1, 44, 1}, {1, 44, 1}, "0111 1110 1111 101"},
};

// Checks one code with both signs. The expected length is the code's plus one for the sign, so a
// reader that finds the right event but steps too far or too short still fails.
void ExpectCode(M4vTcoefReadFn read, const char* bits, Event want)
{
    // The sign bit follows the code directly. Trying both values also shows that it changes
    // nothing but the sign: last, run and level are compared each time.
    for (uint32_t sign : {0u, 1u}) {
        BitWriter w;
        w.Bits(bits).Put(sign, 1);
        M4vCoefEvent e;
        int used = 0;
        // If reading fails, the fields of e mean nothing, so the assertion leaves this helper at
        // once. It returns only from here, and the caller goes on with the next code.
        ASSERT_EQ(ReadEvent(read, w, &e, &used), 0) << bits;
        EXPECT_EQ(used, CodeLength(bits) + 1) << bits;
        EXPECT_EQ(e.last, want.last) << bits;
        EXPECT_EQ(e.run, want.run) << bits;
        EXPECT_EQ(e.level, want.level) << bits;
        EXPECT_EQ(e.sign, int(sign)) << bits;
    }
}

TEST(M4vTcoef, EveryIntraAndAdvancedIntraCode)
{
    for (const TableCode& c : kIntraTable)
        ExpectCode(M4vReadTcoefIntra, c.bits, {c.last, c.run, c.level});
    // The two advanced intra readers share the table and differ in how they treat the escape's
    // level, which IntraAndAdvancedIntraEscapes covers. Both therefore have to read each of these
    // rows alike.
    for (M4vTcoefReadFn read : {M4vReadTcoefH263Aic, M4vReadTcoefH263AicMq}) {
        for (const TableCode& c : kAdvancedIntraTable)
            ExpectCode(read, c.bits, {c.last, c.run, c.level});
    }
    // Look-aheads below 16 are no code and consume nothing.
    for (M4vTcoefReadFn read : {M4vReadTcoefIntra, M4vReadTcoefH263Aic}) {
        M4vCoefEvent e;
        // Starts at -1, so that the 0 expected below has to come from ReadEvent and cannot be left
        // over from the initial value.
        int used = -1;
        // 29 zero bits give the reader more than any code's length to look at, so the refusal
        // comes from the bits themselves and not from the data running out.
        EXPECT_EQ(ReadEvent(read, BitWriter().Put(0, 13).Put(0, 16), &e, &used), 1);
        EXPECT_EQ(used, 0);
    }
}

TEST(M4vTcoef, EveryReversibleCodeForwardAndItsEscape)
{
    // Each string goes through both readers, which shows that the intra and inter tables agree on
    // every code's length while giving their own events.
    for (const auto& c : kRvlcTable) {
        ExpectCode(M4vReadRvlcIntra, c.bits, c.intra);
        ExpectCode(M4vReadRvlcInter, c.bits, c.inter);
    }
    struct Case
    {
        // `used` is checked for failures too, and tells two kinds apart: an escape with the
        // forbidden level 0 is refused after its 30 bits, while a string that is no code consumes
        // nothing.
        const char* bits;
        int result, last, run, level, sign, used;
    } cases[] = {
        // Escape: 0000 1, last, run, marker, level (11), marker, 0000 and the sign.
        {"00001 1 000011 1 00000101100 1 00001", 0, 1, 3, 44, 1, 30},
        {"00001 0 111111 1 11111111111 1 00000", 0, 0, 63, 2047, 0, 30},
        {"00001 0 000001 1 00000000000 1 00000", 1, 0, 0, 0, 0, 30},
        // Past the table: 1 0^12 1, 0 1^7 0 1^4 0, and a second run that leaves no room.
        {"1000 0000 0000 01", 1, 0, 0, 0, 0, 0},
        {"0111 1111 0111 100", 1, 0, 0, 0, 0, 0},
        {"0011 1111 1111 111", 1, 0, 0, 0, 0, 0},
    };
    // The escape spells out last, run and level instead of looking them up, so the same
    // expectations hold for the intra and the inter reader.
    for (M4vTcoefReadFn read : {M4vReadRvlcIntra, M4vReadRvlcInter}) {
        for (const Case& c : cases) {
            M4vCoefEvent e;
            int used = 0;
            EXPECT_EQ(ReadEvent(read, BitWriter().Bits(c.bits), &e, &used), c.result) << c.bits;
            EXPECT_EQ(used, c.used) << c.bits;
            // A refused string has no event to compare; for those only the result and the bits
            // consumed are checked.
            if (c.result == 0) {
                EXPECT_EQ(e.last, c.last) << c.bits;
                EXPECT_EQ(e.run, c.run) << c.bits;
                EXPECT_EQ(e.level, c.level) << c.bits;
                EXPECT_EQ(e.sign, c.sign) << c.bits;
            }
        }
    }
}

// LMAX is the largest level the table has for a last and run, RMAX the largest run for a last and
// level. The escapes add them to a table event, so a wrong entry would shift escaped values
// without breaking the parse.
TEST(M4vTcoef, LmaxAndRmaxOfTheIntraTable)
{
    for (int run = 0; run < 64; ++run) {
        // Read off kIntraTable: runs 4 to 7 end at level 3, runs 8 and 9 at 2, runs 10 to 14 at 1.
        // Runs that the table lacks give 0, so every run a block can have is asked for.
        const int last0 = run == 0    ? 27
                          : run == 1  ? 10
                          : run == 2  ? 5
                          : run == 3  ? 4
                          : run <= 7  ? 3
                          : run <= 9  ? 2
                          : run <= 14 ? 1
                                      : 0;
        // The same for last events, whose rows reach level 8 at run 0 and stop at run 20.
        const int last1 = run == 0 ? 8 : run == 1 ? 3 : run <= 6 ? 2 : run <= 20 ? 1 : 0;
        EXPECT_EQ(M4vIntraLmax(0, run), last0) << run;
        EXPECT_EQ(M4vIntraLmax(1, run), last1) << run;
    }
    // 27 is the highest level of any row with last 0, found only at run 0. Levels 11 to 27 occur
    // with no other run and so have RMAX 0.
    for (int level = 1; level <= 27; ++level) {
        const int last0 = level == 1    ? 14
                          : level == 2  ? 9
                          : level == 3  ? 7
                          : level == 4  ? 3
                          : level == 5  ? 2
                          : level <= 10 ? 1
                                        : 0;
        EXPECT_EQ(M4vIntraRmax(0, level), last0) << level;
    }
    // Indexed by level. Entry 0 only fills the place of a level that does not exist, and the loop
    // starts past it.
    const int rmax1[9] = {-1, 20, 6, 1, 0, 0, 0, 0, 0};
    for (int level = 1; level <= 8; ++level)
        EXPECT_EQ(M4vIntraRmax(1, level), rmax1[level]) << level;
}

TEST(M4vTcoef, IntraAndAdvancedIntraEscapes)
{
    // Each row names its reader, because the same escape prefix 0000011 leads to different
    // syntaxes in MPEG-4 and H.263.
    struct Case
    {
        // In an MPEG-4 row the bits after the prefix choose the mode: 0 for a raised level, 10 for
        // a longer run, 11 for fixed-length fields. The first row holds code 10, which is level 1,
        // and sign 1: 1 + 27 = 28, negative, in 7 + 1 + 2 + 1 = 11 bits.
        M4vTcoefReadFn read;
        const char* bits;
        // Fixed-length levels are two's complement, 12 bits in mode 3: 100000000001 is 2049 - 4096
        // = -2047, expected here as level 2047 with sign 1. The length is 7 + 2 + 1 + 6 + 1 + 12 +
        // 1 = 30.
        int result, last, run, level, sign, used;
    } cases[] = {
        // Mode 1: level + LMAX (0, 0) = 27; (1, 3) + 2.
        {M4vReadTcoefIntra, "0000011 0 10 1", 0, 0, 0, 28, 1, 11},
        {M4vReadTcoefIntra, "0000011 0 0010001 0", 0, 1, 3, 3, 0, 16},
        // Mode 2: run + RMAX + 1: (0, level 1) 14 + 1; (1, level 2) 6 + 1.
        {M4vReadTcoefIntra, "0000011 10 10 0", 0, 0, 15, 1, 0, 12},
        {M4vReadTcoefIntra, "0000011 10 001100 1", 0, 1, 7, 2, 1, 16},
        // Mode 3: fixed length; level 0 forbidden.
        {M4vReadTcoefIntra, "0000011 11 0 001010 1 100000000001 1", 0, 0, 10, 2047, 1, 30},
        {M4vReadTcoefIntra, "0000011 11 1 000000 1 000000000000 1", 1, 0, 0, 0, 0, 30},
        // An escape after the escape is no code.
        {M4vReadTcoefIntra, "0000011 0 0000011", 1, 0, 0, 0, 0, 15},
        // Advanced intra coding: the H.263 escape, and the extended level under modified
        // quantisation (00001 100000 is 1025: a negative level of 1023).
        {M4vReadTcoefH263Aic, "0000011 1 000010 01111111", 0, 1, 2, 127, 0, 22},
        {M4vReadTcoefH263Aic, "0000011 0 000000 10000000", 1, 0, 0, 0, 0, 22},
        {M4vReadTcoefH263AicMq, "0000011 0 000000 10000000 00001 100000", 0, 0, 0, 1023, 1, 33},
        {M4vReadTcoefH263AicMq, "0000011 1 000001 10000000 11111 011111", 0, 1, 1, 1023, 0, 33},
    };
    // In the H.263 rows the level byte 10000000 is refused by the plain reader, while the modified
    // quantisation reader takes 11 more bits after it, the low five first. In the last row 11111
    // and 011111 join to 01111111111, which is 1023.
    for (const Case& c : cases) {
        M4vCoefEvent e;
        int used = 0;
        EXPECT_EQ(ReadEvent(c.read, BitWriter().Bits(c.bits), &e, &used), c.result) << c.bits;
        // Compared for refused rows as well. The escape inside an escape ends after 7 + 1 + 7 = 15
        // bits, and a forbidden level after the whole escape.
        EXPECT_EQ(used, c.used) << c.bits;
        if (c.result == 0) {
            EXPECT_EQ(e.last, c.last) << c.bits;
            EXPECT_EQ(e.run, c.run) << c.bits;
            EXPECT_EQ(e.level, c.level) << c.bits;
            EXPECT_EQ(e.sign, c.sign) << c.bits;
        }
    }
}

// A whole inter block's events at once, in the MPEG-4 and both H.263 syntaxes: positions and
// signed levels up to the last event, and a run past position 63 refused after its event's bits.
TEST(M4vTcoef, InterBlockEventsAtOnce)
{
    struct Case
    {
        // Selects the syntax by value, where the tests above pass the reading function itself.
        M4vCoefReader reader;
        const char* bits;
        int count;
        // Positions are absolute, not runs. After a coefficient the next run starts one further
        // on: runs 2, 0 and 10 land on 2, 3 and 3 + 1 + 10 = 14. Levels carry their sign here.
        std::vector<int> positions, levels;
        // Bits of all the events together, 30 for an MPEG-4 escape of mode 3 and 22 for a plain
        // H.263 one. The refused block counts its second event too, hence 60.
        int used;
    } cases[] = {
        // MPEG-4 escape mode 3 events: (run 2, +5), (run 0, -7), last (run 10, +1).
        {M4vCoefReader::kMpeg4Inter,
         "0000011 11 0 000010 1 000000000101 1  0000011 11 0 000000 1 111111111001 1"
         "0000011 11 1 001010 1 000000000001 1",
         3,
         {2, 3, 14},
         {5, -7, 1},
         90},
        // A run of 62 after position 2 passes the block's end.
        {M4vCoefReader::kMpeg4Inter,
         "0000011 11 0 000010 1 000000000101 1  0000011 11 1 111110 1 000000000001 1",
         -1,
         {},
         {},
         60},
        // H.263 escapes: (run 1, -3), last (run 0, +100); and the extended level of modified quantisation.
        {M4vCoefReader::kH263,
         "0000011 0 000001 11111101  0000011 1 000000 01100100",
         2,
         {1, 2},
         {-3, 100},
         44},
        {M4vCoefReader::kH263Mq, "0000011 1 000011 10000000 00001 100000", 1, {3}, {-1023}, 33},
    };
    for (const Case& c : cases) {
        BitWriter w = BitWriter().Bits(c.bits);
        // Ones after the last event give the reader something to look ahead into. They are no part
        // of the block, and the check of bitCount shows that none was consumed.
        w.Put(0xFFFF, 16).Put(0xFFFF, 16);
        M4vBitReader r;
        M4vBitsInit(&r, w.Data().data(), int32_t(w.Data().size()));
        uint8_t positions[64];
        int16_t levels[64];
        const int n = M4vReadInterBlockEvents(c.reader, &r, positions, levels);
        // Has to stop the test on a mismatch, because n bounds the loop below and indexes the
        // expected vectors. For the refused block n is -1 and the loop does not run.
        ASSERT_EQ(n, c.count) << c.bits;
        EXPECT_EQ(r.bitCount, c.used) << c.bits;
        for (int i = 0; i < n; ++i) {
            EXPECT_EQ(positions[i], c.positions[size_t(i)]) << c.bits << " event " << i;
            EXPECT_EQ(levels[i], c.levels[size_t(i)]) << c.bits << " event " << i;
        }
    }
}

// Reading a block's events at once agrees with reading them one by one through the reader's
// event function, for every reader and both start positions: the same events, the same end (last,
// invalid code or run past 63), the same bits consumed and the same bits after them, on random
// bits that end anywhere (every code length, the escapes, invalid codes and reads past the end).
TEST(M4vTcoef, BlockEventsAgreeWithEventByEventReading)
{
    // All eight readers, so a syntax added to the enumeration needs a line here to be compared.
    const M4vCoefReader readers[] = {M4vCoefReader::kH263,       M4vCoefReader::kH263Mq,
                                     M4vCoefReader::kH263Aic,    M4vCoefReader::kH263AicMq,
                                     M4vCoefReader::kMpeg4Intra, M4vCoefReader::kMpeg4Inter,
                                     M4vCoefReader::kRvlcIntra,  M4vCoefReader::kRvlcInter};
    // A fixed seed makes every run try the same data, so the trial number in a failure message is
    // enough to find the case again.
    std::mt19937 random(7);
    for (const M4vCoefReader reader : readers) {
        // The single-event function that belongs to this reader serves as the reference for the
        // block reader.
        const M4vTcoefReadFn read = M4vTcoefReaderFor(reader);
        for (int trial = 0; trial < 20000; ++trial) {
            // Mostly zero-rich bytes, so that long codes and escapes come up often.
            std::vector<uint8_t> data(1 + random() % 24);
            for (uint8_t& byte : data)
                byte = uint8_t(random() % 3 ? random() & random() & 0xFF : random());
            // Start 1 is an intra block whose DC was read apart, start 0 a block whose first
            // coefficient is among the events.
            const int start = int(random() % 2);
            // Two readers on the same bytes, so neither reading can disturb the other and their
            // states can be compared afterwards.
            M4vBitReader atOnce, oneByOne;
            M4vBitsInit(&atOnce, data.data(), int32_t(data.size()));
            M4vBitsInit(&oneByOne, data.data(), int32_t(data.size()));
            uint8_t positions[64];
            int16_t levels[64];
            M4vEventsEnd end;
            // n counts the events stored before the end, whatever the end was. This differs from
            // M4vReadInterBlockEvents, which gives -1 for a block it refuses.
            const int n = M4vReadBlockEvents(reader, &atOnce, start, positions, levels, &end);

            std::vector<int> expectedPositions, expectedLevels;
            M4vEventsEnd expectedEnd = M4vEventsEnd::kLast;
            M4vCoefEvent e;
            int p = start;
            // The body has to run at least once, since e.last is only known after an event has
            // been read.
            do {
                if (read(&oneByOne, &e) != 0) {
                    expectedEnd = M4vEventsEnd::kBadCode;
                    break;
                }
                // Tested after the event's bits are taken and before anything is stored, so a
                // refused event moves the reader but adds no position. After a coefficient at 63,
                // p is 64 and any further event is refused, even one with run 0.
                if (p + e.run > 63) {
                    expectedEnd = M4vEventsEnd::kBadRun;
                    break;
                }
                p += e.run;
                // Stores the position, then steps past it: from p = 1 a run of 2 stores 3 and
                // leaves 4.
                expectedPositions.push_back(p++);
                expectedLevels.push_back(e.sign ? -e.level : e.level);
            } while (!e.last);

            const std::string where =
                "reader " + std::to_string(int(reader)) + " trial " + std::to_string(trial);
            // The kind of end is compared first, since a difference there explains differences in
            // the lists below. The assertions stop at the first failing trial, as thousands more
            // would follow.
            ASSERT_EQ(end, expectedEnd) << where;
            ASSERT_EQ(n, int(expectedPositions.size())) << where;
            ASSERT_EQ(std::vector<int>(positions, positions + n), expectedPositions) << where;
            ASSERT_EQ(std::vector<int>(levels, levels + n), expectedLevels) << where;
            // Equal events are not enough: the macroblock data after the block would be misread if
            // the two had stopped at different bits.
            ASSERT_EQ(atOnce.bitCount, oneByOne.bitCount) << where;
            // What follows reads alike from both, up to the data end.
            for (int k = 0; k < 40; ++k) {
                ASSERT_EQ(M4vBitsAtEnd(&atOnce), M4vBitsAtEnd(&oneByOne)) << where << " read " << k;
                ASSERT_EQ(M4vBitsRead(&atOnce, 7), M4vBitsRead(&oneByOne, 7)) << where << " read " << k;
            }
        }
    }
}

// Walks the intra macroblocks of one picture, through its video packet, slice or GOB headers: MCBPC (skipping
// stuffing), the MPEG-4 AC prediction flag or the advanced-intra prediction mode, CBPY, DQUANT, then per
// block the DC (MPEG-4 size and differential, or the 8-bit H.263 INTRADC) and the coefficient events up to
// the last.
void WalkIntraMacroblocks(M4vDecoderState* s, bool mpeg4, M4vTcoefReadFn read, int quantiser)
{
    static const int kDquant[4] = {-1, -2, 1, 2};
    // The quantiser below which DCs have their own codes, by threshold. Quantisers end at 31, so
    // the 32 of threshold 0 always passes the test and the 0 of threshold 7 never does.
    static const int kDcVlcBelow[8] = {32, 13, 15, 17, 19, 21, 23, 0};
    M4vBitReader* b = s->bits;
    for (int mb = 0; mb < s->mbTotal; ++mb) {
        // A video packet may begin at any macroblock, a GOB at the start of a row.
        uint32_t marker = 0;
        // Only looks: the reader stays where it is, so if no marker follows, the same bits are
        // read as the macroblock's header.
        M4vBitsShowAfterStuffing(b, 17, &marker);
        int32_t first = -1;
        // The first macroblock follows the picture header directly, so no packet header is looked
        // for there. The 17 bits equal 1 when they are 16 zeros and a 1.
        if (mb > 0 && mpeg4 && marker == 1) {
            ASSERT_EQ(M4vReadVideoPacketHeader(s, &first), 0) << "macroblock " << mb;
            // The header states which macroblock comes next. A mismatch means that macroblocks
            // were miscounted earlier, even if their bits happened to parse.
            ASSERT_EQ(first, mb);
            // DQUANT changes do not carry over a packet boundary; the header's quantiser replaces
            // the running one.
            quantiser = s->current->quantiser;
        } else if (mb > 0 && s->sliceStructured && (marker == 1 || M4vBitsPeek(b, 17) == 1)) {
            // The running quantiser is left alone here and after a GOB header. It only decides how
            // MPEG-4 DCs are coded, so in H.263 it has no effect on the parse.
            ASSERT_EQ(M4vReadSliceHeader(s, &first), 0) << "macroblock " << mb;
            ASSERT_EQ(first, mb);
        } else if (mb > 0 && !mpeg4 && mb % s->mbPerRow == 0 && (marker == 1 || M4vBitsPeek(b, 17) == 1)) {
            ASSERT_EQ(M4vReadGobHeader(s), 0) << "macroblock " << mb;
            // A GOB header gives a row and no macroblock number, so the group number is compared
            // with the row, for pictures with one macroblock row to a group.
            ASSERT_EQ(s->current->gobNumber, mb / s->mbPerRow);
        }
        int mcbpc = M4vReadMcbpcIntra(b);
        // -2 alone may also be a bad code, so the nine bits 000000001 of a stuffing code are
        // checked before they are skipped. Anything else negative fails the assertion below.
        while (mcbpc == -2 && M4vBitsPeek(b, 9) == 1) {
            M4vBitsRead(b, 9);
            mcbpc = M4vReadMcbpcIntra(b);
        }
        ASSERT_GE(mcbpc, 0) << "macroblock " << mb;
        if (mpeg4)
            M4vBitsRead1(b);
        else if (s->advancedIntra && M4vBitsRead1(b))
            M4vBitsRead1(b);
        const int cbpy = M4vReadCbpy(b, 1);
        ASSERT_GE(cbpy, 0) << "macroblock " << mb;
        // Taken before this macroblock's own DQUANT is applied, so the test uses the quantiser in
        // force up to here. Moving it below the change could choose the wrong DC syntax.
        const bool dcVlc = quantiser < kDcVlcBelow[s->current->intraDcVlcThreshold & 7];
        if ((mcbpc & 15) == 4 && s->modifiedQuant) {
            // A relative change (1x) or an absolute quantiser (0 and 5 bits).
            M4vBitsRead(b, M4vBitsRead1(b) ? 1 : 5);
        } else if ((mcbpc & 15) == 4) {
            // Held to 1 to 31 as in decoding; otherwise the next comparison with the threshold
            // could go another way than the stream does.
            quantiser = std::min(31, std::max(1, quantiser + kDquant[M4vBitsRead(b, 2)]));
        }
        // Luma blocks are the upper four bits and chroma the lower two: luma 1010 with chroma 01
        // gives 101001, so blocks 0, 2 and 5 have events.
        const int cbp = cbpy << 2 | mcbpc >> 4;
        for (int block = 0; block < 6; ++block) {
            // The next free coefficient position. It stays 1 where the DC is read on its own and
            // goes to 0 where the DC is the first of the events.
            int position = 1;
            if (mpeg4 && dcVlc) {
                int size = 0;
                ASSERT_EQ(M4vReadDcSize(b, block, &size), 0) << "macroblock " << mb;
                M4vBitsRead(b, size);
                if (size > 8) {
                    // Differences longer than 8 bits end with a marker bit, which has to be 1. It
                    // is the first place to notice a wrong DC size.
                    ASSERT_EQ(M4vBitsRead1(b), 1u);
                }
            } else if (mpeg4) {
                position = 0;
            } else if (s->advancedIntra) {
                position = 0;
            } else {
                M4vBitsRead(b, 8);
            }
            // Tested after the DC, because a block without events still has a DC when that is
            // coded apart.
            if (!(cbp & (32 >> block)))
                continue;
            M4vCoefEvent e;
            do {
                ASSERT_EQ(read(b, &e), 0) << "macroblock " << mb << " block " << block;
                // Skips the run and the coefficient itself. 64 is therefore a valid result, after
                // a coefficient at position 63, and anything above means the run left the block.
                position += e.run + 1;
                ASSERT_LE(position, 64) << "macroblock " << mb << " block " << block;
            } while (!e.last);
        }
    }
}

// ffmpeg's MPEG-4 intra VOPs, at a fine and a coarse quantiser, parse to the stuffing before the
// next start code.
TEST(M4vTcoef, FfmpegMpeg4IntraVopsParseToTheirEnd)
{
    for (const char* quantiser : {"1", "3", "24"}) {
        std::string error;
        // A group length of 1 makes every picture intra, the only kind the walk can read. The 3 is
        // the number of pictures, counted again at the end.
        const auto stream =
            m4vtest::Encode("176x144", "mpeg4", "m4v", {"-g", "1", "-q:v", quantiser, "-bf", "0"}, 3, &error);
        ASSERT_FALSE(stream.empty()) << error;
        // Everything before the first VOP start code is taken as the stream's configuration and
        // given to the decoder's initialisation; the pictures are then read from that offset.
        const size_t vop = m4vtest::FindStartCode(stream, 0xB6);
        const uint8_t* config[1] = {stream.data()};
        const int32_t configLength[1] = {int32_t(vop)};
        M4vDecControl control;
        ASSERT_EQ(M4vInitDecoder(&control, config, configLength, 1, 176, 144, 1), 1);
        M4vDecoderState* s = control.state;
        // The decoder's own reader is set on the stream by hand, because the test calls the header
        // and macroblock readers itself and decodes no picture.
        M4vBitsInit(s->bits, stream.data() + vop, int32_t(stream.size() - vop));
        int pictures = 0;
        while (!M4vBitsAtEnd(s->bits)) {
            uint32_t code = 0;
            M4vBitsShow32(s->bits, &code);
            if (code != 0x1B6) {
                // Some other header lies between the pictures. One byte is read first, so that the
                // search cannot find the same start code again and loop forever.
                M4vBitsRead(s->bits, 8);
                ASSERT_EQ(M4vBitsNextStartCode(s->bits), 0);
                continue;
            }
            ASSERT_EQ(M4vReadVopHeader(s, s->current, 0), 0);
            ASSERT_EQ(s->current->codingType, 0);
            WalkIntraMacroblocks(s, true, M4vReadTcoefIntra, s->current->quantiser);
            // A failed assertion inside the walk only ends that function, so the test has to ask
            // whether one failed before it trusts the reader's position.
            if (HasFatalFailure())
                return;
            // Stuffing (a 0 and ones) up to the next start code or the end.
            EXPECT_EQ(M4vBitsCheckStuffing(s->bits), 1) << "q " << quantiser << " picture " << pictures;
            M4vBitsAlign(s->bits);
            ++pictures;
            if (!M4vBitsAtEnd(s->bits)) {
                // After the stuffing the data must go on with the 24-bit prefix 000001. One bit
                // too many or too few in the macroblocks would show here, even when every code was
                // valid.
                M4vBitsShow(s->bits, 24, &code);
                ASSERT_EQ(code, 1u) << "q " << quantiser << " picture " << pictures;
            }
        }
        // Guards against a loop that ends early or skips pictures, which would otherwise pass with
        // nothing checked.
        EXPECT_EQ(pictures, 3);
        M4vReleaseDecoder(&control);
    }
}

// ffmpeg's H.263 intra pictures with advanced intra coding parse to their end through the
// advanced intra table.
TEST(M4vTcoef, FfmpegAdvancedIntraPicturesParseToTheirEnd)
{
    for (const char* quantiser : {"2", "12"}) {
        std::string error;
        const auto stream = m4vtest::Encode("176x144", "h263p", "h263",
                                            {"-flags", "+aic", "-g", "1", "-q:v", quantiser}, 3, &error);
        ASSERT_FALSE(stream.empty()) << error;
        M4vDecControl control;
        // H.263 has no separate configuration, as each picture header describes itself, so a
        // single empty entry is passed.
        const uint8_t* none[1] = {nullptr};
        const int32_t zero[1] = {0};
        ASSERT_EQ(M4vInitDecoder(&control, none, zero, 1, 176, 144, 0), 1);
        M4vDecoderState* s = control.state;
        M4vBitsInit(s->bits, stream.data(), int32_t(stream.size()));
        int pictures = 0;
        // Ends when no further picture start code is found. The count below makes sure that this
        // was not too soon.
        while (M4vBitsNextShortStartCode(s->bits) == 0) {
            ASSERT_EQ(M4vReadShortHeader(s, s->current), 0);
            ASSERT_EQ(s->current->codingType, 0);
            // If the encoder had left advanced intra coding off, the walk would take the 8-bit DC
            // syntax and this test would not exercise its table.
            ASSERT_EQ(s->advancedIntra, 1);
            // With modified quantisation an escaped level may be extended by 11 bits, which only
            // the second reader follows, so the choice is made from each picture's header.
            WalkIntraMacroblocks(s, false, s->modifiedQuant ? M4vReadTcoefH263AicMq : M4vReadTcoefH263Aic,
                                 s->current->quantiser);
            if (HasFatalFailure())
                return;
            // H.263 fills up to the byte boundary with zeros, unlike the 0 and ones of MPEG-4.
            EXPECT_EQ(M4vBitsCheckZeroStuffing(s->bits), 1);
            M4vBitsAlign(s->bits);
            uint32_t next = 0;
            M4vBitsShow(s->bits, 22, &next);
            // 22 bits equal to 32 are 16 zeros, a 1 and five zeros, the H.263 picture start code.
            // A GOB header has other bits in the last five, so a walk that stopped early at a GOB
            // is caught.
            EXPECT_TRUE(next == 32 || M4vBitsAtEnd(s->bits)) << pictures;
            ++pictures;
        }
        EXPECT_EQ(pictures, 3);
        M4vReleaseDecoder(&control);
    }
}

}  // namespace
