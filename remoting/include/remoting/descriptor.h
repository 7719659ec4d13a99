#pragma once

// The descriptor tables of remote interfaces, as the generator writes them for every described
// interface and record: enough to decode and answer any call generically (the stand-in viewer).

#include <cstddef>
#include <string_view>

namespace remoting {

// The kind of one travelling value; None stands for a method without a result.
enum class ValueKind {
    None,
    String,
    Int32,
    UInt32,
    Int16,
    Char,
    Boolean,
    Double,
    Float,
    Int64,
    UInt64,
    Enum,  // travels as UInt32
    Handle,
    Record,
    DPoint3D,
    DVec3,
    Color,
    Location,
    FBox,
    DPlane,
};

struct ValueDescriptor {
    ValueKind kind;
    bool sequence;
    // The interface of a handle, the enumeration or the record; null for other kinds.
    const char* typeName;
};

struct ParamDescriptor {
    bool out;
    ValueDescriptor type;
};

struct MethodDescriptor {
    int tag;
    const char* selector;
    bool twoWay;
    ValueDescriptor result;
    const ParamDescriptor* params;  // in selector order
    int paramCount;
};

struct InterfaceDescriptor {
    const char* name;
    const char* const* bases;  // in declaration order
    int baseCount;
    bool served;  // the library serves it: calls of it come from the viewer
    // Every method, the bases' included, in tag order, with this interface's tags.
    const MethodDescriptor* methods;
    int methodCount;

    // The method with the tag, or null.
    const MethodDescriptor* FindMethod(int tag) const;
};

struct FieldDescriptor {
    const char* name;
    ValueDescriptor type;
};

struct RecordDescriptor {
    const char* name;
    const FieldDescriptor* fields;  // in wire order
    int fieldCount;
};

// The interfaces and records of one set of descriptions, each list sorted by name.
class DescriptorRegistry {
  public:
    DescriptorRegistry(const InterfaceDescriptor* const* interfaces, std::size_t interfaceCount,
                       const RecordDescriptor* const* records, std::size_t recordCount)
        : m_interfaces(interfaces),
          m_interfaceCount(interfaceCount),
          m_records(records),
          m_recordCount(recordCount) {}

    // Null when no interface or record has that name.
    const InterfaceDescriptor* FindInterface(std::string_view name) const;
    const RecordDescriptor* FindRecord(std::string_view name) const;

    std::size_t InterfaceCount() const noexcept { return m_interfaceCount; }
    const InterfaceDescriptor& Interface(std::size_t index) const { return *m_interfaces[index]; }

  private:
    const InterfaceDescriptor* const* m_interfaces;
    std::size_t m_interfaceCount;
    const RecordDescriptor* const* m_records;
    std::size_t m_recordCount;
};

}  // namespace remoting
