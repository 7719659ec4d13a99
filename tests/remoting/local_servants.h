#pragma once

// Objects of the test process: fixture handles to send, and a recording fixture::Listener.

#include <string>
#include <vector>

#include "fixture/base.h"
#include "fixture/derived.h"
#include "fixture/listener.h"
#include "yom/managed_object.h"

namespace remoting_test {

// Names its interfaces for the messaging library as a proxy of the same interface would.
class LocalBase : public fixture::Base, public yom::ManagedObject {
  public:
    yu::Symbol Name() override { return "local base"; }
    void Rename(const yu::Symbol&) override {}
    yu::Symbol GetBaseClass(int index) const override;
    int GetBaseClassCount() const override { return 1; }
};

class LocalDerived : public fixture::Derived, public yom::ManagedObject {
  public:
    yu::Symbol Name() override { return "local derived"; }
    void Rename(const yu::Symbol&) override {}
    bool Touch(bool value) override { return value; }
    void Mark(std::int32_t) override {}
    void Mark() override {}
    yu::Symbol GetBaseClass(int index) const override;
    int GetBaseClassCount() const override { return 3; }
};

// Writes each call it receives as one line: the operation's name and its arguments.
class RecordingListener : public fixture::Listener, public yom::ManagedObject {
  public:
    void OnValues(const yu::Symbol& text, std::int32_t number, bool flag, double real,
                  const fixture::Kind& kind, const yg::Location& location) override;
    void OnHandles(const yu::SmartPtr<fixture::Base>& one,
                   const std::vector<yu::SmartPtr<fixture::Base>>& many) override;
    void OnTexts(const std::vector<yu::Symbol>& texts,
                 const std::vector<std::int32_t>& numbers) override;
    bool Visit(const yu::SmartPtr<fixture::Base>& visited) override;
    void Exiting() override;

    void HandleMessage(const yom::MessagePtr& message) override;

    std::vector<std::string> calls;
    bool visitAnswer = true;
};

// How a handle of the test process reads in a recorded call.
std::string Describe(const yu::SmartPtr<fixture::Base>& handle);

}  // namespace remoting_test
