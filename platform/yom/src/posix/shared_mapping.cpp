/*
 * Maps memory that two processes share. One side creates a memfd, seals its size and lends out the
 * descriptor through ShareWith; the other builds its mapping from the descriptor it received, once
 * that has passed the checks. Each constructor owns its descriptor from the start and closes it
 * before throwing, because the destructor does not run for an object whose constructor failed.
 */
#include "shared_mapping.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include "yom/error.h"

namespace yom::detail {
namespace {

// F_SEAL_SEAL stops either side from adding more seals later, such as one against writing, which
// both sides need.
constexpr int kFixedSize = F_SEAL_SHRINK | F_SEAL_GROW | F_SEAL_SEAL;

std::uint8_t* Map(int descriptor, std::size_t size) {
    void* at = mmap(nullptr, size, PROT_READ | PROT_WRITE, MAP_SHARED, descriptor, 0);
    if (at == MAP_FAILED) {
        close(descriptor);
        throw Error(ErrorKind::Transport, "cannot map the shared memory");
    }
    return static_cast<std::uint8_t*>(at);
}

}  // namespace

SharedMapping::SharedMapping(std::size_t size) : m_data(nullptr), m_size(size), m_handle(-1) {
    int descriptor = memfd_create("yom-channel", MFD_CLOEXEC | MFD_ALLOW_SEALING);
    if (descriptor < 0) {
        throw Error(ErrorKind::Transport, "cannot create shared memory");
    }
    // Sealed at its size, so that the peer cannot shrink it under this side's accesses.
    if (ftruncate(descriptor, static_cast<off_t>(size)) != 0 ||
        fcntl(descriptor, F_ADD_SEALS, kFixedSize) != 0) {
        close(descriptor);
        throw Error(ErrorKind::Transport, "cannot size the shared memory");
    }
    m_data = Map(descriptor, size);
    m_handle = descriptor;
}

SharedMapping::SharedMapping(std::intptr_t received, std::uint32_t, std::size_t size)
    : m_data(nullptr), m_size(size), m_handle(-1) {
    int descriptor = static_cast<int>(received);
    if (descriptor < 0) {
        throw Error(ErrorKind::Transport, "no shared memory came with the offer");
    }
    struct stat info {};
    // Fails for a descriptor that does not support seals, which the check below then rejects.
    int seals = fcntl(descriptor, F_GET_SEALS);
    if (fstat(descriptor, &info) != 0 || !S_ISREG(info.st_mode) ||
        static_cast<std::size_t>(info.st_size) < size || seals < 0 ||
        (seals & F_SEAL_SHRINK) == 0) {
        close(descriptor);
        throw Error(ErrorKind::Transport, "the offered shared memory is not usable");
    }
    m_data = Map(descriptor, size);
    m_handle = descriptor;
}

SharedMapping::~SharedMapping() {
    munmap(m_data, m_size);
    close(static_cast<int>(m_handle));
}

std::uint32_t SharedMapping::ShareWith(std::uint32_t, std::intptr_t& attached) {
    // The descriptor is lent, not handed over: the mapping must live until it has been sent.
    attached = m_handle;
    return 0;
}

void DiscardReceived(std::intptr_t received) noexcept {
    // A negative value means that no descriptor came, so there is nothing to close.
    if (received >= 0) {
        close(static_cast<int>(received));
    }
}

std::uint32_t CurrentProcessId() noexcept {
    return static_cast<std::uint32_t>(getpid());
}

}  // namespace yom::detail
