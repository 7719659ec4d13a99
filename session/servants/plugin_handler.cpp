#include "session/servants/plugin_handler.h"

#include <chrono>
#include <stdexcept>
#include <string>

#include "session/plugin_actions.h"
#include "yu/timer.h"
#include "yu/uri_escape.h"

namespace lmplugin {

PluginHandler::PluginHandler(PluginHandlerEvents* events) : m_events(events) {}

void PluginHandler::OnManage() {
    const yu::SmartPtr<PluginHandlerIfImpl> servant(new PluginHandlerIfImpl());
    if (!ManageObject(servant.get())) {
        return;
    }
    servant->SetEvents(m_events);
    m_handlerIf = servant;
    m_events->SetHandler(this);
}

void PluginHandler::HandleMessage(const yom::MessagePtr&) {
    throw std::runtime_error(
        "Protocol Error: PluginHandler::HandleMessage() received unexpected message");
}

void PluginHandler::DetachEvents() {
    if (auto* servant = dynamic_cast<PluginHandlerIfImpl*>(m_handlerIf.get())) {
        servant->SetEvents(nullptr);
    }
}

}  // namespace lmplugin

// The host never sees the raw status text, only its URI-escaped form.
void LmPluginHandlerEvents::SetStatusText(const yu::Symbol& status) {
    if (const auto owner = Owner()) {
        std::string escaped;
        yu::URI_Escape(escaped, status.str(), 0, -1);
        owner->SetStatusText(yu::Symbol(escaped));
    }
}

namespace {

// When the calling thread last ended a viewable-loaded pause.
thread_local std::chrono::steady_clock::time_point t_lastPauseEnd;

}  // namespace

// The report waits 100 ms behind the event, blocking the control's thread. A burst of such
// events pays the pause once per 100 ms: an event that comes within 100 ms of the thread's last
// pause passes at once, so that a viewer flooding them cannot hold the thread (and the messages
// that queue up behind it) for long.
void LmPluginHandlerEvents::ViewableLoaded(std::int32_t viewable, bool loaded) {
    const auto owner = Owner();
    if (owner == nullptr) {
        return;
    }
    constexpr auto kPause = std::chrono::milliseconds(100);
    if (std::chrono::steady_clock::now() - t_lastPauseEnd >= kPause) {
        yu::Timer::SleepMilliSeconds(kPause.count());
        t_lastPauseEnd = std::chrono::steady_clock::now();
    }
    owner->OnViewableLoaded(viewable, loaded);
}
