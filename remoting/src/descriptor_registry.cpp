/*
 * Looks up generated descriptors by binary search: interfaces and records by name, methods of an
 * interface by tag. The tables have to be sorted already, names in byte order and tags ascending,
 * since nothing here sorts or checks them.
 */
#include <algorithm>

#include "remoting/descriptor.h"

namespace remoting {

namespace {

template <class Descriptor>
const Descriptor* FindByName(const Descriptor* const* list, std::size_t count,
                             std::string_view name) {
    const Descriptor* const* end = list + count;
    const Descriptor* const* found =
        std::lower_bound(list, end, name, [](const Descriptor* entry, std::string_view key) {
            return std::string_view(entry->name) < key;
        });
    // lower_bound stops at the first name not below the key, so equality is still tested: "b"
    // sought in "a", "c" stops at "c" and gives null.
    return found != end && (*found)->name == name ? *found : nullptr;
}

}  // namespace

const MethodDescriptor* InterfaceDescriptor::FindMethod(int tag) const {
    const MethodDescriptor* end = methods + methodCount;
    const MethodDescriptor* found =
        std::lower_bound(methods, end, tag,
                         [](const MethodDescriptor& method, int key) { return method.tag < key; });
    return found != end && found->tag == tag ? found : nullptr;
}

const InterfaceDescriptor* DescriptorRegistry::FindInterface(std::string_view name) const {
    return FindByName(m_interfaces, m_interfaceCount, name);
}

const RecordDescriptor* DescriptorRegistry::FindRecord(std::string_view name) const {
    return FindByName(m_records, m_recordCount, name);
}

}  // namespace remoting
