// The generated dispatch of every served interface. An input picks an interface of the
// descriptor tables, one of its methods (or any tag) and a method table, and writes the
// arguments after the method's description: mostly of the described types, sometimes values of
// other types, too few or too many, and sequence counts that the message cannot hold. The
// servants are written from the same tables (servant_emitter.cpp).
#include <fuzzer/FuzzedDataProvider.h>

#include <cstddef>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "remoting/descriptor.h"
#include "remoting/quarn_descriptors.h"
#include "served_servants.h"
#include "yom/helper.h"
#include "yom/managed_object.h"
#include "yom/message_queue.h"
#include "yom/message_reader.h"
#include "yom/message_writer.h"

namespace {

using remoting::ValueDescriptor;
using remoting::ValueKind;

// A record at this depth writes none of its fields, which ends descriptions that contain
// themselves.
constexpr int kMaxDepth = 4;
// Limits the elements really written, whatever count the message announces.
constexpr std::uint32_t kMaxElements = 4;

// Pairs a servant with the registry's own description, which is pointed to and not copied.
struct Served {
    const remoting::InterfaceDescriptor* description;
    yu::SmartPtr<yom::ManagedObject> servant;
};

// A servant of every served interface, managed on this thread's queue.
struct Servants {
    // The root has to be managed on the queue before it can take in the servants. Interfaces that
    // are not served, or for which no servant is made, are left out, so positions in served differ
    // from those in the registry.
    Servants() : queue(new yom::MessageQueue()), root(new yom::ManagedObject()) {
        root->ManageSelf(queue.get(), "dispatch fuzz", 1);
        const remoting::DescriptorRegistry& registry = remoting::QuarnDescriptors();
        for (std::size_t i = 0; i < registry.InterfaceCount(); ++i) {
            const remoting::InterfaceDescriptor& description = registry.Interface(i);
            yu::SmartPtr<yom::ManagedObject> servant = quarn_fuzz::MakeServant(description.name);
            if (description.served && servant) {
                root->ManageObject(servant.get());
                served.push_back({&description, servant});
            }
        }
    }
    yu::SmartPtr<yom::MessageQueue> queue;
    yu::SmartPtr<yom::ManagedObject> root;
    std::vector<Served> served;
};

// Built at the first input and never deleted, so no destructors run at exit. All inputs share the
// servants, and any state they keep lasts from one input to the next.
Servants& TheServants() {
    static Servants* servants = new Servants();
    return *servants;
}

// Writes argument values, as the input says, into a message.
class Arguments {
  public:
    // Keeps references only, so all four must outlive this object; it is made anew for each input.
    Arguments(FuzzedDataProvider& input, yom::MessageWriter& writer, yom::Helper& helper,
              const Servants& servants)
        : m_input(input), m_writer(writer), m_helper(helper), m_servants(servants) {}

    void Value(const ValueDescriptor& type, int depth) {
        if (!type.sequence) {
            Element(type, depth);
            return;
        }
        // Half of the choices allow any 32-bit count. A count of 1000000 is written as it is but
        // followed by only 4 elements, while a count from 0 to 4 matches what follows.
        std::uint32_t count = m_input.ConsumeBool()
                                  ? m_input.ConsumeIntegral<std::uint32_t>()
                                  : m_input.ConsumeIntegralInRange<std::uint32_t>(0, kMaxElements);
        m_writer.PushUInt32Value(count);
        for (std::uint32_t i = 0; i < count && i < kMaxElements; ++i) {
            // The depth stays the same because only records add a level.
            Element(type, depth);
        }
    }

    // A value of a type that the input picks.
    void Stray() {
        // Carries no type name, and starts at the depth limit so that it cannot unfold into nested
        // fields.
        ValueDescriptor type{
            static_cast<ValueKind>(m_input.ConsumeIntegralInRange<int>(
                static_cast<int>(ValueKind::String), static_cast<int>(ValueKind::Handle))),
            m_input.ConsumeBool(), nullptr};
        Value(type, kMaxDepth);
    }

  private:
    // Writes one value, with composite kinds broken down into their plain parts.
    void Element(const ValueDescriptor& type, int depth) {
        switch (type.kind) {
            case ValueKind::String:
                return m_writer.PushStringValue(m_input.ConsumeRandomLengthString(64));
            case ValueKind::Int32:
                return m_writer.PushInt32Value(m_input.ConsumeIntegral<std::int32_t>());
            case ValueKind::UInt32:
            // Enums travel as unsigned numbers and take any value, including ones that the enum
            // does not name.
            case ValueKind::Enum:
                return m_writer.PushUInt32Value(m_input.ConsumeIntegral<std::uint32_t>());
            case ValueKind::Int16:
                return m_writer.PushInt16Value(m_input.ConsumeIntegral<std::int16_t>());
            case ValueKind::Char:
                return m_writer.PushCharValue(m_input.ConsumeIntegral<char>());
            case ValueKind::Boolean:
                return m_writer.PushBooleanValue(m_input.ConsumeBool());
            case ValueKind::Double:
                return m_writer.PushDoubleValue(m_input.ConsumeFloatingPoint<double>());
            case ValueKind::Float:
                return m_writer.PushFloatValue(m_input.ConsumeFloatingPoint<float>());
            case ValueKind::Int64:
                return m_writer.PushInt64Value(m_input.ConsumeIntegral<std::int64_t>());
            case ValueKind::UInt64:
                return m_writer.PushUInt64Value(m_input.ConsumeIntegral<std::uint64_t>());
            case ValueKind::Handle:
                return m_helper.PushHandleValue(Object(), 0, m_writer);
            case ValueKind::Record:
                return Record(type.typeName, depth);
            case ValueKind::DPoint3D:
            case ValueKind::DVec3:
                return Numbers(0, 3);
            case ValueKind::Color:
                return Numbers(4, 0);
            case ValueKind::Location:
                return Numbers(9, 3);
            case ValueKind::FBox:
                return Numbers(6, 0);
            case ValueKind::DPlane:
                return Numbers(0, 6);
            case ValueKind::None:
                return;
        }
    }

