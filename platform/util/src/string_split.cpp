/*
 * Cuts a text at each separator character and keeps empty pieces: "a,,b" at "," gives "a", "" and
 * "b", and an empty text gives one empty piece.
 */
#include "yu/string_split.h"

namespace yu {

void StringSplit(const std::string& text, std::vector<std::string>& pieces,
                 const std::string& separators) {
    // The old pieces are destroyed here, so text must not be one of them.
    pieces.clear();
    std::size_t start = 0;
    for (;;) {
        const std::size_t end = text.find_first_of(separators, start);
        if (end == std::string::npos) {
            pieces.push_back(text.substr(start));
            return;
        }
        pieces.push_back(text.substr(start, end - start));
        start = end + 1;
    }
}

}  // namespace yu
