#pragma once

#include <string>
#include <vector>

namespace lmplugin {

// What the viewer's embedding command line is made of. An empty text leaves its switch out
// (the window id and the port excepted, which are always given).
struct ViewerLaunch {
    std::string windowId;
    bool thumbnail = false;
    bool batchPrint = false;
    std::string hostType;
    std::string edition;
    std::string tempDir;
    std::string port;
};

// The viewer's arguments, in the order it reads them; the executable path is not among them.
std::vector<std::string> ViewerArguments(const ViewerLaunch& launch);

// The viewer executable: an absolute name as it is, a relative one in binPath, and without a
// name the default executable ("quarn" and exeExtension) in binPath.
std::string ViewerExecutablePath(const std::string& binPath, const std::string& exeExtension,
                                 const std::string& executableName);

// Whether a host's text may follow a switch: it must not read as a switch of its own (a
// leading "-") nor end or split its argument on the way (a double quote, a NUL).
bool IsSafeSwitchValue(const std::string& value);

}  // namespace lmplugin
