#pragma once

namespace viewer {

// The scenario that takes a control from launch to "load complete": used when no scenario is
// given, and read in place of "include default".
const char* DefaultScenarioText();

}  // namespace viewer
