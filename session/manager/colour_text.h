#pragma once

#include "yg/color.h"
#include "yu/symbol.h"

namespace lmplugin {

// The colour of a host's colour text, read as one unsigned hexadecimal number the way the "%x"
// conversion reads it: leading blanks skipped, an optional sign and 0x prefix, digits up to the
// first other character. An empty or unreadable text gives 0; only the low 32 bits of a longer
// number count.
yg::Color ColourFromText(const yu::Symbol& text);

}  // namespace lmplugin
