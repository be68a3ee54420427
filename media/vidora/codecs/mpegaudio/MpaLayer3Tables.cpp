// The fixed tables of Layer III: the Huffman code tables (codeword and length of every value
// pair, x major), the quadruple code, the scale factor band widths, and the lookup structures the
// decoder builds from the codes once.
#include "media/vidora/codecs/mpegaudio/MpaLayer3.h"

#include <atomic>
#include <mutex>
#include <vector>

namespace {

// --- pair codes: codewords, then lengths, x major (index x * size + y) ---

const uint16_t kCodes1[4] = {1, 1, 1, 0};
// The length is as much a part of a code as its value, because leading zeros count. Pairs (0, 0),
// (0, 1) and (1, 0) all store the value 1 but have lengths 1, 3 and 2, so the bit strings are 1,
// 001 and 01, while (1, 1) is 000.
const uint8_t kLengths1[4] = {1, 3, 2, 3};

// Three values per axis, so the pair (x, y) sits at x * 3 + y: (1, 2) is entry 5, value 1 at 5
// bits, or 00001.
const uint16_t kCodes2[9] = {1, 2, 1, 3, 1, 1, 3, 2, 0};
const uint8_t kLengths2[9] = {1, 3, 6, 3, 3, 5, 5, 5, 6};

// This differs from table 2 only in the four pairs without a 2. Here (0, 0), (0, 1) and (1, 1)
// take 2 bits each, where table 2 spends 1 bit on (0, 0) and 3 on the other two.
const uint16_t kCodes3[9] = {3, 2, 1, 1, 1, 1, 3, 2, 0};
const uint8_t kLengths3[9] = {2, 2, 6, 3, 2, 5, 5, 5, 6};

const uint16_t kCodes5[16] = {1, 2, 6, 5, 3, 1, 4, 4, 7, 5, 7, 1, 6, 1, 1, 0};
// The longest code has 8 bits, so the lookup of this table needs no second level.
const uint8_t kLengths5[16] = {1, 3, 6, 7, 3, 3, 6, 7, 6, 6, 7, 8, 7, 6, 7, 8};

const uint16_t kCodes6[16] = {7, 3, 5, 1, 6, 2, 3, 2, 5, 4, 4, 1, 3, 3, 2, 0};
// The cheapest pair is (1, 1) with 2 bits, not (0, 0), which takes 3; table 5 has it the other way
// round, with 1 bit for (0, 0).
const uint8_t kLengths6[16] = {3, 3, 5, 7, 3, 2, 4, 5, 4, 4, 5, 6, 6, 5, 6, 7};

const uint16_t kCodes7[36] = {1,  2,  10, 19, 16, 10, 3, 3, 7, 10, 5, 3, 11, 4, 13, 17, 8, 4,
                              12, 11, 18, 15, 11, 2,  7, 6, 9, 14, 3, 1, 6,  4, 5,  3,  2, 0};
// Lengths reach 10 bits, two more than the first lookup level indexes. The four 10-bit codes have
// the values 0 to 3, so they share the 8-bit prefix 0 and end up in one second level of four
// entries.
const uint8_t kLengths7[36] = {1, 3, 6, 8, 8, 9, 3, 4, 6, 7, 7, 8,  6, 5, 7, 8,  8,  9,
                               7, 7, 8, 9, 9, 9, 7, 7, 8, 9, 9, 10, 8, 8, 9, 10, 10, 10};

const uint16_t kCodes8[36] = {3,  4,  6,  18, 12, 5, 5,  1, 2, 16, 9, 3, 7,  3, 5, 14, 7, 3,
                              19, 17, 15, 13, 10, 4, 13, 5, 8, 11, 5, 1, 12, 4, 4, 1,  1, 0};
// Codes of 9, 10 and 11 bits can share one 8-bit prefix here, so the shorter of them have to be
// repeated in the second level that BuildLookup makes.
const uint8_t kLengths8[36] = {2, 3, 6, 8, 8, 9,  3, 2, 4, 8, 8,  8,  6, 4, 6, 8, 8,  9,
                               8, 8, 8, 9, 9, 10, 8, 7, 8, 9, 10, 10, 9, 8, 9, 9, 11, 11};

const uint16_t kCodes9[36] = {7,  5, 9, 14, 15, 7, 6,  4, 5, 5, 6, 7, 7,  6, 8, 8, 8, 5,
                              15, 6, 9, 10, 5,  1, 11, 7, 9, 6, 4, 1, 14, 4, 6, 2, 6, 0};
// The flattest of the three 6 by 6 codes: lengths run from 3 to 9 bits, against 1 to 10 in table 7
// and 2 to 11 in table 8.
const uint8_t kLengths9[36] = {3, 3, 5, 6, 8, 9, 3, 3, 4, 5, 6, 8, 4, 4, 5, 6, 7, 8,
                               6, 5, 6, 7, 7, 8, 7, 6, 7, 7, 8, 9, 8, 7, 8, 8, 9, 9};

const uint16_t kCodes10[64] = {1,  2,  10, 23, 35, 30, 12, 17, 3,  3,  8,  12, 18, 21, 12, 7,
                               11, 9,  15, 21, 32, 40, 19, 6,  14, 13, 22, 34, 46, 23, 18, 7,
                               20, 19, 33, 47, 27, 22, 9,  3,  31, 22, 41, 26, 21, 20, 5,  3,
                               14, 13, 10, 11, 16, 6,  5,  1,  9,  8,  7,  8,  4,  4,  2,  0};
// Eight values per axis. The pair (0, 0) costs 1 bit here, 2 in table 11 and 4 in table 12, which
// is the main difference between the three codes of this size.
const uint8_t kLengths10[64] = {1, 3, 6, 8,  9,  9,  9,  10, 3, 4, 6,  7,  8,  9,  8,  8,
                                6, 6, 7, 8,  9,  10, 9,  9,  7, 7, 8,  9,  10, 10, 9,  10,
                                8, 8, 9, 10, 10, 10, 10, 10, 9, 9, 10, 10, 11, 11, 10, 11,
                                8, 8, 9, 10, 10, 10, 11, 11, 9, 8, 9,  10, 10, 11, 11, 11};

const uint16_t kCodes11[64] = {3,  4,  10, 24, 34, 33, 21, 15, 5,  3,  4,  10, 32, 17, 11, 10,
                               11, 7,  13, 18, 30, 31, 20, 5,  25, 11, 19, 59, 27, 18, 12, 5,
                               35, 33, 31, 58, 30, 16, 7,  5,  28, 26, 32, 19, 17, 15, 8,  14,
                               14, 12, 9,  13, 14, 9,  4,  1,  11, 4,  6,  6,  6,  3,  2,  0};
const uint8_t kLengths11[64] = {2,  3,  5,  7,  8, 9, 8, 9,  3, 3,  4,  6,  8, 8, 7, 8,  5,  5,  6,  7, 8, 9,
                                8,  8,  7,  6,  7, 9, 8, 10, 8, 9,  8,  8,  8, 9, 9, 10, 9,  10, 8,  8, 9, 10,
                                10, 11, 10, 11, 8, 7, 7, 8,  9, 10, 10, 10, 8, 7, 8, 9,  10, 10, 10, 10};

const uint16_t kCodes12[64] = {9,  6,  16, 33, 41, 39, 38, 26, 7,  5,  6,  9,  23, 16, 26, 11,
                               17, 7,  11, 14, 21, 30, 10, 7,  17, 10, 15, 12, 18, 28, 14, 5,
                               32, 13, 22, 19, 18, 16, 9,  5,  40, 17, 31, 29, 17, 13, 4,  2,
                               27, 12, 11, 15, 10, 7,  4,  1,  27, 12, 8,  12, 6,  3,  1,  0};
// Here (0, 0) takes 4 bits and is dearer than (0, 1), (1, 0) and (1, 1) with 3 each. The longest
// code has 10 bits.
const uint8_t kLengths12[64] = {4, 3, 5, 7, 8, 9, 9, 9, 3, 3, 4, 5,  7, 7, 8, 8, 5, 4, 5, 6, 7, 8,
                                7, 8, 6, 5, 6, 6, 7, 8, 8, 8, 7, 6,  7, 7, 8, 8, 8, 9, 8, 7, 8, 8,
                                8, 9, 8, 9, 8, 7, 7, 8, 8, 9, 9, 10, 9, 8, 8, 9, 9, 9, 9, 10};

// Sixteen bits are enough to store codes of up to 19 bits, because the longest ones begin with
// zeros and the length array restores them. Pair (15, 12) is the value 1 at 19 bits: eighteen
// zeros and a one.
const uint16_t kCodes13[256] = {
    0x0001, 0x0005, 0x000e, 0x0015, 0x0022, 0x0033, 0x002e, 0x0047, 0x002a, 0x0034, 0x0044, 0x0034, 0x0043,
    0x002c, 0x002b, 0x0013, 0x0003, 0x0004, 0x000c, 0x0013, 0x001f, 0x001a, 0x002c, 0x0021, 0x001f, 0x0018,
    0x0020, 0x0018, 0x001f, 0x0023, 0x0016, 0x000e, 0x000f, 0x000d, 0x0017, 0x0024, 0x003b, 0x0031, 0x004d,
    0x0041, 0x001d, 0x0028, 0x001e, 0x0028, 0x001b, 0x0021, 0x002a, 0x0010, 0x0016, 0x0014, 0x0025, 0x003d,
    0x0038, 0x004f, 0x0049, 0x0040, 0x002b, 0x004c, 0x0038, 0x0025, 0x001a, 0x001f, 0x0019, 0x000e, 0x0023,
    0x0010, 0x003c, 0x0039, 0x0061, 0x004b, 0x0072, 0x005b, 0x0036, 0x0049, 0x0037, 0x0029, 0x0030, 0x0035,
    0x0017, 0x0018, 0x003a, 0x001b, 0x0032, 0x0060, 0x004c, 0x0046, 0x005d, 0x0054, 0x004d, 0x003a, 0x004f,
    0x001d, 0x004a, 0x0031, 0x0029, 0x0011, 0x002f, 0x002d, 0x004e, 0x004a, 0x0073, 0x005e, 0x005a, 0x004f,
    0x0045, 0x0053, 0x0047, 0x0032, 0x003b, 0x0026, 0x0024, 0x000f, 0x0048, 0x0022, 0x0038, 0x005f, 0x005c,
    0x0055, 0x005b, 0x005a, 0x0056, 0x0049, 0x004d, 0x0041, 0x0033, 0x002c, 0x002b, 0x002a, 0x002b, 0x0014,
    0x001e, 0x002c, 0x0037, 0x004e, 0x0048, 0x0057, 0x004e, 0x003d, 0x002e, 0x0036, 0x0025, 0x001e, 0x0014,
    0x0010, 0x0035, 0x0019, 0x0029, 0x0025, 0x002c, 0x003b, 0x0036, 0x0051, 0x0042, 0x004c, 0x0039, 0x0036,
    0x0025, 0x0012, 0x0027, 0x000b, 0x0023, 0x0021, 0x001f, 0x0039, 0x002a, 0x0052, 0x0048, 0x0050, 0x002f,
    0x003a, 0x0037, 0x0015, 0x0016, 0x001a, 0x0026, 0x0016, 0x0035, 0x0019, 0x0017, 0x0026, 0x0046, 0x003c,
    0x0033, 0x0024, 0x0037, 0x001a, 0x0022, 0x0017, 0x001b, 0x000e, 0x0009, 0x0007, 0x0022, 0x0020, 0x001c,
    0x0027, 0x0031, 0x004b, 0x001e, 0x0034, 0x0030, 0x0028, 0x0034, 0x001c, 0x0012, 0x0011, 0x0009, 0x0005,
    0x002d, 0x0015, 0x0022, 0x0040, 0x0038, 0x0032, 0x0031, 0x002d, 0x001f, 0x0013, 0x000c, 0x000f, 0x000a,
    0x0007, 0x0006, 0x0003, 0x0030, 0x0017, 0x0014, 0x0027, 0x0024, 0x0023, 0x0035, 0x0015, 0x0010, 0x0017,
    0x000d, 0x000a, 0x0006, 0x0001, 0x0004, 0x0002, 0x0010, 0x000f, 0x0011, 0x001b, 0x0019, 0x0014, 0x001d,
    0x000b, 0x0011, 0x000c, 0x0010, 0x0008, 0x0001, 0x0001, 0x0000, 0x0001};
// The 19-bit maximum, at (15, 12) and (15, 14), sets the widest second level of the lookups: 19 -
// 8 = 11 bits, or 2048 entries behind a single prefix.
const uint8_t kLengths13[256] = {
    1,  4,  6,  7,  8,  9,  9,  10, 9,  10, 11, 11, 12, 12, 13, 13, 3,  4,  6,  7,  8,  8,  9,  9,  9,  9,
    10, 10, 11, 12, 12, 12, 6,  6,  7,  8,  9,  9,  10, 10, 9,  10, 10, 11, 11, 12, 13, 13, 7,  7,  8,  9,
    9,  10, 10, 10, 10, 11, 11, 11, 11, 12, 13, 13, 8,  7,  9,  9,  10, 10, 11, 11, 10, 11, 11, 12, 12, 13,
    13, 14, 9,  8,  9,  10, 10, 10, 11, 11, 11, 11, 12, 11, 13, 13, 14, 14, 9,  9,  10, 10, 11, 11, 11, 11,
    11, 12, 12, 12, 13, 13, 14, 14, 10, 9,  10, 11, 11, 11, 12, 12, 12, 12, 13, 13, 13, 14, 16, 16, 9,  8,
    9,  10, 10, 11, 11, 12, 12, 12, 12, 13, 13, 14, 15, 15, 10, 9,  10, 10, 11, 11, 11, 13, 12, 13, 13, 14,
    14, 14, 16, 15, 10, 10, 10, 11, 11, 12, 12, 13, 12, 13, 14, 13, 14, 15, 16, 17, 11, 10, 10, 11, 12, 12,
    12, 12, 13, 13, 13, 14, 15, 15, 15, 16, 11, 11, 11, 12, 12, 13, 12, 13, 14, 14, 15, 15, 15, 16, 16, 16,
    12, 11, 12, 13, 13, 13, 14, 14, 14, 14, 14, 15, 16, 15, 16, 16, 13, 12, 12, 13, 13, 13, 15, 14, 14, 17,
    15, 15, 15, 17, 16, 16, 12, 12, 13, 14, 14, 14, 15, 14, 15, 15, 16, 16, 19, 18, 19, 16};

const uint16_t kCodes15[256] = {
    0x0007, 0x000c, 0x0012, 0x0035, 0x002f, 0x004c, 0x007c, 0x006c, 0x0059, 0x007b, 0x006c, 0x0077, 0x006b,
    0x0051, 0x007a, 0x003f, 0x000d, 0x0005, 0x0010, 0x001b, 0x002e, 0x0024, 0x003d, 0x0033, 0x002a, 0x0046,
    0x0034, 0x0053, 0x0041, 0x0029, 0x003b, 0x0024, 0x0013, 0x0011, 0x000f, 0x0018, 0x0029, 0x0022, 0x003b,
    0x0030, 0x0028, 0x0040, 0x0032, 0x004e, 0x003e, 0x0050, 0x0038, 0x0021, 0x001d, 0x001c, 0x0019, 0x002b,
    0x0027, 0x003f, 0x0037, 0x005d, 0x004c, 0x003b, 0x005d, 0x0048, 0x0036, 0x004b, 0x0032, 0x001d, 0x0034,
    0x0016, 0x002a, 0x0028, 0x0043, 0x0039, 0x005f, 0x004f, 0x0048, 0x0039, 0x0059, 0x0045, 0x0031, 0x0042,
    0x002e, 0x001b, 0x004d, 0x0025, 0x0023, 0x0042, 0x003a, 0x0034, 0x005b, 0x004a, 0x003e, 0x0030, 0x004f,
    0x003f, 0x005a, 0x003e, 0x0028, 0x0026, 0x007d, 0x0020, 0x003c, 0x0038, 0x0032, 0x005c, 0x004e, 0x0041,
    0x0037, 0x0057, 0x0047, 0x0033, 0x0049, 0x0033, 0x0046, 0x001e, 0x006d, 0x0035, 0x0031, 0x005e, 0x0058,
    0x004b, 0x0042, 0x007a, 0x005b, 0x0049, 0x0038, 0x002a, 0x0040, 0x002c, 0x0015, 0x0019, 0x005a, 0x002b,
    0x0029, 0x004d, 0x0049, 0x003f, 0x0038, 0x005c, 0x004d, 0x0042, 0x002f, 0x0043, 0x0030, 0x0035, 0x0024,
    0x0014, 0x0047, 0x0022, 0x0043, 0x003c, 0x003a, 0x0031, 0x0058, 0x004c, 0x0043, 0x006a, 0x0047, 0x0036,
    0x0026, 0x0027, 0x0017, 0x000f, 0x006d, 0x0035, 0x0033, 0x002f, 0x005a, 0x0052, 0x003a, 0x0039, 0x0030,
    0x0048, 0x0039, 0x0029, 0x0017, 0x001b, 0x003e, 0x0009, 0x0056, 0x002a, 0x0028, 0x0025, 0x0046, 0x0040,
    0x0034, 0x002b, 0x0046, 0x0037, 0x002a, 0x0019, 0x001d, 0x0012, 0x000b, 0x000b, 0x0076, 0x0044, 0x001e,
    0x0037, 0x0032, 0x002e, 0x004a, 0x0041, 0x0031, 0x0027, 0x0018, 0x0010, 0x0016, 0x000d, 0x000e, 0x0007,
    0x005b, 0x002c, 0x0027, 0x0026, 0x0022, 0x003f, 0x0034, 0x002d, 0x001f, 0x0034, 0x001c, 0x0013, 0x000e,
    0x0008, 0x0009, 0x0003, 0x007b, 0x003c, 0x003a, 0x0035, 0x002f, 0x002b, 0x0020, 0x0016, 0x0025, 0x0018,
    0x0011, 0x000c, 0x000f, 0x000a, 0x0002, 0x0001, 0x0047, 0x0025, 0x0022, 0x001e, 0x001c, 0x0014, 0x0011,
    0x001a, 0x0015, 0x0010, 0x000a, 0x0006, 0x0008, 0x0006, 0x0002, 0x0000};
// The same axis size as table 13 but a flatter code: 3 bits for (0, 0) instead of 1, and at most
// 13 bits instead of 19.
const uint8_t kLengths15[256] = {
    3,  4,  5,  7,  7,  8,  9,  9,  9,  10, 10, 11, 11, 11, 12, 13, 4,  3,  5,  6,  7,  7,  8,  8,  8,  9,
    9,  10, 10, 10, 11, 11, 5,  5,  5,  6,  7,  7,  8,  8,  8,  9,  9,  10, 10, 11, 11, 11, 6,  6,  6,  7,
    7,  8,  8,  9,  9,  9,  10, 10, 10, 11, 11, 11, 7,  6,  7,  7,  8,  8,  9,  9,  9,  9,  10, 10, 10, 11,
    11, 11, 8,  7,  7,  8,  8,  8,  9,  9,  9,  9,  10, 10, 11, 11, 11, 12, 9,  7,  8,  8,  8,  9,  9,  9,
    9,  10, 10, 10, 11, 11, 12, 12, 9,  8,  8,  9,  9,  9,  9,  10, 10, 10, 10, 10, 11, 11, 11, 12, 9,  8,
    8,  9,  9,  9,  9,  10, 10, 10, 10, 11, 11, 12, 12, 12, 9,  8,  9,  9,  9,  9,  10, 10, 10, 11, 11, 11,
    11, 12, 12, 12, 10, 9,  9,  9,  10, 10, 10, 10, 10, 11, 11, 11, 11, 12, 13, 12, 10, 9,  9,  9,  10, 10,
    10, 10, 11, 11, 11, 11, 12, 12, 12, 13, 11, 10, 9,  10, 10, 10, 11, 11, 11, 11, 11, 11, 12, 12, 13, 13,
    11, 10, 10, 10, 10, 11, 11, 11, 11, 12, 12, 12, 12, 12, 13, 13, 12, 11, 11, 11, 11, 11, 11, 11, 12, 12,
    12, 12, 13, 13, 12, 13, 12, 11, 11, 11, 11, 11, 11, 12, 12, 12, 12, 12, 13, 13, 13, 13};

const uint16_t kCodes16[256] = {
    0x0001, 0x0005, 0x000e, 0x002c, 0x004a, 0x003f, 0x006e, 0x005d, 0x00ac, 0x0095, 0x008a, 0x00f2, 0x00e1,
    0x00c3, 0x0178, 0x0011, 0x0003, 0x0004, 0x000c, 0x0014, 0x0023, 0x003e, 0x0035, 0x002f, 0x0053, 0x004b,
    0x0044, 0x0077, 0x00c9, 0x006b, 0x00cf, 0x0009, 0x000f, 0x000d, 0x0017, 0x0026, 0x0043, 0x003a, 0x0067,
    0x005a, 0x00a1, 0x0048, 0x007f, 0x0075, 0x006e, 0x00d1, 0x00ce, 0x0010, 0x002d, 0x0015, 0x0027, 0x0045,
    0x0040, 0x0072, 0x0063, 0x0057, 0x009e, 0x008c, 0x00fc, 0x00d4, 0x00c7, 0x0183, 0x016d, 0x001a, 0x004b,
    0x0024, 0x0044, 0x0041, 0x0073, 0x0065, 0x00b3, 0x00a4, 0x009b, 0x0108, 0x00f6, 0x00e2, 0x018b, 0x017e,
    0x016a, 0x0009, 0x0042, 0x001e, 0x003b, 0x0038, 0x0066, 0x00b9, 0x00ad, 0x0109, 0x008e, 0x00fd, 0x00e8,
    0x0190, 0x0184, 0x017a, 0x01bd, 0x0010, 0x006f, 0x0036, 0x0034, 0x0064, 0x00b8, 0x00b2, 0x00a0, 0x0085,
    0x0101, 0x00f4, 0x00e4, 0x00d9, 0x0181, 0x016e, 0x02cb, 0x000a, 0x0062, 0x0030, 0x005b, 0x0058, 0x00a5,
    0x009d, 0x0094, 0x0105, 0x00f8, 0x0197, 0x018d, 0x0174, 0x017c, 0x0379, 0x0374, 0x0008, 0x0055, 0x0054,
    0x0051, 0x009f, 0x009c, 0x008f, 0x0104, 0x00f9, 0x01ab, 0x0191, 0x0188, 0x017f, 0x02d7, 0x02c9, 0x02c4,
    0x0007, 0x009a, 0x004c, 0x0049, 0x008d, 0x0083, 0x0100, 0x00f5, 0x01aa, 0x0196, 0x018a, 0x0180, 0x02df,
    0x0167, 0x02c6, 0x0160, 0x000b, 0x008b, 0x0081, 0x0043, 0x007d, 0x00f7, 0x00e9, 0x00e5, 0x00db, 0x0189,
    0x02e7, 0x02e1, 0x02d0, 0x0375, 0x0372, 0x01b7, 0x0004, 0x00f3, 0x0078, 0x0076, 0x0073, 0x00e3, 0x00df,
    0x018c, 0x02ea, 0x02e6, 0x02e0, 0x02d1, 0x02c8, 0x02c2, 0x00df, 0x01b4, 0x0006, 0x00ca, 0x00e0, 0x00de,
    0x00da, 0x00d8, 0x0185, 0x0182, 0x017d, 0x016c, 0x0378, 0x01bb, 0x02c3, 0x01b8, 0x01b5, 0x06c0, 0x0004,
    0x02eb, 0x00d3, 0x00d2, 0x00d0, 0x0172, 0x017b, 0x02de, 0x02d3, 0x02ca, 0x06c7, 0x0373, 0x036d, 0x036c,
    0x0d83, 0x0361, 0x0002, 0x0179, 0x0171, 0x0066, 0x00bb, 0x02d6, 0x02d2, 0x0166, 0x02c7, 0x02c5, 0x0362,
    0x06c6, 0x0367, 0x0d82, 0x0366, 0x01b2, 0x0000, 0x000c, 0x000a, 0x0007, 0x000b, 0x000a, 0x0011, 0x000b,
    0x0009, 0x000d, 0x000c, 0x000a, 0x0007, 0x0005, 0x0003, 0x0001, 0x0003};
// Tables 16 to 23 share these lengths and codewords and differ only in their linbits. The longest
// code has 17 bits, while the corner pair (15, 15) takes just 8.
const uint8_t kLengths16[256] = {
    1,  4,  6,  8,  9,  9,  10, 10, 11, 11, 11, 12, 12, 12, 13, 9,  3,  4,  6,  7,  8,  9,  9,  9,  10, 10,
    10, 11, 12, 11, 12, 8,  6,  6,  7,  8,  9,  9,  10, 10, 11, 10, 11, 11, 11, 12, 12, 9,  8,  7,  8,  9,
    9,  10, 10, 10, 11, 11, 12, 12, 12, 13, 13, 10, 9,  8,  9,  9,  10, 10, 11, 11, 11, 12, 12, 12, 13, 13,
    13, 9,  9,  8,  9,  9,  10, 11, 11, 12, 11, 12, 12, 13, 13, 13, 14, 10, 10, 9,  9,  10, 11, 11, 11, 11,
    12, 12, 12, 12, 13, 13, 14, 10, 10, 9,  10, 10, 11, 11, 11, 12, 12, 13, 13, 13, 13, 15, 15, 10, 10, 10,
    10, 11, 11, 11, 12, 12, 13, 13, 13, 13, 14, 14, 14, 10, 11, 10, 10, 11, 11, 12, 12, 13, 13, 13, 13, 14,
    13, 14, 13, 11, 11, 11, 10, 11, 12, 12, 12, 12, 13, 14, 14, 14, 15, 15, 14, 10, 12, 11, 11, 11, 12, 12,
    13, 14, 14, 14, 14, 14, 14, 13, 14, 11, 12, 12, 12, 12, 12, 13, 13, 13, 13, 15, 14, 14, 14, 14, 16, 11,
    14, 12, 12, 12, 13, 13, 14, 14, 14, 16, 15, 15, 15, 17, 15, 11, 13, 13, 11, 12, 14, 14, 13, 14, 14, 15,
    16, 15, 17, 15, 14, 11, 9,  8,  8,  9,  9,  10, 10, 10, 11, 11, 11, 11, 11, 11, 11, 8};

const uint16_t kCodes24[256] = {
    0x000f, 0x000d, 0x002e, 0x0050, 0x0092, 0x0106, 0x00f8, 0x01b2, 0x01aa, 0x029d, 0x028d, 0x0289, 0x026d,
    0x0205, 0x0408, 0x0058, 0x000e, 0x000c, 0x0015, 0x0026, 0x0047, 0x0082, 0x007a, 0x00d8, 0x00d1, 0x00c6,
    0x0147, 0x0159, 0x013f, 0x0129, 0x0117, 0x002a, 0x002f, 0x0016, 0x0029, 0x004a, 0x0044, 0x0080, 0x0078,
    0x00dd, 0x00cf, 0x00c2, 0x00b6, 0x0154, 0x013b, 0x0127, 0x021d, 0x0012, 0x0051, 0x0027, 0x004b, 0x0046,
    0x0086, 0x007d, 0x0074, 0x00dc, 0x00cc, 0x00be, 0x00b2, 0x0145, 0x0137, 0x0125, 0x010f, 0x0010, 0x0093,
    0x0048, 0x0045, 0x0087, 0x007f, 0x0076, 0x0070, 0x00d2, 0x00c8, 0x00bc, 0x0160, 0x0143, 0x0132, 0x011d,
    0x021c, 0x000e, 0x0107, 0x0042, 0x0081, 0x007e, 0x0077, 0x0072, 0x00d6, 0x00ca, 0x00c0, 0x00b4, 0x0155,
    0x013d, 0x012d, 0x0119, 0x0106, 0x000c, 0x00f9, 0x007b, 0x0079, 0x0075, 0x0071, 0x00d7, 0x00ce, 0x00c3,
    0x00b9, 0x015b, 0x014a, 0x0134, 0x0123, 0x0110, 0x0208, 0x000a, 0x01b3, 0x0073, 0x006f, 0x006d, 0x00d3,
    0x00cb, 0x00c4, 0x00bb, 0x0161, 0x014c, 0x0139, 0x012a, 0x011b, 0x0213, 0x017d, 0x0011, 0x01ab, 0x00d4,
    0x00d0, 0x00cd, 0x00c9, 0x00c1, 0x00ba, 0x00b1, 0x00a9, 0x0140, 0x012f, 0x011e, 0x010c, 0x0202, 0x0179,
    0x0010, 0x014f, 0x00c7, 0x00c5, 0x00bf, 0x00bd, 0x00b5, 0x00ae, 0x014d, 0x0141, 0x0131, 0x0121, 0x0113,
    0x0209, 0x017b, 0x0173, 0x000b, 0x029c, 0x00b8, 0x00b7, 0x00b3, 0x00af, 0x0158, 0x014b, 0x013a, 0x0130,
    0x0122, 0x0115, 0x0212, 0x017f, 0x0175, 0x016e, 0x000a, 0x028c, 0x015a, 0x00ab, 0x00a8, 0x00a4, 0x013e,
    0x0135, 0x012b, 0x011f, 0x0114, 0x0107, 0x0201, 0x0177, 0x0170, 0x016a, 0x0006, 0x0288, 0x0142, 0x013c,
    0x0138, 0x0133, 0x012e, 0x0124, 0x011c, 0x010d, 0x0105, 0x0200, 0x0178, 0x0172, 0x016c, 0x0167, 0x0004,
    0x026c, 0x012c, 0x0128, 0x0126, 0x0120, 0x011a, 0x0111, 0x010a, 0x0203, 0x017c, 0x0176, 0x0171, 0x016d,
    0x0169, 0x0165, 0x0002, 0x0409, 0x0118, 0x0116, 0x0112, 0x010b, 0x0108, 0x0103, 0x017e, 0x017a, 0x0174,
    0x016f, 0x016b, 0x0168, 0x0166, 0x0164, 0x0000, 0x002b, 0x0014, 0x0013, 0x0011, 0x000f, 0x000d, 0x000b,
    0x0009, 0x0007, 0x0006, 0x0004, 0x0007, 0x0005, 0x0003, 0x0001, 0x0003};
// Shared by tables 24 to 31. Both extremes are cheap, (0, 0) as 1111 and (15, 15) as 0011, each 4
// bits, and no code is longer than 12 bits.
const uint8_t kLengths24[256] = {
    4,  4,  6,  7,  8,  9,  9,  10, 10, 11, 11, 11, 11, 11, 12, 9,  4,  4,  5,  6,  7,  8,  8,  9,  9,  9,
    10, 10, 10, 10, 10, 8,  6,  5,  6,  7,  7,  8,  8,  9,  9,  9,  9,  10, 10, 10, 11, 7,  7,  6,  7,  7,
    8,  8,  8,  9,  9,  9,  9,  10, 10, 10, 10, 7,  8,  7,  7,  8,  8,  8,  8,  9,  9,  9,  10, 10, 10, 10,
    11, 7,  9,  7,  8,  8,  8,  8,  9,  9,  9,  9,  10, 10, 10, 10, 10, 7,  9,  8,  8,  8,  8,  9,  9,  9,
    9,  10, 10, 10, 10, 10, 11, 7,  10, 8,  8,  8,  9,  9,  9,  9,  10, 10, 10, 10, 10, 11, 11, 8,  10, 9,
    9,  9,  9,  9,  9,  9,  9,  10, 10, 10, 10, 11, 11, 8,  10, 9,  9,  9,  9,  9,  9,  10, 10, 10, 10, 10,
    11, 11, 11, 8,  11, 9,  9,  9,  9,  10, 10, 10, 10, 10, 10, 11, 11, 11, 11, 8,  11, 10, 9,  9,  9,  10,
    10, 10, 10, 10, 10, 11, 11, 11, 11, 8,  11, 10, 10, 10, 10, 10, 10, 10, 10, 10, 11, 11, 11, 11, 11, 8,
    11, 10, 10, 10, 10, 10, 10, 10, 11, 11, 11, 11, 11, 11, 11, 8,  12, 10, 10, 10, 10, 10, 10, 11, 11, 11,
    11, 11, 11, 11, 11, 8,  8,  7,  7,  7,  7,  7,  7,  7,  7,  7,  7,  8,  8,  8,  8,  4};

// The quadruple code of count1 table A, indexed v * 8 + w * 4 + x * 2 + y.
const uint8_t kQuadCodes[16] = {1, 5, 4, 5, 6, 5, 4, 4, 7, 3, 6, 0, 7, 2, 3, 1};
// The lengths tell apart entries with the same codeword value: indices 1, 3 and 5 all store 5, but
// at 4, 5 and 6 bits they read 0101, 00101 and 000101. No length exceeds 6, which is why a lookup
// of 64 entries resolves a code in one step.
const uint8_t kQuadLengths[16] = {1, 4, 4, 5, 4, 6, 5, 6, 4, 5, 5, 6, 5, 6, 6, 6};

// --- scale factor bands: 44.1, 48, 32 kHz; 22.05, 24, 16 kHz; 11.025, 12, 8 kHz ---

// In row order (11025, 12000, 8000, 22050, 24000, 16000, 44100, 48000, 32000).
const uint8_t kLongWidth[9][22] = {
    {6, 6, 6, 6, 6, 6, 8, 10, 12, 14, 16, 20, 24, 28, 32, 38, 46, 52, 60, 68, 58, 54},
    {6, 6, 6, 6, 6, 6, 8, 10, 12, 14, 16, 20, 24, 28, 32, 38, 46, 52, 60, 68, 58, 54},
    {12, 12, 12, 12, 12, 12, 16, 20, 24, 28, 32, 40, 48, 56, 64, 76, 90, 2, 2, 2, 2, 2},
    {6, 6, 6, 6, 6, 6, 8, 10, 12, 14, 16, 20, 24, 28, 32, 38, 46, 52, 60, 68, 58, 54},
    {6, 6, 6, 6, 6, 6, 8, 10, 12, 14, 16, 18, 22, 26, 32, 38, 46, 54, 62, 70, 76, 36},
    {6, 6, 6, 6, 6, 6, 8, 10, 12, 14, 16, 20, 24, 28, 32, 38, 46, 52, 60, 68, 58, 54},
    {4, 4, 4, 4, 4, 4, 6, 6, 8, 8, 10, 12, 16, 20, 24, 28, 34, 42, 50, 54, 76, 158},
    {4, 4, 4, 4, 4, 4, 6, 6, 6, 8, 10, 12, 16, 18, 22, 28, 34, 40, 46, 54, 54, 192},
    {4, 4, 4, 4, 4, 4, 6, 6, 8, 10, 12, 16, 20, 24, 30, 38, 46, 56, 68, 84, 102, 26},
};
// Each row adds up to 192, a third of the 576 lines, since a width applies to each of the three
// short windows. The rows of kLongWidth add up to 576. An edit must keep both sums, or the last
// band end built from the row no longer falls on 576.
const uint8_t kShortWidth[9][13] = {
    {4, 4, 4, 6, 8, 10, 12, 14, 18, 24, 30, 40, 18}, {4, 4, 4, 6, 8, 10, 12, 14, 18, 24, 30, 40, 18},
    {8, 8, 8, 12, 16, 20, 24, 28, 36, 2, 2, 2, 26},  {4, 4, 4, 6, 6, 8, 10, 14, 18, 26, 32, 42, 18},
    {4, 4, 4, 6, 8, 10, 12, 14, 18, 24, 32, 44, 12}, {4, 4, 4, 6, 8, 10, 12, 14, 18, 24, 30, 40, 18},
    {4, 4, 4, 4, 6, 8, 10, 12, 14, 18, 22, 30, 56},  {4, 4, 4, 4, 6, 6, 10, 12, 14, 16, 20, 26, 66},
    {4, 4, 4, 4, 6, 8, 12, 16, 20, 26, 34, 42, 12},
};

// A view of one code's static arrays, each holding size * size entries. Nothing is owned, so
// copies are cheap and stay valid for the whole run.
struct PairSource
{
    const uint16_t* codes;
    const uint8_t* lengths;
    // Values per axis, which is also the stride of x in the index x * size + y. It is 0 for a
    // table number without a code.
    int size;
};

// Maps a table number to its code. The groups 16 to 23 and 24 to 31 each resolve to one shared
// code, so the caller has to take linbits from kLinbits by the original number.
PairSource PairSourceOf(int table)
{
    switch (table) {
        case 1:
            return {kCodes1, kLengths1, 2};
        case 2:
            return {kCodes2, kLengths2, 3};
        case 3:
            return {kCodes3, kLengths3, 3};
        case 5:
            return {kCodes5, kLengths5, 4};
        case 6:
            return {kCodes6, kLengths6, 4};
        case 7:
            return {kCodes7, kLengths7, 6};
        case 8:
            return {kCodes8, kLengths8, 6};
        case 9:
            return {kCodes9, kLengths9, 6};
        case 10:
            return {kCodes10, kLengths10, 8};
        case 11:
            return {kCodes11, kLengths11, 8};
        case 12:
            return {kCodes12, kLengths12, 8};
        case 13:
            return {kCodes13, kLengths13, 16};
        case 15:
            return {kCodes15, kLengths15, 16};
        default:
            if (table >= 16 && table <= 23)
                return {kCodes16, kLengths16, 16};
            if (table >= 24 && table <= 31)
                return {kCodes24, kLengths24, 16};
            // Reached for 0, 4 and 14, and for numbers outside 0 to 31. Callers test codes for
            // null before they index.
            return {nullptr, nullptr, 0};
    }
}

// Extra bits that follow a value of 15 to extend it, by table number. With 13 bits, as in tables
// 23 and 31, the largest value is 15 + 8191 = 8206. Tables 13 and 15 have 0, so there 15 is simply
// 15.
const uint8_t kLinbits[32] = {0, 0, 0, 0, 0, 0, 0,  0,  0, 0, 0, 0, 0, 0, 0,  0,
                              1, 2, 3, 4, 6, 8, 10, 13, 4, 5, 6, 7, 8, 9, 11, 13};

struct HuffmanTables
{
    // Cumulative end lines by row, three layouts behind each other in one array: 24 long entries,
    // 39 short ones and 38 mixed ones, 101 in all.
    uint16_t bandEnds[9][101];
    // Owns the storage that pair[].lookup points into, so a vector must not be resized or replaced
    // once its pointer has been taken. Shared tables and tables without a code leave theirs empty.
    std::vector<uint32_t> lookups[32];
    MpaPairTable pair[32];
    uint8_t quadA[64];  // code length in bits 0-3, v w x y in bits 7, 6, 5, 4
};

// Assigned once, as the last step of a successful build, and not freed here, so pointers handed
// out from it stay valid. It remains null if the allocation fails.
HuffmanTables* gHuffmanTables;

// A two-level lookup of a prefix code: `firstWidth` bits index the first level; a prefix that
// starts longer codes points to a second level as wide as the longest of them needs. Leaves hold
// bit 31, x in bits 16-23, y in bits 8-15 and the whole code length in bits 0-7; links hold the
// second level's index in bits 8-30 and its width in bits 0-7.
std::vector<uint32_t> BuildLookup(const PairSource& src, int firstWidth)
{
    // Zero marks an unfilled entry: it has neither the leaf bit nor a second-level width.
    std::vector<uint32_t> out(size_t(1) << firstWidth, 0);
    const int n = src.size * src.size;
    for (int prefix = 0; prefix < (1 << firstWidth); ++prefix) {
        int longest = 0;
        for (int i = 0; i < n; ++i) {
            const int len = src.lengths[i];
            const uint32_t code = src.codes[i];
            if (len <= firstWidth) {
                // A code shorter than the first level fills each entry that begins with it. In
                // table 1, with 3 index bits, the 1-bit code of (0, 0) covers prefixes 4 to 7, and
                // the code 01 of (1, 0) covers 2 and 3 with the leaf 0x80010002.
                if ((prefix >> (firstWidth - len)) == int(code))
                    out[prefix] = 0x80000000u | uint32_t(i / src.size) << 16 | uint32_t(i % src.size) << 8 |
                                  uint32_t(len);
            } else if (int(code >> (len - firstWidth)) == prefix && len - firstWidth > longest) {
                // The second level has to fit the longest code behind this prefix, so the largest
                // remainder wins.
                longest = len - firstWidth;
            }
        }
        // No longer code starts with this prefix, so the leaf stored above, if there is one,
        // stands. In a prefix code a leaf and a longer code cannot meet at one prefix; otherwise
        // the link written below would replace the leaf.
        if (longest == 0)
            continue;
        // Second levels are appended at the current end. In table 7, prefix 0 is the first to need
        // one: base 256 and width 2 give the link 0x00010002, and the next one starts at 260.
        const size_t base = out.size();
        out[prefix] = uint32_t(base) << 8 | uint32_t(longest);
        // Growing the vector may move its storage, so links hold indices, not pointers, and the
        // final address is taken only when the whole lookup is done.
        out.resize(base + (size_t(1) << longest), 0);
        for (int i = 0; i < n; ++i) {
            const int len = src.lengths[i];
            if (len <= firstWidth || int(src.codes[i] >> (len - firstWidth)) != prefix)
                continue;
            // The bits of the code that remain after the first level. They select the second-level
            // entry, although the leaf still records the whole length.
            const int rest = len - firstWidth;
            const uint32_t tail = src.codes[i] & ((1u << rest) - 1);
            // A remainder shorter than the level is wide is repeated over its free low bits.
            // Behind prefix 0 of table 8 the width is 3: (5, 5) and (5, 4) take slots 0 and 1, (4,
            // 5) with remainder 01 takes 2 and 3, and (5, 3) with remainder 1 takes 4 to 7.
            for (uint32_t k = 0; k < (1u << (longest - rest)); ++k)
                out[base + ((tail << (longest - rest)) | k)] =
                    0x80000000u | uint32_t(i / src.size) << 16 | uint32_t(i % src.size) << 8 | uint32_t(len);
        }
    }
    return out;
}

// Runs under gHuffmanOnce, so it needs no locking of its own. Everything is filled in through a
// local pointer, and the global is set at the end.
void BuildHuffmanTables()
{
    // The parentheses zero the whole object, which leaves lookup null for the tables without a
    // code. If the allocation fails, the function returns normally, so call_once counts it as
    // done, the build is not tried again and the accessors keep returning null.
    auto* t = new (std::nothrow) HuffmanTables();
    if (!t)
        return;
    for (int row = 0; row < 9; ++row) {
        uint16_t* e = t->bandEnds[row];
        int line = 0;
        // Widths become running end lines: row 6 starts 4, 8, 12, 16, 20, 24, 30, 36 and reaches
        // 576 at band 21.
        for (int b = 0; b < 22; ++b)
            e[b] = static_cast<uint16_t>(line += kLongWidth[row][b]);
        // Two more entries behind the 22 real bands, so an index that runs past the last band
        // still yields the end of the spectrum.
        e[22] = e[23] = 576;
        line = 0;
        // The three windows of a band lie next to each other, so each width is added three times
        // before the next band: row 6 starts 4, 8, 12 for band 0 and 16, 20, 24 for band 1.
        for (int b = 0; b < 13; ++b)
            for (int w = 0; w < 3; ++w)
                e[24 + 3 * b + w] = static_cast<uint16_t>(line += kShortWidth[row][b]);
        // The long part of a mixed block must end where short band 3 begins. In row 6, eight long
        // bands end at 36 and three short bands cover 3 * 3 * 4 = 36 lines; in row 2, six long
        // bands give 72 and the short ones 3 * 3 * 8 = 72.
        const int longBands = row >= 6 ? 8 : 6;
        int k = 63;
        line = 0;
        for (int b = 0; b < longBands; ++b)
            e[k++] = static_cast<uint16_t>(line += kLongWidth[row][b]);
        // Starts at band 3 because the long bands above already cover the lines of short bands 0
        // to 2; line carries on from them without a reset.
        for (int b = 3; b < 13; ++b)
            for (int w = 0; w < 3; ++w)
                e[k++] = static_cast<uint16_t>(line += kShortWidth[row][b]);
        // Rows 6 to 8 fill 8 + 30 = 38 entries and are complete. The other rows have 6 + 30 = 36,
        // so entries 99 and 100 are padded.
        while (k < 101)
            e[k++] = 576;
    }
    // Each code fills the 6-bit prefixes that begin with it. Index 1 is 0101, so prefixes 20 to 23
    // get 0x14: index 1 and length 4.
    for (int prefix = 0; prefix < 64; ++prefix)
        for (int i = 0; i < 16; ++i)
            if ((prefix >> (6 - kQuadLengths[i])) == kQuadCodes[i])
                t->quadA[prefix] = static_cast<uint8_t>(i << 4 | kQuadLengths[i]);
    // Ascending order matters: tables 16 and 24 must have their lookup before 17 to 23 and 25 to
    // 31 copy the pointer.
    for (int table = 0; table < 32; ++table) {
        const PairSource src = PairSourceOf(table);
        MpaPairTable& p = t->pair[table];
        p.linbits = kLinbits[table];
        p.size = src.size;
        // Tables 0, 4 and 14 stop here with size 0 and a null lookup.
        if (!src.codes)
            continue;
        // HuffmanTables sharing one code share one lookup.
        const int first = table >= 24 ? 24 : table >= 16 ? 16 : table;
        // Only the pointer and the first width are copied. The linbits set above stay this table's
        // own.
        if (first != table) {
            p.lookup = t->pair[first].lookup;
            p.firstWidth = t->pair[first].firstWidth;
            continue;
        }
        int longest = 0;
        for (int i = 0; i < src.size * src.size; ++i)
            longest = src.lengths[i] > longest ? src.lengths[i] : longest;
        // At most 256 first-level entries, and fewer for short codes: table 1 needs 3 bits, so 8
        // entries. Beyond 8 bits the rest goes to second levels.
        p.firstWidth = longest < 8 ? longest : 8;
        t->lookups[table] = BuildLookup(src, p.firstWidth);
        // Taken after the finished vector is in its final place. The object lives on the heap and
        // is not moved, so the address holds.
        p.lookup = t->lookups[table].data();
    }
    gHuffmanTables = t;
}

std::once_flag gHuffmanOnce;
// A fast path for MpaPairTables: once it is set, callers need one atomic load and skip call_once.
std::atomic<const HuffmanTables*> gHuffmanReady{nullptr};

}  // namespace

