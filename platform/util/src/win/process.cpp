#include "yp/process.h"
#include "child_process.h"

#include <windows.h>

#include <algorithm>
#include <cwchar>

#include "wide_text.h"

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
            // The closing quote follows, so the backslashes are doubled to stay literal: two at
            // the end become four.
            line.append(backslashes * 2, L'\\');
            break;
        }
        if (argument[i] == L'"') {
            // Two backslashes before a quote become five: four for the pair and one that escapes
            // the quote.
            line.append(backslashes * 2 + 1, L'\\');
        } else {
            // Before any other character a backslash has no special meaning, so the count stays.
            line.append(backslashes, L'\\');
        }
        line += argument[i];
    }
    line += L'"';
}

// A command line that CommandLineToArgvW (and the C runtime) splits back into the program path
// followed by exactly the given arguments.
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

bool IsBlank(wchar_t c) {
    return c == L' ' || c == L'\t';
}

// The arguments of a command line as the C runtime splits it for argv, and as BuildCommandLine
// joins them, the program's name left out: the name runs to its closing quote, or to the first
// blank. Then backslashes are taken as they are except before a double quote: 2n of them give n
// and the quote opens or closes a quoted part, 2n + 1 give n and a quote; two quotes inside a
// quoted part give one.
std::vector<std::wstring> SplitCommandLine(const wchar_t* line) {
    const wchar_t* at = line;
    if (*at == L'"') {
        for (++at; *at != L'\0' && *at != L'"'; ++at) {
        }
        at += *at == L'"' ? 1 : 0;
    } else {
        for (; *at != L'\0' && !IsBlank(*at); ++at) {
        }
    }
    std::vector<std::wstring> arguments;
    for (;;) {
        for (; IsBlank(*at); ++at) {
        }
        if (*at == L'\0') {
            return arguments;
        }
        std::wstring argument;
        bool quoted = false;
        while (*at != L'\0' && (quoted || !IsBlank(*at))) {
            std::size_t backslashes = 0;
            for (; *at == L'\\'; ++at) {
                ++backslashes;
            }
            if (*at != L'"') {
                argument.append(backslashes, L'\\');
                if (*at != L'\0' && (quoted || !IsBlank(*at))) {
                    argument += *at++;
                }
                continue;
            }
            argument.append(backslashes / 2, L'\\');
            if (backslashes % 2 == 1) {
                argument += L'"';
                ++at;
            } else if (quoted && at[1] == L'"') {
                argument += L'"';
                at += 2;
            } else {
                quoted = !quoted;
                ++at;
            }
        }
        arguments.push_back(argument);
    }
}

std::wstring NameOf(const std::wstring& entry) {
    // A leading "=" belongs to the name (the per-drive folders "=C:=...").
    const std::size_t equals = entry.find(L'=', 1);
    return entry.substr(0, equals);
}

// Windows ignores case in variable names, so an extra "Path" replaces an existing "PATH".
bool SameName(const std::wstring& a, const std::wstring& b) {
    return ::_wcsicmp(a.c_str(), b.c_str()) == 0;
}

// The caller's environment with the extra variables added or replaced, as a block for
// CreateProcessW: entries sorted by name without regard to case, each ended by a zero, and a
// final zero.
std::wstring EnvironmentBlock(const std::map<std::string, std::string>& extra) {
    std::vector<std::wstring> overrides;
    for (const auto& [name, value] : extra) {
        overrides.push_back(ToWide(name) + L"=" + ToWide(value));
    }
    std::vector<std::wstring> entries;
    wchar_t* current = ::GetEnvironmentStringsW();
    // The entries lie end to end, each closed by a zero, and an empty one ends the run; hence the
    // step of length plus one.
    for (const wchar_t* entry = current; entry && *entry; entry += std::wcslen(entry) + 1) {
        const std::wstring text(entry);
        const bool replaced =
            std::any_of(overrides.begin(), overrides.end(),
                        [&](const std::wstring& o) { return SameName(NameOf(o), NameOf(text)); });
        if (!replaced) {
            entries.push_back(text);
        }
    }
    if (current) {
        ::FreeEnvironmentStringsW(current);
    }
    entries.insert(entries.end(), overrides.begin(), overrides.end());
    std::stable_sort(entries.begin(), entries.end(),
                     [](const std::wstring& a, const std::wstring& b) {
                         // Only names are compared. With whole entries "A1=x" would come before
                         // "A=x", because "1" sorts before "=".
                         return ::_wcsicmp(NameOf(a).c_str(), NameOf(b).c_str()) < 0;
                     });
    std::wstring block;
    for (const std::wstring& entry : entries) {
        block += entry;
        block += L'\0';
    }
    // This second zero after the last entry marks the end of the block.
    block += L'\0';
    return block;
}

