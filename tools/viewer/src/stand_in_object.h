#pragma once

#include <string>

#include "remoting/descriptor.h"
#include "yom/managed_object.h"

namespace viewer {

class StandInObject;

// Receives every call that arrives at an object of the stand-in.
class CallHandler {
  public:
    virtual void HandleCall(StandInObject& object, const yom::MessagePtr& message) = 0;

  protected:
    ~CallHandler() = default;
};

// An object of the stand-in: a managed object of one described interface, which it names on
// the wire as its most derived interface and whose calls it passes to the handler.
class StandInObject final : public yom::ManagedObject {
  public:
    StandInObject(std::string name, const remoting::InterfaceDescriptor& interface,
                  CallHandler& handler);

    const std::string& Name() const noexcept { return m_name; }
    const remoting::InterfaceDescriptor& Interface() const noexcept { return m_interface; }

    // The interfaces as a list: position 0 the object's own, then its bases in order.
    std::int16_t BaseClassOffsetByName(const yu::Symbol& name) const override;
    int GetBaseClassCount() const override;
    int GetBaseClassParent(int index) const override;
    yu::Symbol GetBaseClass(int index) const override;

    void HandleMessage(const yom::MessagePtr& message) override;

  private:
    const std::string m_name;
    const remoting::InterfaceDescriptor& m_interface;
    CallHandler& m_handler;
};

}  // namespace viewer