void MpaLayer3Init()
{
    // Callers that arrive during the build wait until it ends, so on return gHuffmanTables has its
    // final value, which is null after a failed allocation.
    std::call_once(gHuffmanOnce, &BuildHuffmanTables);
}

const MpaPairTable* MpaPairTables()
{
    // The acquire load pairs with the release store below, so a thread that sees the pointer also
    // sees the finished tables.
    if (const HuffmanTables* t = gHuffmanReady.load(std::memory_order_acquire))
        return t->pair;
    MpaLayer3Init();
    // Several threads may get here at once, but they all store the same pointer. After a failed
    // build that is null, so later calls come this way again and also return null.
    gHuffmanReady.store(gHuffmanTables, std::memory_order_release);
    return gHuffmanTables ? gHuffmanTables->pair : nullptr;
}

int MpaBandRow(int version, int sampleRateIndex)
{
    // Version 0 gives rows 0 to 2, versions 1 and 2 give 3 to 5, and version 3 gives 6 to 8. The
    // index must be 0 to 2: with version 3, an index of 3 would make row 9, past the end of the
    // tables.
    return sampleRateIndex + 3 * ((version + 1) / 2);
}

const uint16_t* MpaBandEnds(int row)
{
    MpaLayer3Init();
    // The row is not checked and must be 0 to 8. The result is null if the tables could not be
    // allocated.
    return gHuffmanTables ? gHuffmanTables->bandEnds[row] : nullptr;
}

