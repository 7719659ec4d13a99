#include "yp/process.h"
#include "child_process.h"

#include <fcntl.h>
#if __has_include(<linux/close_range.h>)
#include <linux/close_range.h>
#endif
#include <signal.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <thread>
#include <vector>

extern char** environ;

namespace yp::detail {

namespace {

// A child ended by a signal gets 128 plus the signal number, as in shells: SIGKILL is 9 and gives
// 137.
int ExitCodeOf(int status) {
    if (WIFEXITED(status)) {
        return WEXITSTATUS(status);
    }
    return WIFSIGNALED(status) ? 128 + WTERMSIG(status) : -1;
}

// Builds the "name=value" entries for the child: the inherited ones whose names are not in extra,
// then those of extra, so no name from extra appears twice.
std::vector<std::string> ChildEnvironment(const std::map<std::string, std::string>& extra) {
    std::vector<std::string> entries;
    for (char** entry = environ; entry && *entry; ++entry) {
        const char* equals = std::strchr(*entry, '=');
        const std::string name(*entry, equals ? equals - *entry : std::strlen(*entry));
        if (extra.count(name) == 0) {
            entries.emplace_back(*entry);
        }
    }
    for (const auto& [name, value] : extra) {
        entries.push_back(name + "=" + value);
    }
    return entries;
}

// A relative executable path names a file in the caller's folder, whatever folder the child
// starts in.
std::string PathFromCaller(const std::string& executable, const char* workingDirectory) {
    // Without a working directory the child starts in the caller's folder, where a relative path
    // already means the right file. If getcwd fails, the path is used as given.
    if (workingDirectory == nullptr || executable.empty() || executable[0] == '/') {
        return executable;
    }
    char folder[4096];
    return ::getcwd(folder, sizeof folder) ? std::string(folder) + "/" + executable : executable;
}

// The pointers refer to the strings' own buffers, so texts must outlive the result and stay
// unchanged; the closing null ends the array as execve expects.
std::vector<char*> PointersTo(std::vector<std::string>& texts) {
    std::vector<char*> pointers;
    for (std::string& text : texts) {
        pointers.push_back(text.data());
    }
    pointers.push_back(nullptr);
    return pointers;
}

// In the forked child: nothing here may allocate or lock.
void CloseOnExecFrom(int first) {
#if defined(SYS_close_range) && defined(CLOSE_RANGE_CLOEXEC)
    // Descriptors are marked to close at execve rather than closed now, because the report pipe is
    // among them and must still work if the start fails.
    if (::syscall(SYS_close_range, first, ~0U, CLOSE_RANGE_CLOEXEC) == 0) {
        return;
    }
#endif
    // Reached when the system call is not available or fails: each possible descriptor is marked
    // in turn, up to 1024 if the limit is unknown.
    const long limit = ::sysconf(_SC_OPEN_MAX);
    for (int descriptor = first; descriptor < (limit > 0 ? limit : 1024); ++descriptor) {
        ::fcntl(descriptor, F_SETFD, FD_CLOEXEC);
    }
}

[[noreturn]] void StartInChild(const char* path, char* const* argv, char* const* envp,
                               const char* workingDirectory, bool inheritHandles, int report) {
    // The signal mask and ignored signals survive execve, so both are put back: a program started
    // from a thread that blocks signals or ignores SIGPIPE would otherwise inherit that.
    sigset_t none;
    sigemptyset(&none);
    ::sigprocmask(SIG_SETMASK, &none, nullptr);
    struct sigaction byDefault {};
    byDefault.sa_handler = SIG_DFL;
    ::sigaction(SIGPIPE, &byDefault, nullptr);
    if (!inheritHandles) {
        CloseOnExecFrom(3);
    }
    // execve returns only on failure, so the lines below run when either the folder change or the
    // start has failed, with errno from the one that did.
    if (workingDirectory == nullptr || ::chdir(workingDirectory) == 0) {
        ::execve(path, argv, envp);
    }
    // The error code goes to the parent as raw bytes. _exit then ends the child without running
    // the exit handlers or flushing the stream buffers it copied from the parent.
    const int error = errno;
    [[maybe_unused]] const ssize_t written = ::write(report, &error, sizeof error);
    ::_exit(127);
}

// The child's start-up report: 0 once it has executed the program, else the errno of the
// failure.
int ReadStartReport(int report) {
    int error = 0;
    ssize_t got;
    do {
        got = ::read(report, &error, sizeof error);
    } while (got < 0 && errno == EINTR);
    // A successful execve closes the write end, so the read sees end of file and returns 0 bytes;
    // that means the program has started.
    return got == static_cast<ssize_t>(sizeof error) ? error : 0;
}

// A child of fork and execve.
class PosixChild final : public ChildProcess {
  public:
    explicit PosixChild(pid_t pid) : m_pid(pid) {}

