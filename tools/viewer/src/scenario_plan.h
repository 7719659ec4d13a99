#pragma once

#include <map>
#include <string>
#include <utility>
#include <vector>

#include "remoting/descriptor.h"
#include "scenario.h"

namespace viewer {

// A scenario checked against the interfaces: every object's interface, every answer and rule
// tied to the method its selector names. What only the running viewer can tell (the interface
// of a kept handle, what a handle argument turns out to be) is checked as it plays.
class ScenarioPlan {
  public:
    struct Object {
        std::string name;
        const remoting::InterfaceDescriptor* interface;
    };

    // Throws ScenarioError naming the first fault's place.
    explicit ScenarioPlan(Scenario scenario);
    ScenarioPlan(const ScenarioPlan&) = delete;
    ScenarioPlan& operator=(const ScenarioPlan&) = delete;

    const std::vector<Object>& Objects() const noexcept { return m_objects; }
    // The answer or rule for a method (by tag) of an object, or null.
    const Answer* FindAnswer(const std::string& object, int tag) const;
    const Rule* FindRule(const std::string& object, int tag) const;
    const std::vector<Step>& StartSteps() const noexcept { return m_scenario.start; }

  private:
    using Key = std::pair<std::string, int>;

    const remoting::InterfaceDescriptor& InterfaceOf(const std::string& object) const;
    void CheckObjects();
    void CheckAnswers();
    void CheckRules();
    void CheckSteps(const std::vector<Step>& steps, const remoting::MethodDescriptor* method);

    Scenario m_scenario;
    std::vector<Object> m_objects;
    std::map<Key, const Answer*> m_answers;
    std::map<Key, const Rule*> m_rules;
};

}  // namespace viewer
