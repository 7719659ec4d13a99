#pragma once

namespace host {

// The library's reference on itself while it has controls open. A host that unloads the library
// under open controls then leaves it loaded, with their windows, timers and messaging whole, so
// that nothing of it runs freed and the unload does not wait for its threads; a later load gets
// the same library, and the last stop lets it go.
class ModuleHold {
  public:
    ModuleHold() = default;
    ~ModuleHold() = default;
    ModuleHold(const ModuleHold&) = delete;
    ModuleHold& operator=(const ModuleHold&) = delete;

    // Takes the reference unless it is held.
    void Take() noexcept;
    // Gives the reference back. The caller runs on a call of the host, whose own reference keeps
    // the library loaded until that call returns.
    void Drop() noexcept;

  private:
    void* m_module = nullptr;
};

}  // namespace host
