#include "file_url_cases.h"

namespace ywin32_test {

std::vector<FileUrlCase> FileUrlCases() {
    return {
        {"file:///opt/Program%20Files/a%23b%41.txt", "/opt/Program Files/a#bA.txt"},
        {"file://localhost/srv/models/part.lmt", "/srv/models/part.lmt"},
        {"file:///tmp/keep%zzescape", "/tmp/keep%zzescape"},
        {"http://host/srv/models/part.lmt", ""},
        {"/srv/models/part.lmt", ""},
        // Another host's file has no local path; an escaped NUL would cut the path short.
        {"file://server/share/part.lmt", ""},
        {"file:///tmp/cut%00here", ""},
    };
}

}  // namespace ywin32_test
