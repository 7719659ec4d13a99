#include "host_callbacks.h"

#include <algorithm>
#include <condition_variable>
#include <cstdint>
#include <mutex>

#include "host/api/callbacks.h"

namespace host_test {

namespace {

std::mutex g_mutex;
std::condition_variable g_changed;
std::vector<std::string> g_lines;

void Record(const char* kind, void* cookie, const std::string& values = "") {
    {
        const std::lock_guard<std::mutex> lock(g_mutex);
        g_lines.push_back(std::string(kind) + " " + CookieText(cookie) + values);
    }
    g_changed.notify_all();
}

std::string Text(const char* text) {
    return text ? " \"" + std::string(text) + "\"" : " null";
}

void QUARNIF_CALL LoadComplete(void* cookie) {
    Record("LoadComplete", cookie);
}
void QUARNIF_CALL ZedaLoadComplete(void* cookie) {
    Record("ZedaLoadComplete", cookie);
}
void QUARNIF_CALL QuarnTerminating(void* cookie) {
    Record("QuarnTerminating", cookie);
}
void QUARNIF_CALL LoadProgressChanged(void* cookie, int progress) {
    Record("LoadProgressChanged", cookie, " " + std::to_string(progress));
}
void QUARNIF_CALL SelectInstance(void* cookie, const char* id) {
    Record("SelectInstance", cookie, Text(id));
}
void QUARNIF_CALL SetStatusText(void* cookie, const char* text) {
    Record("SetStatusText", cookie, Text(text));
}
void QUARNIF_CALL DownloadFile(void* cookie, const char* url, const char* path, const char* name) {
    Record("DownloadFile", cookie, Text(url) + Text(path) + Text(name));
}

}  // namespace

void HostCallbacks::Install() {
    ctrlLoadCompleteCB(&LoadComplete);
    ctrlZedaLoadCompleteCB(&ZedaLoadComplete);
    ctrlQuarnTerminatingCB(&QuarnTerminating);
    ctrlLoadProgressChangedCB(&LoadProgressChanged);
    ctrlSelectInstanceCB(&SelectInstance);
    ctrlSetStatusTextCB(&SetStatusText);
    ctrlDownloadFileCB(&DownloadFile);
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
    return g_changed.wait_for(
        lock, timeout, [&] { return std::count(g_lines.begin(), g_lines.end(), line) >= count; });
}

std::string CookieText(void* cookie) {
    return std::to_string(reinterpret_cast<std::uintptr_t>(cookie));
}

}  // namespace host_test
