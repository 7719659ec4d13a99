#pragma once

#include <cstdint>
#include <string>

#include "yp/process.h"
#include "yu/symbol.h"

// Finds the viewer's installation, starts the viewer with its embedding command line and keeps
// the started process; builds the model location URL and reports the installed version.
class LmPluginUtil {
  public:
    // How long a viewer that is let go at the end may run on before it is ended.
    static constexpr int kViewerEndMs = 2000;

    // Looks the installation up (product "Tavrin Client", variable "QUARN_INSTALLATION").
    LmPluginUtil();
    // Lets the viewers go as EndViewer (kViewerEndMs) does, unless that has been done.
    ~LmPluginUtil();
    LmPluginUtil(const LmPluginUtil&) = delete;
    LmPluginUtil& operator=(const LmPluginUtil&) = delete;

    // Starts the viewer, admitted to this process's main exchange, which must be active.
    // executableName: empty for the installation's default viewer, a name relative to the
    // installation's bin folder, or an absolute path. A host type or edition that could read as
    // a switch or break the command line is left out. True when the process was started.
    bool StartViewer(bool thumbnail, bool batchPrint, const yu::Symbol& hostType,
                     const yu::Symbol& edition, const yu::Symbol& port, const yu::Symbol& windowId,
                     const yu::Symbol& unused, const yu::Symbol& executableName);
    // The started viewer's process id; 0 when none was started.
    std::uint32_t GetProcessId() const;
    // Whether the viewer started last has ended (it is then reaped).
    bool ViewerEnded();
    // Lets the started viewers go: each still running withinMs from now is ended then, and the
    // temporary folder, with whatever is left in it, goes once none runs. The waiting is done
    // off the calling thread, which is never blocked.
    void EndViewer(int withinMs);

    // The model location URL from ";"-separated lists of parameter names and values:
    // "__lmbnfs://" and the "pathToModel" value, "?" and the pairs, then "&LMQConnectionID=" and
    // the connection id, with "&", "=", "?", "#", "%" and control characters percent-escaped in
    // every name and value. False, with url unchanged, when the lists differ in length or name no
    // "serverURL".
    bool BuildLocationUrl(const std::string& names, const std::string& values,
                          const std::string& connectionId, std::string& url) const;

    // The installed version; empty when unknown.
    yu::Symbol GetVersion() const;

  private:
    bool AdmitViewer();
    std::string AcceptedSwitchValue(const char* what, const yu::Symbol& value) const;

    std::string m_tempDir;
    std::string m_binPath;
    std::string m_exeExtension;
    yp::Process m_process;
};
