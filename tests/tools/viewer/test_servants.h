#pragma once

#include <map>
#include <string>
#include <vector>

#include "lmkapp/async_event_if.h"
#include "lmkapp/property_group_info.h"
#include "lmkapp/property_group_info_visitor.h"
#include "remoting/servant.h"
#include "stand_in_object.h"
#include "support/host_exchange.h"

namespace viewer {

// A completion servant, as the library passes to asynchronous operations.
class CompletionServant final : public remoting::Servant<lmkapp::AsyncEventIf> {
  public:
    void OnProgress(std::int32_t value) override { progress.push_back(value); }
    void OnComplete(std::int32_t status) override { completions.push_back(status); }
    void HandleMessage(const yom::MessagePtr& message) override {
        lmkapp::AsyncEventIfLocalImpl::HandleMessage(*this, message);
    }

    std::vector<std::int32_t> progress;
    std::vector<std::int32_t> completions;
};

// A visitor that counts the objects it is shown and answers true for each.
class GroupVisitor final : public remoting::Servant<lmkapp::PropertyGroupInfoVisitor> {
  public:
    bool Visit(const yu::SmartPtr<lmkapp::PropertyGroupInfo>& group) override {
        ++visits;
        nullVisits += group ? 0 : 1;
        return true;
    }
    void HandleMessage(const yom::MessagePtr& message) override {
        lmkapp::PropertyGroupInfoVisitorLocalImpl::HandleMessage(*this, message);
    }

    int visits = 0;
    int nullVisits = 0;
};

// Servants of any interface that record each call they receive as "Selector value...", in the
// call log's notation; two-way calls get an empty reply.
class ServantRecorder final : public CallHandler {
  public:
    explicit ServantRecorder(support::HostExchange& host) : m_host(host) {}

    // A new servant of the interface, managed by the host's root; name names it here.
    yu::SmartPtr<StandInObject> Servant(const std::string& name, const std::string& interfaceName);
    const std::vector<std::string>& Calls(const std::string& name) { return m_calls[name]; }
    // Serves the host's queue until the servant has received count calls; false after timeoutMs.
    bool WaitForCalls(const std::string& name, std::size_t count, int timeoutMs);

    void HandleCall(StandInObject& object, const yom::MessagePtr& message) override;

  private:
    support::HostExchange& m_host;
    std::map<std::string, std::vector<std::string>> m_calls;
};

// Serves the host's queue until done() is true; false after timeoutMs.
template <class Done>
bool ServeUntil(support::HostExchange& host, Done done, int timeoutMs) {
    for (int waited = 0; !done(); waited += 10) {
        if (waited >= timeoutMs) {
            return false;
        }
        host.Serve(10);
    }
    return true;
}

}  // namespace viewer
