// What the fuzz targets of the component command documents share: the text parsed as a command
// document by one command record, whose code must be one the command may give, then its answer
// written.
#pragma once

#include "xml/CXML.h"

#include <algorithm>
#include <cstdlib>
#include <initializer_list>
#include <string>

namespace mirelfuzz {

// parse(input) runs the record's parser on the document and gives its code; result(output) writes
// the answer document.
template <class Parse, class Result>
void CheckCommandDocument(const std::string& text, std::initializer_list<int> codes, Parse parse,
                          Result result)
{
    CXML input(text.c_str());
    CXML output;
    const int rc = parse(&input);
    if (std::find(codes.begin(), codes.end(), rc) == codes.end())
        std::abort();
    result(&output);
}

// The same for a record whose parser takes only the document.
template <class Record>
void CheckCommandDocument(const std::string& text, std::initializer_list<int> codes, Record& record)
{
    CheckCommandDocument(
        text, codes, [&](CXML* input) { return record.Parse(input); },
        [&](CXML* output) { record.Result(output); });
}

}  // namespace mirelfuzz
