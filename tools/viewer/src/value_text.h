#pragma once

#include <string>
#include <vector>

#include "value.h"

namespace viewer {

// A value as the call log writes it: a text in double quotes, a character in single quotes,
// numbers in decimal (reals in the shortest form that reads back the same), true or false, a
// handle as null, @name (an object of the stand-in) or <interface> (an object of the peer), a
// sequence as [a b], a geometry value or a record as (a b).
std::string FormatValue(const Value& value);

// The values, each after one blank.
std::string FormatValues(const std::vector<Value>& values);

}  // namespace viewer
