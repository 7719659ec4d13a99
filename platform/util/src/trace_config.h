#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace yp::detail {

// One filter of a trace configuration: the types (mask bits of LMTracer) that a module's
// component writes. "*" as module or component matches every name.
struct TraceRule {
    std::string module;
    std::string component;
    std::uint32_t mask;
};

struct TraceConfig {
    std::vector<TraceRule> rules;
    std::optional<std::string> output;
};

// The configuration a text describes, or nothing when it is malformed.
std::optional<TraceConfig> ParseTraceConfig(const std::string& text);
// The rules as a configuration text that parses back to them.
std::string FormatTraceRules(const std::vector<TraceRule>& rules);
// The mask bits that the rules enable for one tracer.
std::uint32_t MaskFor(const std::vector<TraceRule>& rules, const std::string& module,
                      const std::string& component);

}  // namespace yp::detail
