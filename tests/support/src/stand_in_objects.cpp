/*
 * Builds scenario text: for an object a of interface I, "object a I" and, if published at start,
 * an indented line publish a "a".
 */
#include "support/stand_in_objects.h"

namespace support {

std::string ObjectBlock(const std::vector<StandInObject>& objects) {
    std::string declarations;
    std::string publications;
    for (const StandInObject& object : objects) {
        declarations += "object " + object.name + " " + object.interfaceName + "\n";
        if (object.publish == Publish::AtStart) {
            publications += "    publish " + object.name + " \"" + object.name + "\"\n";
        }
    }
    // Without publications the "at start" block is left out.
    return publications.empty() ? declarations
                                : declarations + "at start\n" + publications + "end\n";
}

}  // namespace support
