// Writes, from the descriptor tables, one servant of every served interface for the dispatch
// fuzz target: each operation answers with default values, and each message goes to the
// interface's generated dispatch. Usage: quarn_servant_emitter <output .cpp>
#include <cctype>
#include <cstdio>
#include <fstream>
#include <set>
#include <sstream>
#include <string>

#include "remoting/descriptor.h"
#include "remoting/quarn_descriptors.h"

namespace {

using remoting::InterfaceDescriptor;
using remoting::MethodDescriptor;
using remoting::ValueDescriptor;
using remoting::ValueKind;

// The generator's header name of an interface or type: "lmkapp::PropertyGroupInfo" ->
// "lmkapp/property_group_info.h".
std::string HeaderOf(const std::string& qualified) {
    std::size_t colons = qualified.find("::");
    std::string name = qualified.substr(colons + 2);
    std::string snake;
    for (std::size_t i = 0; i < name.size(); ++i) {
        bool upper = std::isupper(static_cast<unsigned char>(name[i])) != 0;
        bool afterWord = i > 0 && (std::islower(static_cast<unsigned char>(name[i - 1])) ||
                                   std::isdigit(static_cast<unsigned char>(name[i - 1])));
        bool endsAcronym = i > 0 && std::isupper(static_cast<unsigned char>(name[i - 1])) &&
                           i + 1 < name.size() &&
                           std::islower(static_cast<unsigned char>(name[i + 1]));
        if (upper && (afterWord || endsAcronym)) {
            snake += '_';
        }
        snake += static_cast<char>(std::tolower(static_cast<unsigned char>(name[i])));
    }
    return qualified.substr(0, colons) + "/" + snake + ".h";
}

std::string ElementType(const ValueDescriptor& type) {
    switch (type.kind) {
        case ValueKind::String:
            return "yu::Symbol";
        case ValueKind::Int32:
            return "std::int32_t";
        case ValueKind::UInt32:
            return "std::uint32_t";
        case ValueKind::Int16:
            return "std::int16_t";
        case ValueKind::Char:
            return "char";
        case ValueKind::Boolean:
            return "bool";
        case ValueKind::Double:
            return "double";
        case ValueKind::Float:
            return "float";
        case ValueKind::Int64:
            return "std::int64_t";
        case ValueKind::UInt64:
            return "std::uint64_t";
        case ValueKind::Enum:
        case ValueKind::Record:
            return type.typeName;
        case ValueKind::Handle:
            return std::string("yu::SmartPtr<") + type.typeName + ">";
        case ValueKind::DPoint3D:
            return "yg::DPoint3D";
        case ValueKind::DVec3:
            return "yg::DVec3";
        case ValueKind::Color:
            return "yg::Color";
        case ValueKind::Location:
            return "yg::Location";
        case ValueKind::FBox:
            return "yg::FBox";
        case ValueKind::DPlane:
            return "yg::DPlane";
        case ValueKind::None:
            break;
    }
    return "void";
}

std::string TypeOf(const ValueDescriptor& type) {
    std::string element = ElementType(type);
    return type.sequence ? "std::vector<" + element + ">" : element;
}

bool PassedByValue(const ValueDescriptor& type) {
    switch (type.kind) {
        case ValueKind::Int32:
        case ValueKind::UInt32:
        case ValueKind::Int16:
        case ValueKind::Char:
        case ValueKind::Boolean:
        case ValueKind::Double:
        case ValueKind::Float:
        case ValueKind::Int64:
        case ValueKind::UInt64:
            return !type.sequence;
        default:
            return false;
    }
}

std::string OperationName(const MethodDescriptor& method) {
    std::string selector = method.selector;
    return selector.substr(0, selector.find("__"));
}

// The override of one operation, answering with default values.
std::string Override(const MethodDescriptor& method) {
    std::ostringstream text;
    text << "    " << TypeOf(method.result) << ' ' << OperationName(method) << '(';
    for (int i = 0; i < method.paramCount; ++i) {
        const remoting::ParamDescriptor& param = method.params[i];
        text << (i > 0 ? ", " : "");
        if (param.out) {
            text << TypeOf(param.type) << '&';
        } else if (PassedByValue(param.type)) {
            text << TypeOf(param.type);
        } else {
            text << "const " << TypeOf(param.type) << '&';
        }
    }
    text << (method.result.kind == ValueKind::None ? ") override {}\n"
                                                   : ") override { return {}; }\n");
    return text.str();
}

std::string ClassName(const std::string& qualified) {
    std::string name = qualified;
    name.replace(name.find("::"), 2, "_");
    return name + "_Servant";
}

void NoteHeaders(const ValueDescriptor& type, std::set<std::string>& headers) {
    if (type.typeName != nullptr) {
        headers.insert(HeaderOf(type.typeName));
    }
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s <output .cpp>\n", argv[0]);
        return 2;
    }
    const remoting::DescriptorRegistry& registry = remoting::QuarnDescriptors();
    std::set<std::string> headers;
    std::ostringstream classes;
    std::ostringstream makers;
    for (std::size_t index = 0; index < registry.InterfaceCount(); ++index) {
        const InterfaceDescriptor& served = registry.Interface(index);
        if (!served.served) {
            continue;
        }
        std::string name = ClassName(served.name);
        headers.insert(HeaderOf(served.name));
        classes << "class " << name << " final : public remoting::Servant<" << served.name
                << "> {\n  public:\n";
        for (int m = 0; m < served.methodCount; ++m) {
            const MethodDescriptor& method = served.methods[m];
            classes << Override(method);
            NoteHeaders(method.result, headers);
            for (int p = 0; p < method.paramCount; ++p) {
                NoteHeaders(method.params[p].type, headers);
            }
        }
        classes << "    void HandleMessage(const yom::MessagePtr& message) override {\n"
                << "        " << served.name << "LocalImpl::HandleMessage(*this, message);\n"
                << "    }\n};\n\n";
        makers << "    if (interfaceName == \"" << served.name << "\") {\n"
               << "        return yu::SmartPtr<yom::ManagedObject>(new " << name << "());\n"
               << "    }\n";
    }
    std::ofstream out(argv[1]);
    out << "// Written by quarn_servant_emitter from the descriptor tables: do not edit.\n"
        << "#include \"served_servants.h\"\n\n#include <cstdint>\n#include <vector>\n\n"
        << "#include \"remoting/servant.h\"\n";
    for (const std::string& header : headers) {
        out << "#include \"" << header << "\"\n";
    }
    out << "\nnamespace quarn_fuzz {\nnamespace {\n\n"
        << classes.str() << "}  // namespace\n\n"
        << "yu::SmartPtr<yom::ManagedObject> MakeServant(std::string_view interfaceName) {\n"
        << makers.str() << "    return nullptr;\n}\n\n}  // namespace quarn_fuzz\n";
    return out ? 0 : 1;
}
