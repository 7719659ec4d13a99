// Records what it was started with, for the process tests; it reads its arguments as UTF-8.
//   yutil_test_child --sleep            sleeps for a minute
//   yutil_test_child --sleep-ms <n>     sleeps for n milliseconds
//   yutil_test_child --fd-open <n>      (Linux) exits with 0 when descriptor n is open, else 1
//   yutil_test_child --remove-at-exit <path> [--keep]
//                                       has the path removed at its exit (unless --keep forgets
//                                       it again) and exits with 0
//   yutil_test_child --append <file> <gate> <tag> <n>
//                                       once the file gate exists, appends the lines
//                                       "<tag> 0" to "<tag> <n-1>" to the file one by one and
//                                       exits with 0 (3 when the gate does not come in a minute)
//   yutil_test_child <file> <args...>   writes each argument, then "env=" and the value of
//                                       QUARN_CHILD_PROBE, then "cwd=" and its folder, each
//                                       followed by a zero byte, and exits with 7
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "yp/process.h"

#include "yu/append_file.h"
#include "yu/file_system.h"

#if !defined(_WIN32)
#include <fcntl.h>
#endif

namespace {

int AppendLines(const std::string& path, const std::string& gate, const std::string& tag,
                int count) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::minutes(1);
    while (!std::filesystem::exists(gate)) {
        if (std::chrono::steady_clock::now() >= deadline) {
            return 3;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    yu::AppendFile file(path);
    for (int i = 0; i < count; ++i) {
        if (!file.Append(tag + " " + std::to_string(i) + "\n")) {
            return 1;
        }
    }
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    const std::vector<std::string> arguments = yp::ProgramArguments(argc, argv);
    if (arguments.size() >= 1 && arguments[0] == "--sleep") {
        std::this_thread::sleep_for(std::chrono::seconds(60));
        return 0;
    }
    if (arguments.size() >= 2 && arguments[0] == "--sleep-ms") {
        std::this_thread::sleep_for(std::chrono::milliseconds(std::atoi(arguments[1].c_str())));
        return 0;
    }
    if (arguments.size() >= 5 && arguments[0] == "--append") {
        return AppendLines(arguments[1], arguments[2], arguments[3],
                           std::atoi(arguments[4].c_str()));
    }
    if (argc >= 3 && std::string(argv[1]) == "--remove-at-exit") {
        yu::FileSystem::RemoveAtExit(argv[2]);
        if (argc >= 4 && std::string(argv[3]) == "--keep") {
            yu::FileSystem::KeepAtExit(argv[2]);
        }
        return 0;
    }
#if !defined(_WIN32)
    if (arguments.size() >= 2 && arguments[0] == "--fd-open") {
        return ::fcntl(std::atoi(arguments[1].c_str()), F_GETFD) >= 0 ? 0 : 1;
    }
#endif
    if (arguments.empty()) {
        return 2;
    }
    std::ofstream out(arguments[0], std::ios::binary);
    for (std::size_t i = 1; i < arguments.size(); ++i) {
        out << arguments[i] << '\0';
    }
    const char* probe = std::getenv("QUARN_CHILD_PROBE");
    out << "env=" << (probe ? probe : "(unset)") << '\0';
    out << "cwd=" << std::filesystem::current_path().string() << '\0';
    return 7;
}
