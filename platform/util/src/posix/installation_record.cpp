/*
 * Looks up a product's installation path in a one-line text file. The user's configuration folder
 * is asked first and /etc second, so a user's record overrides the one for the whole machine. A
 * missing file and an empty first line both read as empty text, which moves the search on and is
 * also the final answer when neither place has a record.
 */
#include "installation_record.h"

#include <sys/stat.h>

#include <fstream>

#include "yp/environment.h"

namespace yp::detail {
namespace {

std::string FirstLineOf(const std::string& path) {
    std::ifstream file(path);
    std::string line;
    std::getline(file, line);
    // getline strips the line feed but leaves the carriage return of a file with Windows line
    // ends.
    if (!line.empty() && line.back() == '\r') {
        line.pop_back();
    }
    return line;
}

std::string UserConfigFolder() {
    const std::string configured = Environment::Get("XDG_CONFIG_HOME");
    // A relative XDG_CONFIG_HOME is ignored in favour of HOME, since it would depend on the
    // current folder.
    if (!configured.empty() && configured[0] == '/') {
        return configured;
    }
    const std::string home = Environment::Get("HOME");
    return home.empty() ? std::string() : home + "/.config";
}

}  // namespace

std::string ReadInstallationRecord(const std::string& productName) {
    const std::string userFolder = UserConfigFolder();
    if (!userFolder.empty()) {
        const std::string path = FirstLineOf(userFolder + "/" + productName + "/installation");
        if (!path.empty()) {
            return path;
        }
    }
    return FirstLineOf("/etc/" + productName + "/installation");
}

bool IsDirectory(const std::string& path) {
    struct stat info {};
    return ::stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

const char* ExeExtension() {
    return "";
}

}  // namespace yp::detail
