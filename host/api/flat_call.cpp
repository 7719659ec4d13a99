#include "host/api/flat_call.h"

#include <cstdlib>
#include <cstring>

#include "host/module/session.h"

namespace capi {

yu::SmartPtr<lmlib::QuarnManager> LiveControl(ctrlHandle handle) {
    return host::Session::Instance().FindLiveControl(handle);
}

// The copy comes from the same runtime's allocator whose free ctrlFreeString calls.
char* CopyText(const yu::Symbol& text) {
    // "abc" takes 4 bytes, the last for the terminator that memcpy copies too; an empty text still
    // gets 1 byte, so null means only that malloc failed.
    const std::size_t length = std::strlen(text.safe_c_str());
    auto* copy = static_cast<char*>(std::malloc(length + 1));
    if (copy != nullptr) {
        std::memcpy(copy, text.safe_c_str(), length + 1);
    }
    return copy;
}

yu::Symbol Convert(Text text) {
    return yu::Symbol(text.text);
}

yu::Symbol Convert(RequiredText text) {
    return yu::Symbol(text.text);
}

std::vector<yu::Symbol> Convert(Texts texts) {
    std::vector<yu::Symbol> list;
    if (texts.items == nullptr || texts.count <= 0) {
        return list;
    }
    // The check above keeps negative counts from this cast, which would turn -1 into the largest
    // size_t and make reserve throw.
    list.reserve(static_cast<std::size_t>(texts.count));
    for (int index = 0; index < texts.count; ++index) {
        list.push_back(Convert(ElementAt(texts.items, index)));
    }
    return list;
}

}  // namespace capi

void QUARNIF_CALL ctrlFreeString(char* text) {
    // Null is allowed, as free ignores it.
    std::free(text);
}
