#pragma once

#include "yom/api.h"
#include "yu/symbol.h"

namespace yom {

class ManagedObject;

// The directory of distinguished objects and the local endpoint. The main exchange keeps the
// directory; a peer publishes into it.
class YOM_API Directory {
  public:
    static Directory& Instance();

    // The main exchange's port text (what a peer passes to Exchange::ConnectToMain); empty when
    // no exchange is active.
    yu::Symbol GetPort() const;

    // Publishes a managed object under (className, objectName), replacing an earlier entry.
    // Throws yom::Error when the object is not managed or the exchange is not active.
    void RegisterDistinguishedObject(const yu::Symbol& className, const yu::Symbol& objectName,
                                     ManagedObject* object);

  private:
    Directory() = default;
};

}  // namespace yom
