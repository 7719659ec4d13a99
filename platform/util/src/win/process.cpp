#include "yp/process.h"

#include <windows.h>

#include <algorithm>
#include <cwchar>

#include "command_line.h"
#include "wide_text.h"

namespace yp {

struct Process::Child {
    HANDLE process = nullptr;
    DWORD pid = 0;
    bool ended = false;
    int exitCode = 0;
    bool leaveRunning = true;

    ~Child() {
        if (process) {
            ::CloseHandle(process);
        }
    }
};

namespace {

std::wstring NameOf(const std::wstring& entry) {
    // A leading "=" belongs to the name (the per-drive folders "=C:=...").
    const std::size_t equals = entry.find(L'=', 1);
    return entry.substr(0, equals);
}

bool SameName(const std::wstring& a, const std::wstring& b) {
    return ::_wcsicmp(a.c_str(), b.c_str()) == 0;
}

// The caller's environment with the extra variables added or replaced, as a block for
// CreateProcessW: entries sorted by name without regard to case, each ended by a zero, and a
// final zero.
std::wstring EnvironmentBlock(const std::map<std::string, std::string>& extra) {
    std::vector<std::wstring> overrides;
    for (const auto& [name, value] : extra) {
        overrides.push_back(detail::ToWide(name) + L"=" + detail::ToWide(value));
    }
    std::vector<std::wstring> entries;
    wchar_t* current = ::GetEnvironmentStringsW();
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
                         return ::_wcsicmp(NameOf(a).c_str(), NameOf(b).c_str()) < 0;
                     });
    std::wstring block;
    for (const std::wstring& entry : entries) {
        block += entry;
        block += L'\0';
    }
    block += L'\0';
    return block;
}

}  // namespace

Process::Process() = default;

Process::~Process() {
    LetGo();
}

void Process::SetEnvironment(const std::string& name, const std::string& value) {
    m_environment[name] = value;
}

bool Process::Run(const std::string& executable, const std::vector<std::string>& arguments,
                  const char* workingDirectory, bool waitForExit, bool inheritHandles,
                  bool leaveRunning) {
    LetGo();
    const std::wstring program = detail::ToWide(executable);
    if (program.empty() || program.find(L'"') != std::wstring::npos) {
        return false;
    }
    std::vector<std::wstring> wideArguments;
    for (const std::string& argument : arguments) {
        wideArguments.push_back(detail::ToWide(argument));
    }
    std::wstring commandLine = detail::BuildCommandLine(program, wideArguments);
    std::wstring environment;
    if (!m_environment.empty()) {
        environment = EnvironmentBlock(m_environment);
    }
    const std::wstring folder = workingDirectory ? detail::ToWide(workingDirectory) : L"";

    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION started{};
    if (!::CreateProcessW(program.c_str(), commandLine.data(), nullptr, nullptr,
                          inheritHandles ? TRUE : FALSE, CREATE_UNICODE_ENVIRONMENT,
                          environment.empty() ? nullptr : environment.data(),
                          workingDirectory ? folder.c_str() : nullptr, &startup, &started)) {
        return false;
    }
    ::CloseHandle(started.hThread);
    m_child = std::make_unique<Child>();
    m_child->process = started.hProcess;
    m_child->pid = started.dwProcessId;
    m_child->leaveRunning = leaveRunning;
    if (waitForExit) {
        WaitForExit(-1);
    }
    return true;
}

std::uint32_t Process::GetProcId() const {
    return m_child ? m_child->pid : 0;
}

bool Process::WaitForExit(int timeoutMilliseconds) {
    if (!m_child) {
        return false;
    }
    if (m_child->ended) {
        return true;
    }
    const DWORD wait = timeoutMilliseconds < 0 ? INFINITE : static_cast<DWORD>(timeoutMilliseconds);
    if (::WaitForSingleObject(m_child->process, wait) != WAIT_OBJECT_0) {
        return false;
    }
    DWORD code = 0;
    ::GetExitCodeProcess(m_child->process, &code);
    m_child->ended = true;
    m_child->exitCode = static_cast<int>(code);
    return true;
}

int Process::GetExitCode() const {
    return m_child ? m_child->exitCode : 0;
}

bool Process::Kill() {
    if (m_child && !m_child->ended) {
        ::TerminateProcess(m_child->process, 1);
        WaitForExit(-1);
    }
    return true;
}

void Process::LetGo() {
    if (m_child && !m_child->leaveRunning) {
        Kill();
    }
    m_child.reset();
}

}  // namespace yp
