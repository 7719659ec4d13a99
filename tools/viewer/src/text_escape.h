#pragma once

#include <string>

namespace viewer {

// Texts and characters as the scenario and the call log write them: between double (text) or
// single (character) quotes, with \\, \", \', \n, \r, \t and \xHH for other control bytes.
// Bytes from 0x80 up pass unchanged, so UTF-8 text stays readable.
std::string QuoteText(const std::string& text);
std::string QuoteChar(char character);

}  // namespace viewer
