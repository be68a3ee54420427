// Hanyu Pinyin transcription of GBK text, for sorting names and finding them by typed Latin
// letters. Characters of GB2312 become their syllable in capital letters without tones (u-umlaut
// as U), other GB2312 characters become "?", ASCII passes through unchanged.
#pragma once

#include <QtCore/QByteArray>

#include <cstdint>
#include <string>

// The syllable of a GB2312 character code, (lead - 160) * 100 + (trail - 160); "?" when the code
// has none (symbols, empty positions, codes outside the two character levels).
std::string GetPinyinSyllable(int32_t code);

// Transcribes 8-bit GBK text. In first-letter mode each syllable is cut to its initial. Bytes of
// 0x80 and above that do not start a GB2312 pair are dropped one at a time.
std::string ToPinyin(const std::string& text, bool firstLetterOnly);
QByteArray ToPinyin(const QByteArray& text, bool firstLetterOnly);
