/*
 * Builds one Windows command line from a program path and its arguments. Empty arguments and those
 * with blanks or quotes are quoted; others go in unchanged, backslashes included.
 */
#include "command_line.h"

namespace yp::detail {
namespace {

void AppendQuoted(std::wstring& line, const std::wstring& argument) {
    if (!argument.empty() && argument.find_first_of(L" \t\n\v\"") == std::wstring::npos) {
        line += argument;
        return;
    }
    line += L'"';
    for (std::size_t i = 0;; ++i) {
        std::size_t backslashes = 0;
        while (i < argument.size() && argument[i] == L'\\') {
            ++i;
            ++backslashes;
        }
        if (i == argument.size()) {
            // The closing quote comes next, so these are doubled or the last would escape it: one
            // becomes two.
            line.append(backslashes * 2, L'\\');
            break;
        }
        if (argument[i] == L'"') {
            // Doubled, plus one to escape the quote itself: one backslash before a quote becomes
            // three.
            line.append(backslashes * 2 + 1, L'\\');
        } else {
            line.append(backslashes, L'\\');
        }
        line += argument[i];
    }
    line += L'"';
}

}  // namespace

std::wstring BuildCommandLine(const std::wstring& program,
                              const std::vector<std::wstring>& arguments) {
    // The program name is split by simpler rules: up to the closing quote, no escapes.
    std::wstring line = L"\"" + program + L"\"";
    for (const std::wstring& argument : arguments) {
        line += L' ';
        AppendQuoted(line, argument);
    }
    return line;
}

}  // namespace yp::detail
