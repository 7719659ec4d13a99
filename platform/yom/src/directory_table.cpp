/*
 * Keeps, for each pair of class and object name, a list of handles whose front is the present
 * holder. Publish appends to a list or replaces an entry, Withdraw takes out the entries of one
 * exchange, and m_counts follows how many entries each exchange has, so that the limit is checked
 * without a walk through the names. The methods take m_lock themselves.
 */
#include "directory_table.h"

#include <algorithm>

namespace yom::detail {

bool DirectoryTable::Publish(const yu::Symbol& className, const yu::Symbol& objectName,
                             const HandleValue& handle, bool mayWait) {
    // The three texts share one limit: 400 + 600 + 24 = 1024 passes and one character more is
    // refused, even when the exchange already holds the name.
    if (className.length() + objectName.length() + handle.interfaceName.length() >
        kMaxTextPerName) {
        return false;
    }
    std::lock_guard<std::mutex> lock(m_lock);
    Key key{className.str(), objectName.str()};
    auto found = m_names.find(key);
    if (found != m_names.end()) {
        auto& publications = found->second;
        const auto own = std::find_if(
            publications.begin(), publications.end(),
            [&](const HandleValue& published) { return published.exchange == handle.exchange; });
        // Replacing keeps the entry's place in the list and leaves the count alone, so an exchange
        // at its limit can still renew its names.
        if (own != publications.end()) {
            *own = handle;
            return true;
        }
        if (!mayWait) {
            return false;
        }
    }
    // Checked before m_names is touched, so that a refusal leaves no empty list behind. The 257th
    // publication of an exchange is the first to be refused.
    std::size_t& count = m_counts[handle.exchange];
    if (count >= kMaxNamesPerExchange) {
        return false;
    }
    m_names[std::move(key)].push_back(handle);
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
    // front() needs a list with an entry; Withdraw keeps that true by erasing a name together with
    // its last publication.
    out = found->second.front();
    return true;
}

void DirectoryTable::LookupAll(const yu::Symbol& className, const yu::Symbol& objectName,
                               std::vector<HandleValue>& out) {
    out.clear();
    std::lock_guard<std::mutex> lock(m_lock);
    auto found = m_names.find({className.str(), objectName.str()});
    if (found != m_names.end()) {
        out = found->second;
    }
}

void DirectoryTable::Withdraw(std::uint32_t exchange) {
    std::lock_guard<std::mutex> lock(m_lock);
    for (auto it = m_names.begin(); it != m_names.end();) {
        auto& publications = it->second;
        // remove_if keeps the order of the rest: with publications by exchanges 1, 2 and 3,
        // withdrawing 1 leaves 2 as the holder and 3 behind it.
        publications.erase(std::remove_if(publications.begin(), publications.end(),
                                          [exchange](const HandleValue& published) {
                                              return published.exchange == exchange;
                                          }),
                           publications.end());
        it = publications.empty() ? m_names.erase(it) : std::next(it);
    }
    m_counts.erase(exchange);
}

void DirectoryTable::Clear() {
    std::lock_guard<std::mutex> lock(m_lock);
    m_names.clear();
    m_counts.clear();
}

}  // namespace yom::detail
