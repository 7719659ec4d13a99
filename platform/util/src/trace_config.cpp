/*
 * Turns a trace configuration text into rules and back, and works out the mask for one tracer.
 * Items are separated by ";" and are either "output=" with a target or a rule
 * "module/component:types", where the component and the types may be left out. Parsing goes from
 * items to rules to single type words, and an error at any level makes the whole text malformed.
 * MaskFor then combines the rules that match a tracer's names.
 */
#include "trace_config.h"

#include <cstdlib>

#include "yp/tracer.h"
#include "yu/string_split.h"

namespace yp::detail {
namespace {

constexpr std::uint32_t kAllBits = 0xFFFFFFFFu;
const char* const kWildcard = "*";
const char* const kOutputKey = "output=";

std::string Trim(const std::string& text) {
    const char* blanks = " \t\r\n";
    const std::size_t first = text.find_first_not_of(blanks);
    if (first == std::string::npos) {
        return std::string();
    }
    const std::size_t last = text.find_last_not_of(blanks);
    return text.substr(first, last - first + 1);
}

std::optional<std::uint32_t> ParseTypeBit(const std::string& word) {
    if (word == "all") {
        return kAllBits;
    }
    if (word == "plain") {
        return LMTracer::kPlainBit;
    }
    // Two digits at most keep atoi far from overflow, and the digit check rules out signs; a word
    // such as "007" is refused for its length.
    if (word.empty() || word.size() > 2 ||
        word.find_first_not_of("0123456789") != std::string::npos) {
        return std::nullopt;
    }
    const int value = std::atoi(word.c_str());
    // A number above the highest type has no bit of its own, so it is an error rather than
    // ignored.
    if (value > kMaxTraceType) {
        return std::nullopt;
    }
    return LMTracer::TypeBit(static_cast<TraceType>(value));
}

std::optional<std::uint32_t> ParseTypes(const std::string& list) {
    std::vector<std::string> words;
    yu::StringSplit(list, words, ",");
    std::uint32_t mask = 0;
    for (const std::string& word : words) {
        // Blanks around a word are dropped, but an empty word is an error, so "0,,plain" and a
        // rule ending in ":" are both malformed.
        const std::optional<std::uint32_t> bit = ParseTypeBit(Trim(word));
        if (!bit) {
            return std::nullopt;
        }
        mask |= *bit;
    }
    return mask;
}

std::optional<TraceRule> ParseRule(const std::string& item) {
    const std::size_t colon = item.find(':');
    // Without a colon, find gives npos and substr takes the whole item, which then enables all
    // types.
    const std::string selector = Trim(item.substr(0, colon));
    std::uint32_t mask = kAllBits;
    if (colon != std::string::npos) {
        const std::optional<std::uint32_t> types = ParseTypes(item.substr(colon + 1));
        if (!types) {
            return std::nullopt;
        }
        mask = *types;
    }
    const std::size_t slash = selector.find('/');
    // A selector without a slash covers every component: "net" becomes module "net" with component
    // "*". "net/" is refused below because its component is empty.
    TraceRule rule{Trim(selector.substr(0, slash)), kWildcard, mask};
    if (slash != std::string::npos) {
        rule.component = Trim(selector.substr(slash + 1));
    }
    if (rule.module.empty() || rule.component.empty()) {
        return std::nullopt;
    }
    return rule;
}

bool Matches(const std::string& pattern, const std::string& name) {
    return pattern == kWildcard || pattern == name;
}

std::string FormatMask(std::uint32_t mask) {
    // The full mask needs its own word: a list of the known types would leave out the bits that no
    // type uses, and parsing it would not give the same mask.
    if (mask == kAllBits) {
        return "all";
    }
    std::string types;
    // Puts a comma before each word except the first.
    const auto add = [&types](const std::string& word) {
        types += (types.empty() ? "" : ",") + word;
    };
    if (mask & LMTracer::kPlainBit) {
        add("plain");
    }
    for (int type = 0; type <= kMaxTraceType; ++type) {
        if (mask & LMTracer::TypeBit(static_cast<TraceType>(type))) {
            add(std::to_string(type));
        }
    }
    return types;
}

}  // namespace

std::optional<TraceConfig> ParseTraceConfig(const std::string& text) {
    std::vector<std::string> items;
    yu::StringSplit(text, items, ";");
    TraceConfig config;
    for (const std::string& rawItem : items) {
        const std::string item = Trim(rawItem);
        // Empty items are skipped, so a trailing ";" does no harm and an empty text is a valid
        // configuration without rules.
        if (item.empty()) {
            continue;
        }
        // This test comes before ParseRule, which would otherwise take the item for a module name.
        // The target may contain ":" or "/", but not ";", which has already split the text.
        if (item.compare(0, std::char_traits<char>::length(kOutputKey), kOutputKey) == 0) {
            const std::string output =
                Trim(item.substr(std::char_traits<char>::length(kOutputKey)));
            if (output.empty()) {
                return std::nullopt;
            }
            // If several outputs are given, the last one wins.
            config.output = output;
            continue;
        }
        std::optional<TraceRule> rule = ParseRule(item);
        if (!rule) {
            return std::nullopt;
        }
        config.rules.push_back(std::move(*rule));
    }
    return config;
}

std::string FormatTraceRules(const std::vector<TraceRule>& rules) {
    std::string text;
    for (const TraceRule& rule : rules) {
        text += (text.empty() ? "" : ";") + rule.module + "/" + rule.component + ":" +
                FormatMask(rule.mask);
    }
    return text;
}

std::uint32_t MaskFor(const std::vector<TraceRule>& rules, const std::string& module,
                      const std::string& component) {
    // Matching rules add up, and their order does not matter. With "*:plain;net/tcp:0", the tracer
    // net/tcp gets the plain bit and that of type 0, while net/udp gets the plain bit alone. A
    // tracer that no rule matches gets 0.
    std::uint32_t mask = 0;
    for (const TraceRule& rule : rules) {
        if (Matches(rule.module, module) && Matches(rule.component, component)) {
            mask |= rule.mask;
        }
    }
    return mask;
}

}  // namespace yp::detail
