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

// Texts and characters as the scenario and the call log write them: between double (text) or
// single (character) quotes, with \\, \", \', \n, \r, \t and \xHH for other control bytes.
// Bytes from 0x80 up pass unchanged, so UTF-8 text stays readable.
std::string QuoteText(const std::string& text);
std::string QuoteChar(char character);

}  // namespace viewer
