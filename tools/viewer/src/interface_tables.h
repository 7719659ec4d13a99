#pragma once

#include <string>
#include <vector>

#include "remoting/descriptor.h"

namespace viewer {

// The descriptor tables of every described interface and record.

// Null when no interface has the name.
const remoting::InterfaceDescriptor* FindInterface(const std::string& name);
// The record of a descriptor's type name; the tables name only records that they hold.
const remoting::RecordDescriptor& RecordNamed(const char* name);

// The method that a scenario's selector names: the full selector, or, for a text without "__",
// the one method of that name. Throws ScenarioError (without a place) when there is none, or
// several of that name.
const remoting::MethodDescriptor& ResolveMethod(const remoting::InterfaceDescriptor& interface,
                                                const std::string& selector);

// The method name of a selector: the text before its first "__".
std::string MethodName(const std::string& selector);

// What a call of the method sends: its in-parameters in selector order.
std::vector<remoting::ValueDescriptor> InputTypes(const remoting::MethodDescriptor& method);
// What the reply of a two-way call holds: its out-parameters in selector order, then its result.
std::vector<remoting::ValueDescriptor> ReplyTypes(const remoting::MethodDescriptor& method);

}  // namespace viewer
