#pragma once

#include <memory>

#include "session/plugin_actions.h"
#include "session/servants/report_owner.h"

namespace servants_test {

// The link through which the objects under test reach a report receiver, as the plug-in
// manager shares it with them: Cut is the manager's end.
class ReportLink {
  public:
    explicit ReportLink(LmPluginActions& receiver)
        : m_link(std::make_shared<LmPluginActions*>(&receiver)) {}

    session::ReportOwner Owner() const { return session::ReportOwner(m_link); }
    void Cut() { *m_link = nullptr; }

  private:
    std::shared_ptr<LmPluginActions*> m_link;
};

}  // namespace servants_test
