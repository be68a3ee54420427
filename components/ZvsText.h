// Small text helpers shared by the services of a component.
#pragma once

#include <cstdint>
#include <list>
#include <string>

// Decimal text of a signed / unsigned 32-bit value.
std::string IntToString(int32_t value);
std::string UIntToString(uint32_t value);
// strtol of the text in `base` (0 for an unparsable text).
long StringToInt(const std::string& text, int base);

// Local time of `time` (seconds since the epoch) as year-month-dayThour:minute:secondZ, each number
// without leading zeros (2012-1-5T8:3:7Z); empty when the conversion fails.
std::string FormatLocalTimeStamp(int64_t time);

// Splits `text` at the delimiter characters: a,b,,c gives a, b and ,c (two delimiters in a row end
// the splitting and the rest, from the second delimiter on, is the last item); a text without
// delimiter, or starting with one, is the only item. Clears `items` first; false for an empty text.
bool SplitByAny(const std::string& text, const std::string& delimiters, std::list<std::string>& items);

// The text without its space characters.
std::string RemoveSpaces(const std::string& text);

// Replaces each of / \ : * " ? < > | by _ in place.
void ToSafeFileName(std::string& text);
