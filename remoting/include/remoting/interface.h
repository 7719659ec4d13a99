#pragma once

// What every generated interface header needs: texts, counted handles, the handle functions'
// declarations and the interface views of an interface that extends others.

#include <cstdint>
#include <vector>

#include "yu/ref_counted.h"
#include "yu/smart_ptr.h"
#include "yu/symbol.h"

namespace yom {
class Helper;
class MessageReader;
class MessageWriter;
}  // namespace yom

namespace remoting {

// The handle functions of one interface. They are defined once, in the interface's own source
// file, and shared by every proxy and dispatch that sends or receives such handles.
template <class Interface>
struct HandleCodec {
    // Writes the handle (null: a null object with offset 0) with the offset of the interface
    // view that the handle refers to.
    static void PushInterfaceHandle(yom::Helper& helper, const yu::SmartPtr<Interface>& handle,
                                    yom::MessageWriter& writer);
    // Reads one handle: false when the reader holds none. An object of another class arrives as
    // null and still counts as read.
    static bool ReadInterfaceHandle(yom::Helper& helper, yu::SmartPtr<Interface>& handle,
                                    yom::MessageReader& reader);
};

// The own view of an interface that extends base interfaces: GetBaseClassOffset answers 0.
class OwnView : public virtual yu::RefCounted {
  public:
    virtual std::int16_t GetBaseClassOffset(int) { return 0; }
};

// The view of the k-th base interface (k from 1, in declaration order) of an interface that
// extends it: the base's GetBaseClassOffset answers k there.
template <class Base, std::int16_t K>
class BaseView : public virtual Base {
  public:
    std::int16_t GetBaseClassOffset(int) override { return K; }
};

}  // namespace remoting
