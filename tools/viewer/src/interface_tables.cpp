/*
 * Looks up interfaces, records and methods in the descriptor tables and splits a method's
 * parameters into what a call carries and what its reply carries. Selectors may be written in full
 * or, where that is unambiguous, by the bare name before the first double underscore.
 */
#include "interface_tables.h"

#include <stdexcept>

#include "remoting/quarn_descriptors.h"
#include "scenario.h"

namespace viewer {

const remoting::InterfaceDescriptor* FindInterface(const std::string& name) {
    return remoting::QuarnDescriptors().FindInterface(name);
}

const remoting::RecordDescriptor& RecordNamed(const char* name) {
    const remoting::RecordDescriptor* record =
        name ? remoting::QuarnDescriptors().FindRecord(name) : nullptr;
    // A null name and an unknown one end alike, in a logic_error rather than the ScenarioError
    // used for selectors that do not resolve.
    if (!record) {
        throw std::logic_error(std::string("no descriptor of the record ") + (name ? name : "?"));
    }
    return *record;
}

std::string MethodName(const std::string& selector) {
    // CreateParentWindow__Im__IS__Ib gives CreateParentWindow; without a double underscore, find
    // returns npos and the whole selector comes back.
    return selector.substr(0, selector.find("__"));
}

std::vector<remoting::ValueDescriptor> InputTypes(const remoting::MethodDescriptor& method) {
    std::vector<remoting::ValueDescriptor> types;
    for (int i = 0; i < method.paramCount; ++i) {
        if (!method.params[i].out) {
            types.push_back(method.params[i].type);
        }
    }
    return types;
}

std::vector<remoting::ValueDescriptor> ReplyTypes(const remoting::MethodDescriptor& method) {
    std::vector<remoting::ValueDescriptor> types;
    for (int i = 0; i < method.paramCount; ++i) {
        if (method.params[i].out) {
            types.push_back(method.params[i].type);
        }
    }
    // The result follows the out-parameters, so reply values must be given in that order; a method
    // with neither gives an empty list.
    if (method.result.kind != remoting::ValueKind::None) {
        types.push_back(method.result);
    }
    return types;
}

const remoting::MethodDescriptor& ResolveMethod(const remoting::InterfaceDescriptor& interface,
                                                const std::string& selector) {
    const bool bareName = selector.find("__") == std::string::npos;
    const remoting::MethodDescriptor* found = nullptr;
    for (int i = 0; i < interface.methodCount; ++i) {
        const remoting::MethodDescriptor& method = interface.methods[i];
        if (selector == method.selector) {
            return method;
        }
        if (bareName && MethodName(method.selector) == selector) {
            // A second match by bare name is refused instead of letting table order decide between
            // overloads.
            if (found) {
                throw ScenarioError("\"" + selector + "\" names several methods of " +
                                    interface.name + ": write the full selector");
            }
            found = &method;
        }
    }
    if (!found) {
        throw ScenarioError(std::string(interface.name) + " has no method \"" + selector + "\"");
    }
    return *found;
}

}  // namespace viewer
