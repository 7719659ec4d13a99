/*
 * Turns a ViewerLaunch into the viewer's argument list and an executable name into a path, and
 * tests text meant to follow a switch. ViewerArguments adds values unchecked, so host text has to
 * pass IsSafeSwitchValue before it is put into a ViewerLaunch.
 */
#include "session/launch/viewer_command_line.h"

#include "yu/file_spec.h"

namespace lmplugin {
namespace {

const std::string kDefaultExecutable = "quarn";

void AddSwitch(std::vector<std::string>& arguments, const char* name, const std::string& value) {
    arguments.emplace_back(name);
    arguments.push_back(value);
}

}  // namespace

std::vector<std::string> ViewerArguments(const ViewerLaunch& launch) {
    std::vector<std::string> arguments;
    AddSwitch(arguments, "-id", launch.windowId);
    if (launch.thumbnail) {
        arguments.insert(arguments.end(), {"-thumbnail", "-nofontpreload"});
    }
    if (launch.batchPrint) {
        AddSwitch(arguments, "-mode", "lmmultiprint");
    }
    arguments.emplace_back("-embed");
    if (!launch.hostType.empty()) {
        AddSwitch(arguments, "-fileshost", launch.hostType);
    }
    // Batch printing has already given "-mode" its value above, so the edition is dropped then and
    // the switch appears at most once.
    if (!launch.edition.empty() && !launch.batchPrint) {
        AddSwitch(arguments, "-mode", launch.edition);
    }
    if (!launch.tempDir.empty()) {
        AddSwitch(arguments, "-temp", launch.tempDir);
    }
    AddSwitch(arguments, "-port", launch.port);
    return arguments;
}

std::string ViewerExecutablePath(const std::string& binPath, const std::string& exeExtension,
                                 const std::string& executableName) {
    yu::FileSpec executable(executableName);
    if (!yu::FileSpec::IsAbsolute(executableName)) {
        executable = yu::FileSpec();
        executable.SetLocation(binPath);
        if (executableName.empty()) {
            executable.SetFileBaseName(kDefaultExecutable);
            executable.SetFileExtension(exeExtension);
        } else {
            executable.SetFile(executableName);
        }
    }
    std::string path;
    executable.GetFileSpec(path);
    return path;
}

bool IsSafeSwitchValue(const std::string& value) {
    // rfind from position 0 looks at the first character only, so "a-b" passes and "-b" does not;
    // an empty value passes. The explicit length 2 keeps the NUL in the searched set.
    return value.rfind('-', 0) != 0 &&
           value.find_first_of(std::string("\"\0", 2)) == std::string::npos;
}

}  // namespace lmplugin
