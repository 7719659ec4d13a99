#pragma once

#include <string>

#include "yu/api.h"

namespace yu {

// Appends to out the characters of text from start (count of them, -1: to the end) with every
// byte other than the unreserved URI characters (letters, digits, "-", ".", "_", "~") written
// as "%" and two upper-case hexadecimal digits: "a b/c" gives "a%20b%2Fc". Returns out.
YUTIL_API std::string& URI_Escape(std::string& out, const std::string& text, int start = 0,
                                  int count = -1);

}  // namespace yu
