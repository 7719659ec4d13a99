#pragma once

#include <cstddef>
#include <cstdint>

#include "yom/api.h"
#include "yom/message.h"
#include "yu/symbol.h"

namespace yom {

class Helper;

// Reads a message's values in written order. Each Get...Value returns false, and consumes
// nothing, when the next value is missing or of another type.
class YOM_API MessageReader {
  public:
    explicit MessageReader(const MessagePtr& message) noexcept;
    ~MessageReader();
    MessageReader(const MessageReader&) = delete;
    MessageReader& operator=(const MessageReader&) = delete;

    bool GetStringValue(yu::Symbol& value);
    bool GetInt32Value(std::int32_t& value);
    bool GetUInt32Value(std::uint32_t& value);
    bool GetInt16Value(std::int16_t& value);
    bool GetCharValue(char& value);
    bool GetBooleanValue(bool& value);
    bool GetDoubleValue(double& value);
    bool GetFloatValue(float& value);
    bool GetInt64Value(std::int64_t& value);
    bool GetUInt64Value(std::uint64_t& value);

    // True when every value has been read.
    bool AtEnd() const noexcept;

  private:
    friend class Helper;

    MessagePtr m_message;
    std::size_t m_position;
};

}  // namespace yom
