/*
 * Finds the viewers by walking /proc and keeping the processes named quarn whose parent is this
 * one. One function sorts them into running and zombie, the other stops the one whose command line
 * carries the given window id. Nothing is kept between calls, so each answer holds only for the
 * moment of its walk.
 */
#include <dirent.h>
#include <signal.h>
#include <unistd.h>

#include <fstream>
#include <string>

#include "viewer_children.h"

namespace host_test {

ViewerChildren CountViewerChildren() {
    ViewerChildren children;
    DIR* processes = opendir("/proc");
    if (processes == nullptr) {
        return children;
    }
    while (const dirent* entry = readdir(processes)) {
        std::ifstream stat(std::string("/proc/") + entry->d_name + "/stat");
        std::string pid, name, state;
        long parent = 0;
        // Entries without a readable stat line fail the extraction and are skipped.
        if (stat >> pid >> name >> state >> parent && name == "(quarn)" && parent == getpid()) {
            // A stopped viewer has state T and so still counts as running.
            ++(state == "Z" ? children.zombies : children.running);
        }
    }
    closedir(processes);
    return children;
}

bool SuspendViewer(const std::string& windowId) {
    DIR* processes = opendir("/proc");
    if (processes == nullptr) {
        return false;
    }
    bool suspended = false;
    while (const dirent* entry = readdir(processes)) {
        const std::string folder = std::string("/proc/") + entry->d_name;
        std::ifstream stat(folder + "/stat");
        std::string pid, name, state;
        long parent = 0;
        if (!(stat >> pid >> name >> state >> parent) || name != "(quarn)" || parent != getpid()) {
            continue;
        }
        // The arguments are separated by NUL bytes. Searching with the NULs included matches whole
        // arguments, so id 7 is not found in 70.
        std::ifstream commandLine(folder + "/cmdline", std::ios::binary);
        std::string arguments(4096, '\0');
        commandLine.read(&arguments[0], static_cast<std::streamsize>(arguments.size()));
        arguments.resize(static_cast<std::size_t>(commandLine.gcount()));
        if (arguments.find(std::string("-id") + '\0' + windowId + '\0') != std::string::npos) {
            suspended = ::kill(static_cast<pid_t>(std::stol(pid)), SIGSTOP) == 0;
        }
    }
    closedir(processes);
    return suspended;
}

}  // namespace host_test
