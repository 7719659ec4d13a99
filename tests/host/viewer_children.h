#pragma once

// The stand-in viewers that are children of this process, as the system lists them
// (viewer_children_posix.cpp, viewer_children_win.cpp).

#include <string>

namespace host_test {

struct ViewerChildren {
    int running = 0;
    // Ended and not reaped (Linux); always 0 on Windows, which keeps no such entry.
    int zombies = 0;
};

ViewerChildren CountViewerChildren();

// Suspends the viewer child started with that window id, as a debugger or a loaded machine
// would (SIGSTOP); false where the system has no such signal (Windows) or no such child runs.
bool SuspendViewer(const std::string& windowId);

}  // namespace host_test
