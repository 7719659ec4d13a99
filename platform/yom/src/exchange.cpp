/*
 * Forwards the public exchange calls to the process's one ExchangeCore, and passes the admission
 * secret from parent to child through the child's environment: AdmitChild puts it there,
 * ConnectToMain takes it out.
 */
#include "yom/exchange.h"

#include <cstdlib>

#include "connection.h"
#include "exchange_core.h"
#include "yom/error.h"
#include "yp/process.h"

#if defined(_WIN32)
#include <windows.h>
#endif

namespace yom {
namespace {

constexpr char kAdmissionVariable[] = "YOM_ADMISSION_SECRET";

// Takes the secret out of this process's environment, so that its own children do not inherit it.
std::string TakeAdmissionSecret() {
    const char* value = std::getenv(kAdmissionVariable);
    std::string secret = value != nullptr ? value : "";
#if defined(_WIN32)
    // The C runtime keeps its own copy of the environment, which getenv reads, while child
    // processes inherit the system's, so both are cleared.
    SetEnvironmentVariableA(kAdmissionVariable, nullptr);
    _putenv_s(kAdmissionVariable, "");
#else
    unsetenv(kAdmissionVariable);
#endif
    return secret;
}

}  // namespace

bool Exchange::ConfigureAsMainExchange(int flags) {
    if (flags != 0) {
        return false;
    }
    return detail::ExchangeCore::Instance().ConfigureAsMain();
}

bool Exchange::ExchangeIsActive() {
    return detail::ExchangeCore::Instance().IsActive();
}

void Exchange::Shutdown() {
    detail::ExchangeCore::Instance().Shutdown();
}

void Exchange::ConnectToMain(const yu::Symbol& portText) {
    // The variable is gone after this, so a second call in the same process passes an empty secret
    // unless the variable was set again.
    detail::ExchangeCore::Instance().ConnectToMain(portText.str(), TakeAdmissionSecret());
}

const char* Exchange::AdmissionVariable() noexcept {
    return kAdmissionVariable;
}

void Exchange::AdmitChild(yp::Process& process) {
    process.SetEnvironment(kAdmissionVariable, detail::ExchangeCore::Instance().SecretText());
}

std::size_t Exchange::LiveConnections() noexcept {
    return detail::Connection::Live();
}

}  // namespace yom
