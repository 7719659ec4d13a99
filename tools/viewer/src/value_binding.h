#pragma once

#include <string>

#include "scenario.h"
#include "value.h"

namespace viewer {

// Where a scenario's references lead while its literals become values.
class References {
  public:
    // @name: an object of the stand-in.
    virtual yu::SmartPtr<yom::ManagedObject> Object(const std::string& name) = 0;
    // $N: the N-th parameter of the call being handled.
    virtual const Value& Argument(int index) = 0;
    // name: a handle kept by a "keep" step.
    virtual yu::SmartPtr<yom::ManagedObject> Kept(const std::string& name) = 0;

  protected:
    ~References() = default;
};

// The value of a type that a literal writes. Throws ScenarioError (without a place) when the
// literal does not fit the type, or a reference leads nowhere.
Value MakeValue(const Literal& literal, const remoting::ValueDescriptor& type,
                References& references);

// The kind of a scalar wire type's name ("Int32"); None for any other text.
remoting::ValueKind WireKindNamed(const std::string& name);

// "an Int32", "a sequence of String", "a handle of lmkapp::World", ... for messages.
std::string DescribeType(const remoting::ValueDescriptor& type);

}  // namespace viewer