    std::uint32_t Id() const override { return static_cast<std::uint32_t>(m_pid); }

    // Once reaped, the child's id may name another process: its code is kept, never asked again.
    std::optional<int> Wait(int timeoutMilliseconds) override {
        if (m_reaped) {
            return m_code;
        }
        const auto deadline =
            std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMilliseconds);
        auto pause = std::chrono::milliseconds(1);
        for (;;) {
            int status = 0;
            const pid_t done = ::waitpid(m_pid, &status, timeoutMilliseconds < 0 ? 0 : WNOHANG);
            if (done == m_pid) {
                return Reaped(ExitCodeOf(status));
            }
            if (done < 0 && errno != EINTR) {
                return Reaped(-1);  // reaped elsewhere (SIGCHLD ignored): the code is unknown
            }
            if (done == 0) {
                if (std::chrono::steady_clock::now() >= deadline) {
                    return std::nullopt;
                }
                std::this_thread::sleep_for(pause);
                pause = std::min(pause * 2, std::chrono::milliseconds(10));
            }
        }
    }

    void Terminate() override {
        if (!m_reaped) {
            ::kill(m_pid, SIGKILL);
        }
    }

  private:
    int Reaped(int code) {
        m_reaped = true;
        m_code = code;
        return code;
    }

    const pid_t m_pid;
    bool m_reaped = false;
    int m_code = -1;
};

}  // namespace

std::unique_ptr<ChildProcess> StartChild(const std::string& executable,
                                         const std::vector<std::string>& arguments,
                                         const char* workingDirectory, bool inheritHandles,
                                         const std::map<std::string, std::string>& extra) {
    const std::string path = PathFromCaller(executable, workingDirectory);
    std::vector<std::string> argvTexts{executable};
    argvTexts.insert(argvTexts.end(), arguments.begin(), arguments.end());
    std::vector<std::string> envTexts = ChildEnvironment(extra);
    std::vector<char*> argv = PointersTo(argvTexts);
    std::vector<char*> envp = PointersTo(envTexts);

    int report[2];
    if (::pipe2(report, O_CLOEXEC) != 0) {
        return nullptr;
    }
    const pid_t pid = ::fork();
    if (pid == 0) {
        ::close(report[0]);
        StartInChild(path.c_str(), argv.data(), envp.data(), workingDirectory, inheritHandles,
                     report[1]);
    }
    ::close(report[1]);
    const int error = pid > 0 ? ReadStartReport(report[0]) : errno;
    ::close(report[0]);
    if (pid < 0) {
        return nullptr;
    }
    if (error != 0) {
        int status = 0;
        while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
        }
        return nullptr;
    }
    return std::make_unique<PosixChild>(pid);
}

}  // namespace yp::detail

namespace yp {

std::vector<std::string> ProgramArguments(int argc, char** argv) {
    return argc > 1 ? std::vector<std::string>(argv + 1, argv + argc) : std::vector<std::string>();
}

}  // namespace yp
