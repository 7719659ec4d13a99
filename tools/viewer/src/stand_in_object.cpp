/*
 * Presents a viewer object under an interface chosen at run time: its class list is read from the
 * interface descriptor, and each message is passed on to the handler.
 */
#include "stand_in_object.h"

namespace viewer {

StandInObject::StandInObject(std::string name, const remoting::InterfaceDescriptor& interface,
                             CallHandler& handler)
    : m_name(std::move(name)), m_interface(interface), m_handler(handler) {}

std::int16_t StandInObject::BaseClassOffsetByName(const yu::Symbol& name) const {
    for (int i = 0; i < GetBaseClassCount(); ++i) {
        if (GetBaseClass(i) == name) {
            return static_cast<std::int16_t>(i);
        }
    }
    return -1;
}

int StandInObject::GetBaseClassCount() const {
    return 1 + m_interface.baseCount;
}

int StandInObject::GetBaseClassParent(int index) const {
    // Index 0 is the interface itself and the parent of each base: with two bases, 1 and 2 give 0,
    // while 0 and 3 give -1.
    return index >= 1 && index < GetBaseClassCount() ? 0 : -1;
}

yu::Symbol StandInObject::GetBaseClass(int index) const {
    if (index == 0) {
        return yu::Symbol(m_interface.name);
    }
    if (index >= 1 && index < GetBaseClassCount()) {
        return yu::Symbol(m_interface.bases[index - 1]);
    }
    return yu::Symbol::EMPTY;
}

void StandInObject::HandleMessage(const yom::MessagePtr& message) {
    m_handler.HandleCall(*this, message);
}

}  // namespace viewer
