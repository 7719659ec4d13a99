#include "directory_table.h"

namespace yom::detail {

bool DirectoryTable::Publish(const yu::Symbol& className, const yu::Symbol& objectName,
                             const HandleValue& handle) {
    if (className.length() + objectName.length() + handle.interfaceName.length() >
        kMaxTextPerName) {
        return false;
    }
    std::lock_guard<std::mutex> lock(m_lock);
    Key key{className.str(), objectName.str()};
    auto found = m_names.find(key);
    if (found != m_names.end()) {
        if (found->second.exchange != handle.exchange) {
            return false;
        }
        found->second = handle;
        return true;
    }
    std::size_t& count = m_counts[handle.exchange];
    if (count >= kMaxNamesPerExchange) {
        return false;
    }
    m_names.emplace(std::move(key), handle);
    ++count;
    return true;
}

bool DirectoryTable::Lookup(const yu::Symbol& className, const yu::Symbol& objectName,
                            HandleValue& out) {
    std::lock_guard<std::mutex> lock(m_lock);
    auto found = m_names.find({className.str(), objectName.str()});
    if (found == m_names.end()) {
        return false;
    }
    out = found->second;
    return true;
}

void DirectoryTable::Withdraw(std::uint32_t exchange) {
    std::lock_guard<std::mutex> lock(m_lock);
    for (auto it = m_names.begin(); it != m_names.end();) {
        it = it->second.exchange == exchange ? m_names.erase(it) : std::next(it);
    }
    m_counts.erase(exchange);
}

void DirectoryTable::Clear() {
    std::lock_guard<std::mutex> lock(m_lock);
    m_names.clear();
    m_counts.clear();
}

}  // namespace yom::detail
