#pragma once

// Servants of this process that the tests hand to the viewer, made as the library makes its
// own: the callback interface and a managed object whose messages go to the generated dispatch.

#include <cstdint>
#include <vector>

#include "lmkapp/async_event_if.h"
#include "lmkapp/property_group_info.h"
#include "lmkapp/property_group_info_visitor.h"
#include "lmkapp/view_state_source.h"
#include "lmkapp/view_state_visitor.h"
#include "remoting/servant.h"

namespace interfaces_test {

// A visitor that keeps a counted reference to every visited object, in visiting order, and
// answers true each time, as the library's visitor servants do.
template <class Visitor, class Visited, class Dispatch>
class CollectingVisitor final : public remoting::Servant<Visitor> {
  public:
    bool Visit(const yu::SmartPtr<Visited>& visited) override {
        visits.push_back(visited);
        return true;
    }
    void HandleMessage(const yom::MessagePtr& message) override {
        Dispatch::HandleMessage(*this, message);
    }

    std::vector<yu::SmartPtr<Visited>> visits;
};

using PropertyGroupCollector =
    CollectingVisitor<lmkapp::PropertyGroupInfoVisitor, lmkapp::PropertyGroupInfo,
                      lmkapp::PropertyGroupInfoVisitorLocalImpl>;
using ViewStateCollector = CollectingVisitor<lmkapp::ViewStateVisitor, lmkapp::ViewStateSource,
                                             lmkapp::ViewStateVisitorLocalImpl>;

// A completion servant that records the statuses it is completed with.
class CompletionRecorder final : public remoting::Servant<lmkapp::AsyncEventIf> {
  public:
    void OnProgress(std::int32_t) override {}
    void OnComplete(std::int32_t status) override { statuses.push_back(status); }
    void HandleMessage(const yom::MessagePtr& message) override {
        lmkapp::AsyncEventIfLocalImpl::HandleMessage(*this, message);
    }

    std::vector<std::int32_t> statuses;
};

}  // namespace interfaces_test
