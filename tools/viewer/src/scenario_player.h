#pragma once

#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "call_log.h"
#include "scenario_plan.h"
#include "stand_in_object.h"
#include "value.h"
#include "yom/message_queue.h"

namespace viewer {

// The stand-in's root object (scenario_player.cpp).
class ViewerRoot;

// Plays a scenario: serves the calls that reach the stand-in's objects, records them in the
// call log, runs the scenario's steps and answers two-way calls from it (with default values
// where it says nothing). Everything runs on the thread that serves the queue given to Start.
class ScenarioPlayer final : private CallHandler {
  public:
    // The exit code of a "crash" step.
    static constexpr int kCrashExitCode = 3;

    // Creates the scenario's objects. windowId replaces "{id}" in published names.
    ScenarioPlayer(const ScenarioPlan& plan, std::string windowId, CallLog& log);
    ~ScenarioPlayer();
    ScenarioPlayer(const ScenarioPlayer&) = delete;
    ScenarioPlayer& operator=(const ScenarioPlayer&) = delete;

    // Puts the objects under management on queue (which belongs to the calling thread) and runs
    // the start steps. Throws std::runtime_error when the objects cannot be managed.
    void Start(yom::MessageQueue& queue);

    // Whether an "exit" step has stopped the queue's loop, and the code it asked for.
    bool ExitRequested() const noexcept { return m_exitRequested; }
    int ExitCode() const noexcept { return m_exitCode; }

    // Drops every object, kept handle and pending step.
    void Release();

  private:
    struct CallContext {
        int number = 0;  // of the call being handled, from 1; 0 for none
        const StandInObject* object = nullptr;
        const remoting::MethodDescriptor* method = nullptr;
        std::vector<Value> arguments;  // one per parameter; out-parameters hold no value
    };
    struct Continuation {
        const std::vector<Step>* steps;
        std::size_t next;
        CallContext context;
    };
    class ContextReferences;

    void HandleCall(StandInObject& object, const yom::MessagePtr& message) override;
    void Serve(StandInObject& object, const yom::MessagePtr& message, int number);
    bool ReadArguments(StandInObject& object, const yom::MessagePtr& message, CallContext& context);
    void Reply(StandInObject& object, const yom::MessagePtr& message, const CallContext& context);
    void EmptyReply(const yom::MessagePtr& message, const CallContext& context);
    void OnTimeout(std::int64_t timeoutId);

    void RunSteps(const std::vector<Step>& steps, std::size_t from, const CallContext& context);
    void Run(const CallStep& step, const CallContext& context);
    void Run(const KeepStep& step, const CallContext& context);
    void Run(const ObserveStep& step, const CallContext& context);
    void Run(const NotifyStep& step, const CallContext& context);
    void Run(const PublishStep& step, const CallContext& context);
    void Run(const ExitStep& step, const CallContext& context);
    void Run(const CrashStep& step, const CallContext& context);
    [[noreturn]] void Run(const HangStep& step, const CallContext& context);
    void Run(const EmptyReplyStep& step, const CallContext& context);

    const ScenarioPlan& m_plan;
    const std::string m_windowId;
    CallLog& m_log;
    yom::MessageQueue* m_queue = nullptr;
    yu::SmartPtr<ViewerRoot> m_root;
    std::map<std::string, yu::SmartPtr<StandInObject>> m_objects;
    std::map<std::string, yu::SmartPtr<yom::ManagedObject>> m_kept;
    std::map<std::string, yu::SmartPtr<yom::ManagedObject>> m_observers;
    std::map<std::int64_t, Continuation> m_pending;
    std::set<int> m_emptyReplies;  // calls being handled that an empty reply answers
    int m_callCount = 0;
    bool m_exitRequested = false;
    int m_exitCode = 0;
};

}  // namespace viewer
