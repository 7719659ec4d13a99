#pragma once

#include <utility>

#include "remoting/servant.h"
#include "session/servants/report_owner.h"
#include "yom/message.h"

namespace session {

// A servant of a callback interface that hands every call to an events object. The events object
// is connected once, may be disconnected (null) and connected again, but never replaced by
// another directly; while none is connected the calls stop here.
template <class Interface, class Dispatch, class Events>
class EventServant : public remoting::Servant<Interface> {
  public:
    bool SetEvents(Events* events) {
        if (m_events != nullptr && events != nullptr) {
            return false;
        }
        m_events = events;
        return true;
    }

    void HandleMessage(const yom::MessagePtr& message) override {
        Dispatch::HandleMessage(*this, message);
    }

  protected:
    Events* GetEvents() const { return m_events; }

  private:
    Events* m_events = nullptr;
};

// The control's side of an adapter: the report receiver, until Detach forgets it.
class ReportAdapter {
  public:
    explicit ReportAdapter(ReportOwner owner) : m_owner(std::move(owner)) {}
    void Detach() { m_owner.Reset(); }

  protected:
    LmPluginActions* Owner() const { return m_owner.Get(); }

  private:
    ReportOwner m_owner;
};

}  // namespace session
