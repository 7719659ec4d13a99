#pragma once

#include <cstdint>

#include "yom/managed_object.h"
#include "yu/symbol.h"

namespace remoting {

// A local servant of one callback interface without bases: the interface and a managed object
// that answers the base-class questions for it. A servant hands its messages to the interface's
// generated dispatch in its own HandleMessage.
template <class Interface>
class Servant : public Interface, public yom::ManagedObject {
  public:
    std::int16_t BaseClassOffsetByName(const yu::Symbol& name) const override {
        return name == Interface::InterfaceName() ? 0 : -1;
    }
    int GetBaseClassCount() const override { return 1; }
    int GetBaseClassParent(int) const override { return -1; }
    yu::Symbol GetBaseClass(int index) const override {
        return index == 0 ? Interface::InterfaceName() : yu::Symbol::EMPTY;
    }
};

}  // namespace remoting
