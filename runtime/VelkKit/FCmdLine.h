// The command line of a program as one text: the program's own name taken off its front, then the
// rest cut into arguments at blanks. Only the blank (0x20) separates; a double-quoted stretch keeps
// its blanks and its quotes inside the argument. Derived classes read the arguments in SplitArgs.
#pragma once

#include <string>
#include <vector>

namespace VelkKit {

class FCmdLine
{
public:
    virtual ~FCmdLine() = default;

    // Strips the program's file name (FPath::GetAppFileName) off `line` and splits the rest with
    // SplitArgs; true when at least one argument was found. An empty line gives false.
    bool ParseCmdLine(const std::string& line);

    // The text behind `name` when the line starts with it, or behind the closing quote when the
    // line starts with a quote and the quote closes right behind the name; otherwise the whole line.
    virtual std::string StripAppName(const std::string& line, const std::string& name);

    // Clears the argument list, fills it from `text` and returns the number of arguments.
    virtual int SplitArgs(const std::string& text);

    const std::vector<std::string>& Args() const { return m_args; }

protected:
    std::vector<std::string> m_args;
};

}  // namespace VelkKit
