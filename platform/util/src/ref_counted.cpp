/*
 * Deletes a counted object whose count has reached zero, if its hook agrees.
 */
#include "yu/ref_counted.h"

namespace yu {

RefCounted::~RefCounted() = default;

bool RefCounted::ZeroReferenceCountHook() {
    return true;
}

void ReleaseAtZero(RefCounted* object, const void* tag) {
    // The extra reference keeps the count above zero while the hook runs, so references that the
    // hook takes and drops do not start a second release.
    object->AddReference(tag);
    if (object->ZeroReferenceCountHook() && object->RemoveReference(tag) == 0) {
        delete object;
    }
}

}  // namespace yu