const uint8_t* MpaLongWidths(int row)
{
    // Reads a constant array, so unlike MpaBandEnds it needs no build and cannot return null.
    return kLongWidth[row];
}

const uint8_t* MpaShortWidths(int row)
{
    return kShortWidth[row];
}

void MpaPairCode(int table, int x, int y, uint32_t* code, int* length)
{
    // Reads the source arrays, not the lookup, so it works without the build and can serve to
    // check it. Table 7 with (5, 3) is entry 33: codeword 3, length 10. A table without a code
    // gives 0 and 0; otherwise x and y must be below its size.
    const PairSource src = PairSourceOf(table);
    *code = src.codes ? src.codes[x * src.size + y] : 0;
    *length = src.codes ? src.lengths[x * src.size + y] : 0;
}

const uint8_t* MpaQuadLookup()
{
    // Makes sure the build has run, so callers need no separate call to MpaLayer3Init.
    MpaLayer3Init();
    return gHuffmanTables ? gHuffmanTables->quadA : nullptr;
}

uint8_t MpaQuadCode(int index, int* length)
{
    *length = kQuadLengths[index];
    // The index must be 0 to 15. Index 3, the values 0 0 1 1, returns codeword 5 with length 5, or
    // 00101.
    return kQuadCodes[index];
}