    void Record(const char* name, int depth) {
        // A name without a description gives null, and then nothing is written.
        const remoting::RecordDescriptor* record = remoting::QuarnDescriptors().FindRecord(name);
        for (int i = 0; record != nullptr && depth < kMaxDepth && i < record->fieldCount; ++i) {
            Value(record->fields[i].type, depth + 1);
        }
    }

    // A geometry value's layout: Float values, then Double values.
    void Numbers(int floats, int doubles) {
        for (int i = 0; i < floats; ++i) {
            m_writer.PushFloatValue(m_input.ConsumeFloatingPoint<float>());
        }
        for (int i = 0; i < doubles; ++i) {
            m_writer.PushDoubleValue(m_input.ConsumeFloatingPoint<double>());
        }
    }

    // Null, the root or one of the servants.
    yu::SmartPtr<yom::ManagedObject> Object() {
        // With 3 servants the picks run from 0 to 4: 0 is null, 1 the root, and 2 to 4 are
        // served[0] to served[2].
        std::size_t pick =
            m_input.ConsumeIntegralInRange<std::size_t>(0, m_servants.served.size() + 1);
        if (pick == 0) {
            return nullptr;
        }
        return pick == 1 ? m_servants.root : m_servants.served[pick - 2].servant;
    }

    FuzzedDataProvider& m_input;
    yom::MessageWriter& m_writer;
    yom::Helper& m_helper;
    const Servants& m_servants;
};

// About one time in eight, or when the interface has no methods, the tag is any 16-bit number, so
// that unknown methods are dispatched as well.
std::uint16_t PickTag(FuzzedDataProvider& input, const remoting::InterfaceDescriptor& description) {
    if (description.methodCount == 0 || input.ConsumeIntegralInRange<int>(0, 7) == 0) {
        return input.ConsumeIntegral<std::uint16_t>();
    }
    int index = input.ConsumeIntegralInRange<int>(0, description.methodCount - 1);
    return static_cast<std::uint16_t>(description.methods[index].tag);
}

// A null method, from a tag that the interface does not describe, gets no described arguments,
// only the stray ones of the last loop.
void WriteArguments(FuzzedDataProvider& input, const remoting::MethodDescriptor* method,
                    Arguments& arguments) {
    for (int i = 0; method != nullptr && i < method->paramCount; ++i) {
        // Out parameters come back with the reply, so the request has no place for them.
        if (method->params[i].out) {
            continue;
        }
        // Of 16 values, 0 stops here and also skips the extra values below, 1 writes a value of
        // some other type, and the rest follow the description. Used-up input yields 0, so it
        // stops at the next argument.
        int choice = input.ConsumeIntegralInRange<int>(0, 15);
        if (choice == 0) {
            return;  // too few
        }
        if (choice == 1) {
            arguments.Stray();
        } else {
            arguments.Value(method->params[i].type, 0);
        }
    }
    // The check for remaining bytes is what ends the loop: a used-up provider keeps returning 0,
    // which would pass the second test forever.
    while (input.remaining_bytes() > 0 && input.ConsumeIntegralInRange<int>(0, 7) == 0) {
        arguments.Stray();  // too many
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    Servants& servants = TheServants();
    FuzzedDataProvider input(data, size);
    // Needs at least one servant, since size() - 1 would wrap around for an empty list.
    const Served& target =
        servants.served[input.ConsumeIntegralInRange<std::size_t>(0, servants.served.size() - 1)];
    std::uint16_t tag = PickTag(input, *target.description);
    // One input in 16 names method table 1 instead of 0. This and the reply flag are read before
    // the arguments, which may use up the input.
    std::uint16_t table = input.ConsumeIntegralInRange<int>(0, 15) == 0 ? 1 : 0;
    bool twoWay = input.ConsumeBool();
    yom::Helper helper(servants.root);
    yom::MessageWriter writer = target.servant->StartNewMessage(tag);
    Arguments arguments(input, writer, helper, servants);
    // The description is looked up by the tag, so a random tag that happens to match a method
    // still gets that method's arguments.
    WriteArguments(input, target.description->FindMethod(tag), arguments);
    if (twoWay) {
        writer.MarkNeedsReplyFlag();
    }
    yom::MessagePtr message = writer.FinaliseMessage();
    // Set on the finished message, as the writer is given only the tag.
    message->SetMethodTableIndex(table);
    // Calls the servant directly on this thread, with no peer or connection between, so a failure
    // points at the dispatch and what lies beneath it.
    target.servant->HandleMessage(message);
    return 0;
}
