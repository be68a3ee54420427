// Generated syllable tables of GB2312 (see GeneratePinyinTable.py). Syllable number 0 is "no
// syllable"; the others index kSyllables.
#pragma once

namespace mirelpinyin {

struct PinyinRun
{
    unsigned short first;     // first code of the run (inclusive)
    unsigned short last;      // last code of the run (inclusive)
    unsigned short syllable;  // index into kSyllables
};

extern const char* const kSyllables[];
// First-level runs in code order, one per syllable.
extern const PinyinRun kFirstLevelRuns[];
extern const int kFirstLevelRunCount;
// Second-level syllables indexed by code - 5601.
extern const unsigned short kSecondLevel[3194];

}  // namespace mirelpinyin
