#pragma once

#include <string>

#include "scenario.h"
#include "scenario_error.h"

namespace viewer {

// Reads a scenario text (format: tools/viewer/README.md). origin names the text in messages.
// "include default" reads the built-in default scenario in its place.
Scenario ParseScenario(const std::string& text, const std::string& origin);

}  // namespace viewer
