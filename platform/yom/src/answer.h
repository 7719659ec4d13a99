#pragma once

#include <exception>

#include "yom/message.h"

namespace yom::detail {

// Sends the answer of an incoming two-way message, once: its reply (empty when none was
// written) or its error status. Nothing for a one-way message or one already answered.
void SendAnswer(Message& message) noexcept;

// Answers a message when its handler returns; a handler that throws answers HandlerFailed.
class AnswerGuard {
  public:
    explicit AnswerGuard(Message& message) noexcept
        : m_message(message), m_exceptions(std::uncaught_exceptions()) {}
    ~AnswerGuard();
    AnswerGuard(const AnswerGuard&) = delete;
    AnswerGuard& operator=(const AnswerGuard&) = delete;

  private:
    Message& m_message;
    int m_exceptions;
};

}  // namespace yom::detail
