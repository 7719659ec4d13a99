#include "host_callbacks.h"

#include <algorithm>
#include <condition_variable>
#include <cstdint>
#include <mutex>

#include "host/api/recording_callbacks.h"

namespace host_test {

namespace {

std::mutex g_mutex;
std::condition_variable g_changed;
std::vector<std::string> g_lines;

void Record(const std::string& line) {
    {
        const std::lock_guard<std::mutex> lock(g_mutex);
        g_lines.push_back(line);
    }
    g_changed.notify_all();
}

}  // namespace

void HostCallbacks::Install() {
    support::InstallRecordingCallbacks(&Record);
}

void HostCallbacks::Clear() {
    const std::lock_guard<std::mutex> lock(g_mutex);
    g_lines.clear();
}

std::vector<std::string> HostCallbacks::Lines() {
    const std::lock_guard<std::mutex> lock(g_mutex);
    return g_lines;
}

int HostCallbacks::Count(const std::string& line) {
    const std::lock_guard<std::mutex> lock(g_mutex);
    return static_cast<int>(std::count(g_lines.begin(), g_lines.end(), line));
}

bool HostCallbacks::WaitFor(const std::string& line, std::chrono::milliseconds timeout, int count) {
    std::unique_lock<std::mutex> lock(g_mutex);
    // Lines recorded before the wait count too, so a report that came early is not missed; a
    // timeout gives false.
    return g_changed.wait_for(
        lock, timeout, [&] { return std::count(g_lines.begin(), g_lines.end(), line) >= count; });
}

bool HostCallbacks::WaitForCount(std::size_t count, std::chrono::milliseconds timeout) {
    std::unique_lock<std::mutex> lock(g_mutex);
    return g_changed.wait_for(lock, timeout, [count] { return g_lines.size() >= count; });
}

std::string CookieText(void* cookie) {
    return std::to_string(reinterpret_cast<std::uintptr_t>(cookie));
}

}  // namespace host_test
