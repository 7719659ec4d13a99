#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include "handle_value.h"
#include "yu/symbol.h"

namespace yom::detail {

// The main exchange's directory of distinguished objects. A name belongs to the exchange that
// published it first (the exchange of its handle) until that exchange leaves; another exchange
// cannot take it over. A peer's publication of a name that another exchange holds waits behind
// it, in order: a lookup gives the holder alone, LookupAll every publication, and when the
// holder leaves the first that waits holds the name. An exchange holds a bounded number of
// publications of bounded length, so that a peer cannot make the host hold memory without limit.
class DirectoryTable {
  public:
    static constexpr std::size_t kMaxNamesPerExchange = 256;
    static constexpr std::size_t kMaxTextPerName = 1024;

    // Publishes handle under (className, objectName); a second publication by the same exchange
    // replaces its first. False when the limits forbid it, or when another exchange holds the
    // name and mayWait is false.
    bool Publish(const yu::Symbol& className, const yu::Symbol& objectName,
                 const HandleValue& handle, bool mayWait);
    bool Lookup(const yu::Symbol& className, const yu::Symbol& objectName, HandleValue& out);
    // The holder first, then the publications that wait, in order.
    void LookupAll(const yu::Symbol& className, const yu::Symbol& objectName,
                   std::vector<HandleValue>& out);
    // Drops the publications of an exchange that left.
    void Withdraw(std::uint32_t exchange);
    void Clear();

  private:
    using Key = std::pair<std::string, std::string>;

    std::mutex m_lock;
    std::map<Key, std::vector<HandleValue>> m_names;
    std::map<std::uint32_t, std::size_t> m_counts;
};

}  // namespace yom::detail
