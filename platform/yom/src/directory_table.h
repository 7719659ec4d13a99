#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <mutex>
#include <string>
#include <utility>

#include "handle_value.h"
#include "yu/symbol.h"

namespace yom::detail {

// The main exchange's directory of distinguished objects. A name belongs to the exchange that
// published it (the exchange of its handle) until that exchange leaves; another exchange cannot
// take it over. An exchange holds a bounded number of names of bounded length, so that a peer
// cannot make the host hold memory without limit.
class DirectoryTable {
  public:
    static constexpr std::size_t kMaxNamesPerExchange = 256;
    static constexpr std::size_t kMaxTextPerName = 1024;

    // Publishes handle under (className, objectName); a second publication by the same exchange
    // replaces the first. False when another exchange holds the name or the limits forbid it.
    bool Publish(const yu::Symbol& className, const yu::Symbol& objectName,
                 const HandleValue& handle);
    bool Lookup(const yu::Symbol& className, const yu::Symbol& objectName, HandleValue& out);
    // Drops the names of an exchange that left.
    void Withdraw(std::uint32_t exchange);
    void Clear();

  private:
    using Key = std::pair<std::string, std::string>;

    std::mutex m_lock;
    std::map<Key, HandleValue> m_names;
    std::map<std::uint32_t, std::size_t> m_counts;
};

}  // namespace yom::detail
