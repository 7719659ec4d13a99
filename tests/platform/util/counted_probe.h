#pragma once

#include "yu/ref_counted.h"

namespace testing_support {

// Counted objects that report their destruction and can refuse it in their zero hook, shaped like
// the remote interfaces: two interfaces sharing yu::RefCounted as a virtual base.
struct Events {
    int hookCalls = 0;
    int destroyed = 0;
};

class FirstInterface : public virtual yu::RefCounted {
  public:
    virtual int First() const = 0;
};

class SecondInterface : public virtual yu::RefCounted {
  public:
    virtual int Second() const = 0;
};

class Probe : public FirstInterface, public SecondInterface {
  public:
    Probe(Events& events, bool allowDestruction)
        : m_events(events), m_allowDestruction(allowDestruction) {}
    ~Probe() override { ++m_events.destroyed; }

    bool ZeroReferenceCountHook() override {
        ++m_events.hookCalls;
        return m_allowDestruction;
    }
    void AllowDestruction() { m_allowDestruction = true; }

    int First() const override { return 1; }
    int Second() const override { return 2; }

  private:
    Events& m_events;
    bool m_allowDestruction;
};

}  // namespace testing_support
