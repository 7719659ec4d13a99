#pragma once

// A recording host: callbacks that write one line per call ("LoadComplete 7", with the cookie as
// a number), read from the test's thread while the host thread makes them.

#include <chrono>
#include <cstddef>
#include <string>
#include <vector>

namespace host_test {

class HostCallbacks {
  public:
    // Registers the recording callbacks (once per process; they stay registered).
    static void Install();
    static void Clear();
    static std::vector<std::string> Lines();
    static int Count(const std::string& line);
    // Waits until the line has been recorded count times.
    static bool WaitFor(const std::string& line, std::chrono::milliseconds timeout, int count = 1);
    // Waits until at least count lines have been recorded since the last Clear.
    static bool WaitForCount(std::size_t count, std::chrono::milliseconds timeout);
};

// The cookie of a test's control as the lines write it.
std::string CookieText(void* cookie);

}  // namespace host_test
