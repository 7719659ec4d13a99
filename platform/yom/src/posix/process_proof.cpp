// Linux names a connection's process through its socket: no proof pipes.
#include "process_proof.h"

namespace yom::detail {

struct ProofPipe::State {
    std::string none;
};

ProofPipe::ProofPipe() : m_state(new State()) {}

ProofPipe::~ProofPipe() = default;

bool ProofPipe::IsOpen() const noexcept {
    return false;
}

const std::string& ProofPipe::Name() const noexcept {
    return m_state->none;
}

const std::string& ProofPipe::Token() const noexcept {
    return m_state->none;
}

ProofPipe::Answer ProofPipe::Look(int) {
    return Answer::False;
}

std::uint32_t ProofPipe::Writer() const noexcept {
    return 0;
}

bool WriteProof(const std::string&, const std::string&) {
    return false;
}

}  // namespace yom::detail
