#pragma once

#include <memory>

class LmPluginActions;

namespace session {

// The receiver of an object's reports, shared with the plug-in manager that made the object: when
// the manager shuts down or goes away it cuts the link once for all its events, servants,
// observers and adapters, so that a report that comes later reaches nobody. An object may also
// let go of its link on its own (Reset).
class ReportOwner {
  public:
    ReportOwner() = default;
    explicit ReportOwner(std::shared_ptr<LmPluginActions*> link) : m_link(std::move(link)) {}

    // The receiver, or null when the link is cut or was never given.
    LmPluginActions* Get() const { return m_link ? *m_link : nullptr; }
    // Whether the manager has cut the link: no receiver will come any more.
    bool IsCut() const { return m_link && *m_link == nullptr; }
    void Reset() { m_link.reset(); }

  private:
    std::shared_ptr<LmPluginActions*> m_link;
};

}  // namespace session
