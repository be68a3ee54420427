// Fuzz target of the XML document class: outside bytes go through SetDoc, a full walk, path
// searches built from the input and from the names found, and edits at every element. Besides
// the sanitizers it checks that every element's markup still starts with '<' and ends with '>'
// after the edits, which catches records drifting away from the text.
#include "xml/CXML.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

// Visits every element in document order; calls `visit` with the object positioned on it.
template <typename F>
void Walk(CXML& x, F visit, int steps = 100000)
{
    x.ResetPos();
    int depth = 0;
    for (int guard = 0; guard < steps; ++guard) {
        if (x.FindElem()) {
            visit(x);
            x.IntoElem();
            ++depth;
        } else if (depth > 0 && x.OutOfElem()) {
            --depth;
        } else {
            break;
        }
    }
}

void CheckMarkup(const std::string& sub)
{
    if (sub.empty() || sub.front() != '<' || sub.back() != '>') {
        std::abort();
    }
}

// True when every '=' in the text is followed (after blanks) by a quoted value and no quote
// stands outside such a value: the attribute scanner and the tag scanner then pair quotes alike.
bool QuotedValuesOnly(const std::string& text)
{
    size_t i = 0;
    while (i < text.size()) {
        const char c = text[i];
        if (c == '"' || c == '\'') {
            return false;
        }
        if (c != '=') {
            ++i;
            continue;
        }
        size_t j = i + 1;
        while (j < text.size() && (text[j] == ' ' || text[j] == '\t' || text[j] == '\r' || text[j] == '\n')) {
            ++j;
        }
        if (j >= text.size() || (text[j] != '"' && text[j] != '\'')) {
            return false;
        }
        const size_t close = text.find(text[j], j + 1);
        if (close == std::string::npos) {
            return false;
        }
        i = close + 1;
    }
    return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string text(reinterpret_cast<const char*>(data), size);
    CXML x;
    const bool wellFormed = x.SetDoc(text.c_str()) != 0 && text.find('\0') == std::string::npos;

    // Read everything and collect a few names for paths.
    std::vector<std::string> names;
    bool plainNames = true;
    Walk(x, [&](CXML& d) {
        const std::string sub = d.GetSubDoc();
        CheckMarkup(sub);
        (void)d.GetData();
        (void)d.GetElemContent();
        (void)d.GetAttrib("a");
        (void)d.FindAttrib("id");
        if (d.FindChildElem()) {
            (void)d.GetChildData();
            (void)d.GetChildAttrib("b");
        }
        // Tag names with quotes or markup characters in them are read differently by the
        // attribute scanner; the reparse comparison below leaves such documents out.
        for (size_t i = 1; i < sub.size(); ++i) {
            const char c = sub[i];
            if (c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '/' || c == '>') {
                break;
            }
            if (c == '"' || c == '\'' || c == '<' || c == '=' || c == '?') {
                plainNames = false;
            }
        }
        if (names.size() < 4) {
            size_t n = 1;
            while (n < sub.size() && sub[n] != ' ' && sub[n] != '>' && sub[n] != '/' && n < 30) {
                ++n;
            }
            names.push_back(sub.substr(1, n - 1));
        }
    });

    std::string path;
    for (const std::string& n : names) {
        path += "/" + n;
        x.FindByPath(path.c_str(), 0);
        for (int i = 0; i < 8 && x.FindByPath(path.c_str(), 1); ++i) {
        }
    }
    const std::string raw = text.substr(0, 60);
    x.FindByPath(raw.c_str(), 0);
    x.FindByPath(raw.c_str(), 1);
    std::string out;
    x.GetDataByPath((path + "[@a=\"1\"]").c_str(), out);

    // Edit at every element, then check that the records still describe the text.
    CXML e(x);
    int count = 0;
    Walk(
        e,
        [&](CXML& d) {
            switch (count++ % 6) {
                case 0:
                    d.AddAttrib("a", raw.c_str());
                    break;
                case 1:
                    d.AddChildElem("c", raw.c_str(), count & 0x11f);
                    break;
                case 2:
                    d.SetData(count);
                    break;
                case 3:
                    d.AddChildSubDoc(text.c_str());
                    break;
                case 4:
                    if (d.InsertElem("i", nullptr, count & 0x6)) {
                        d.FindElem();  // back on the element this visit was for
                    }
                    break;
                default:
                    d.SetAttrib("id", "x\"y");
                    d.AddChildAttrib("b", 1);
                    break;
            }
        },
        64);
    std::string listing;
    Walk(e, [&](CXML& d) {
        const std::string sub = d.GetSubDoc();
        CheckMarkup(sub);
        listing += sub + '|' + d.GetData() + '\n';
    });
    // A well-formed document stays well-formed under these edits, and a fresh parse of the edited
    // text must give the same elements as the edited records (for inputs with plain tag names and
    // quoted attribute values: an appended attribute can run into an unquoted value).
    if (wellFormed && plainNames && QuotedValuesOnly(text)) {
        CXML fresh(e.GetDoc().c_str());
        std::string again;
        Walk(fresh, [&](CXML& d) { again += d.GetSubDoc() + '|' + d.GetData() + '\n'; });
        if (again != listing || !fresh.GetError().empty()) {
            std::abort();
        }
    }
    CXML copy;
    copy = e;
    copy.ResetPos();
    copy.AddElem("tail", text.c_str(), 1);
    copy.SetDoc(copy.GetDoc().c_str());
    return 0;
}
