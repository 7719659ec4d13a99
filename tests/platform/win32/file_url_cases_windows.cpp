/*
 * Supplies the conversion cases for Windows paths, with drive letters and backslashes; a malformed
 * escape such as %zz is kept as written.
 */
#include "file_url_cases.h"

namespace ywin32_test {

std::vector<FileUrlCase> FileUrlCases() {
    return {
        {"file:///C:/Program%20Files/a%23b%41.txt", "C:\\Program Files\\a#bA.txt"},
        {"file://localhost/C:/models/part.lmt", "C:\\models\\part.lmt"},
        {"file:///C:/keep%zzescape", "C:\\keep%zzescape"},
        {"http://host/C:/models/part.lmt", ""},
        {"C:/models/part.lmt", ""},
    };
}

}  // namespace ywin32_test
