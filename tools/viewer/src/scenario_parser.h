#pragma once

#include <string>

#include "scenario.h"

namespace viewer {

// Reads a scenario text (format: tools/viewer/README.md). origin names the text in messages.
// "include default" reads the built-in default scenario in its place.
Scenario ParseScenario(const std::string& text, const std::string& origin);

// The scenario that takes a control from launch to "load complete": used when no scenario is
// given, and read in place of "include default".
const char* DefaultScenarioText();

}  // namespace viewer