// A child of CreateProcessW; its process handle is closed with it.
class WindowsChild final : public ChildProcess {
  public:
    // Takes over the process handle; the caller must not close it.
    WindowsChild(HANDLE process, DWORD id) : m_process(process), m_id(id) {}
    // A copy would close the same handle twice.
    WindowsChild(const WindowsChild&) = delete;
    WindowsChild& operator=(const WindowsChild&) = delete;
    ~WindowsChild() override { ::CloseHandle(m_process); }

    std::uint32_t Id() const override { return m_id; }

    // A negative timeout waits without limit and 0 only checks. No value means that the child is
    // still running or that the wait failed.
    std::optional<int> Wait(int timeoutMilliseconds) override {
        const DWORD wait =
            timeoutMilliseconds < 0 ? INFINITE : static_cast<DWORD>(timeoutMilliseconds);
        if (::WaitForSingleObject(m_process, wait) != WAIT_OBJECT_0) {
            return std::nullopt;
        }
        DWORD code = 0;
        ::GetExitCodeProcess(m_process, &code);
        // Codes above the int range come out negative: 0xC0000005 becomes -1073741819.
        return static_cast<int>(code);
    }

    // The child will report exit code 1. The call does not wait for the end, so use Wait to learn
    // when it has happened.
    void Terminate() override { ::TerminateProcess(m_process, 1); }

  private:
    const HANDLE m_process;
    const DWORD m_id;
};

}  // namespace

std::unique_ptr<ChildProcess> StartChild(const std::string& executable,
                                         const std::vector<std::string>& arguments,
                                         const char* workingDirectory, bool inheritHandles,
                                         const std::map<std::string, std::string>& extra) {
    const std::wstring program = ToWide(executable);
    // The program name has no escapes in a command line, so a quote inside it would end the name
    // early.
    if (program.empty() || program.find(L'"') != std::wstring::npos) {
        return nullptr;
    }
    std::vector<std::wstring> wideArguments;
    for (const std::string& argument : arguments) {
        wideArguments.push_back(ToWide(argument));
    }
    // Not const, because CreateProcessW may write into this buffer.
    std::wstring commandLine = BuildCommandLine(program, wideArguments);
    std::wstring environment;
    if (!extra.empty()) {
        environment = EnvironmentBlock(extra);
    }
    // Kept in a variable so that the pointer stays valid during CreateProcessW.
    const std::wstring folder = workingDirectory ? ToWide(workingDirectory) : L"";

    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION started{};
    // A null environment gives the child the caller's own, and a null folder the caller's current
    // one. CREATE_UNICODE_ENVIRONMENT tells Windows that the block holds wide characters.
    if (!::CreateProcessW(program.c_str(), commandLine.data(), nullptr, nullptr,
                          inheritHandles ? TRUE : FALSE, CREATE_UNICODE_ENVIRONMENT,
                          environment.empty() ? nullptr : environment.data(),
                          workingDirectory ? folder.c_str() : nullptr, &startup, &started)) {
        return nullptr;
    }
    ::CloseHandle(started.hThread);
    return std::make_unique<WindowsChild>(started.hProcess, started.dwProcessId);
}

}  // namespace yp::detail

namespace yp {

std::vector<std::string> ProgramArguments(int, char**) {
    std::vector<std::string> arguments;
    for (const std::wstring& argument : detail::SplitCommandLine(::GetCommandLineW())) {
        arguments.push_back(detail::ToUtf8(argument));
    }
    return arguments;
}

}  // namespace yp
