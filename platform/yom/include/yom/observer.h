#pragma once

#include <cstdint>

#include "yom/api.h"
#include "yom/managed_object.h"

namespace yom {

// A managed object that receives notification messages from a remote object. Once managed, its
// two identity values name it to the remote side (which reaches it through
// ManagedObject::GetObjectByIdentity); every message that arrives goes to HandleNotification.
class YOM_API Observer : public ManagedObject {
  public:
    Observer() noexcept;
    ~Observer() override;

    void HandleMessage(const MessagePtr& message) override;
    virtual void HandleNotification(const MessagePtr& message) = 0;

    // The exchange id and the object id; both 0 while not managed.
    void GetIdentity(std::int32_t& first, std::int32_t& second) const noexcept;
};

}  // namespace yom
