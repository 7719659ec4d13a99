// SetWindowsHookExA / CallNextHookEx / UnhookWindowsHookEx for WH_CALLWNDPROCRET. A chain runs on
// the hooked thread, newest hook first; CallNextHookEx continues the chain that is running.
#include "hooks.h"

#include <algorithm>
#include <vector>

#include "process_identity.h"
#include "user_state.h"

namespace ywin32 {
namespace {

struct HookChain {
    std::vector<std::shared_ptr<Hook>> hooks;
    size_t next = 0;
};

thread_local HookChain* t_running_chain = nullptr;

class RunningChain {
  public:
    explicit RunningChain(HookChain& chain) : saved_(t_running_chain) { t_running_chain = &chain; }
    ~RunningChain() { t_running_chain = saved_; }
    RunningChain(const RunningChain&) = delete;
    RunningChain& operator=(const RunningChain&) = delete;

  private:
    HookChain* saved_;
};

LRESULT CallNextInChain(HookChain& chain, int code, WPARAM wParam, LPARAM lParam) {
    while (chain.next < chain.hooks.size()) {
        const std::shared_ptr<Hook>& hook = chain.hooks[chain.next++];
        if (!hook->removed) {
            RunningChain running(chain);
            return hook->proc(code, wParam, lParam);
        }
    }
    return 0;
}

void EraseHookLocked(UserState& state, const std::shared_ptr<Hook>& hook) {
    hook->removed = true;
    state.hooks.erase(reinterpret_cast<ULONG_PTR>(hook->handle));
    state.handles.Release(reinterpret_cast<ULONG_PTR>(hook->handle));
    const auto it = state.thread_hooks.find(hook->target_thread);
    if (it == state.thread_hooks.end()) {
        return;
    }
    std::vector<std::shared_ptr<Hook>>& chain = it->second;
    chain.erase(std::remove(chain.begin(), chain.end(), hook), chain.end());
    if (chain.empty()) {
        state.thread_hooks.erase(it);
    }
}

bool IsKnownHookType(int hook_id) {
    constexpr int kFirstHookType = -1;
    constexpr int kLastHookType = 14;
    return hook_id >= kFirstHookType && hook_id <= kLastHookType;
}

}  // namespace

void RunCallWndProcRetHooks(HWND window, UINT message, WPARAM wParam, LPARAM lParam,
                            LRESULT result) {
    HookChain chain;
    {
        UserLock lock = LockUser();
        UserState& state = UserState::Get();
        if (state.thread_hooks.empty()) {
            return;
        }
        const auto it = state.thread_hooks.find(GetCurrentThreadId());
        if (it == state.thread_hooks.end()) {
            return;
        }
        chain.hooks = it->second;
    }
    CWPRETSTRUCT details{result, lParam, wParam, message, window};
    // Every sender is a thread of this process.
    const WPARAM sent_by_this_process = 1;
    CallNextInChain(chain, HC_ACTION, sent_by_this_process, reinterpret_cast<LPARAM>(&details));
}

void RemoveThreadHooksLocked(DWORD thread_id) {
    UserState& state = UserState::Get();
    std::vector<std::shared_ptr<Hook>> doomed;
    for (const auto& entry : state.hooks) {
        if (entry.second->target_thread == thread_id || entry.second->owner_thread == thread_id) {
            doomed.push_back(entry.second);
        }
    }
    for (const std::shared_ptr<Hook>& hook : doomed) {
        EraseHookLocked(state, hook);
    }
}

}  // namespace ywin32

extern "C" {

HHOOK WINAPI SetWindowsHookExA(int hookId, HOOKPROC hookProc, HINSTANCE module, DWORD threadId) {
    using namespace ywin32;
    CurrentQueue();
    if (hookId != WH_CALLWNDPROCRET) {
        SetLastError(IsKnownHookType(hookId) ? ERROR_CALL_NOT_IMPLEMENTED
                                             : ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    if (hookProc == nullptr) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    if (threadId == 0) {
        SetLastError(module == nullptr ? ERROR_HOOK_NEEDS_HMOD : ERROR_CALL_NOT_IMPLEMENTED);
        return nullptr;
    }
    UserLock lock = LockUser();
    UserState& state = UserState::Get();
    if (state.queues.count(threadId) == 0 && !IsThreadOfThisProcess(threadId)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    auto hook = std::make_shared<Hook>();
    hook->handle = reinterpret_cast<HHOOK>(state.handles.Allocate());
    hook->target_thread = threadId;
    hook->owner_thread = GetCurrentThreadId();
    hook->proc = hookProc;
    state.hooks.emplace(reinterpret_cast<ULONG_PTR>(hook->handle), hook);
    std::vector<std::shared_ptr<Hook>>& chain = state.thread_hooks[threadId];
    chain.insert(chain.begin(), hook);
    return hook->handle;
}

LRESULT WINAPI CallNextHookEx(HHOOK /*hook*/, int code, WPARAM wParam, LPARAM lParam) {
    if (ywin32::t_running_chain == nullptr) {
        return 0;
    }
    return ywin32::CallNextInChain(*ywin32::t_running_chain, code, wParam, lParam);
}

BOOL WINAPI UnhookWindowsHookEx(HHOOK hook) {
    using namespace ywin32;
    UserLock lock = LockUser();
    UserState& state = UserState::Get();
    const auto it = state.hooks.find(reinterpret_cast<ULONG_PTR>(hook));
    if (it == state.hooks.end()) {
        SetLastError(ERROR_INVALID_HOOK_HANDLE);
        return FALSE;
    }
    const std::shared_ptr<Hook> found = it->second;
    EraseHookLocked(state, found);
    return TRUE;
}
}
