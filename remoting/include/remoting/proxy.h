#pragma once

// The client proxy, its factory and its registrar, as every generated interface source file
// builds them from its InterfaceInfo.

#include <atomic>
#include <cstdint>

#include "remoting/call.h"
#include "remoting/call_mode.h"
#include "yom/message.h"
#include "yom/proxy_factory.h"
#include "yom/proxy_object.h"
#include "yu/common_allocator.h"
#include "yu/symbol.h"

namespace remoting {

// One position of a factory's method table.
struct MethodEntry {
    const yu::Symbol* selector;
    int tag;
};

// What a proxy and its factory answer about their interface.
struct InterfaceInfo {
    const char* proxyClassName;
    // The interface's name text, then its base interfaces' in declaration order.
    const char* const* classNames;
    int classCount;
    // The selectors of the interface and its bases in ascending byte order.
    const MethodEntry* methods;
    int methodCount;
};

std::int16_t BaseClassOffsetByName(const InterfaceInfo& info, const yu::Symbol& name);
int GetBaseClassParent(const InterfaceInfo& info, int index);
yu::Symbol GetBaseClass(const InterfaceInfo& info, int index);
yu::Symbol GetMethodName(const InterfaceInfo& info, int position);
int GetMethodTag(const InterfaceInfo& info, int position);
// A proxy never accepts incoming messages.
[[noreturn]] void RefuseProxyMessage(const InterfaceInfo& info);

// The client proxy of Interface: every method is one Call, with the tag that the method has in
// Interface, whichever interface view it is called through.
template <class Interface, const InterfaceInfo& Info>
class Proxy : public Interface, public yom::ProxyObject {
  public:
    using InterfaceType = Interface;

    Proxy(std::int16_t value, yom::RebindTable* table) : yom::ProxyObject(value, table) {}

    std::int16_t BaseClassOffsetByName(const yu::Symbol& name) const override {
        return remoting::BaseClassOffsetByName(Info, name);
    }
    int GetBaseClassCount() const override { return Info.classCount; }
    int GetBaseClassParent(int index) const override {
        return remoting::GetBaseClassParent(Info, index);
    }
    yu::Symbol GetBaseClass(int index) const override {
        return remoting::GetBaseClass(Info, index);
    }
    void HandleMessage(const yom::MessagePtr&) override { RefuseProxyMessage(Info); }

  protected:
    template <class Result, class... Arguments>
    Result Call(int tag, CallMode mode, Arguments&&... arguments) {
        return CallRemote<Result>(*this, tag, mode, std::forward<Arguments>(arguments)...);
    }
};

// Gives storage taken from the common allocator back unless released.
class AllocatorStorage {
  public:
    explicit AllocatorStorage(std::size_t size)
        : m_memory(yu::CommonAllocatorImpl::Allocate(size)), m_size(size) {}
    AllocatorStorage(const AllocatorStorage&) = delete;
    AllocatorStorage& operator=(const AllocatorStorage&) = delete;
    ~AllocatorStorage() { yu::CommonAllocatorImpl::Free(m_memory, m_size); }

    void* Get() const noexcept { return m_memory; }
    void Release() noexcept { m_memory = nullptr; }

  private:
    void* m_memory;
    std::size_t m_size;
};

// A new object of T in the common allocator, or null when the allocator has no storage.
template <class T, class... Arguments>
T* NewInCommonStorage(Arguments&&... arguments) {
    AllocatorStorage storage(sizeof(T));
    if (storage.Get() == nullptr) {
        return nullptr;
    }
    T* const object = new (storage.Get()) T(std::forward<Arguments>(arguments)...);
    storage.Release();
    return object;
}

template <class ProxyClass, const InterfaceInfo& Info>
class ProxyFactoryOf : public yom::ProxyFactory {
  public:
    yu::Symbol GetInterfaceName() const override {
        return ProxyClass::InterfaceType::InterfaceName();
    }
    yom::ProxyObject* CreateProxy(std::int16_t value, std::uint32_t host) override {
        AllocatorStorage storage(sizeof(ProxyClass));
        if (storage.Get() == nullptr) {
            return nullptr;
        }
        yom::RebindTable* const table = GetRebindTableForHost(host);
        ProxyClass* const proxy = new (storage.Get()) ProxyClass(value, table);
        storage.Release();
        return proxy;
    }
    int GetMethodCount() const override { return Info.methodCount; }
    yu::Symbol GetMethodName(int position) const override {
        return remoting::GetMethodName(Info, position);
    }
    int GetMethodTag(int position) const override { return remoting::GetMethodTag(Info, position); }
};

// Stores the factory in slot and offers it to the factory map; nothing when factory is null.
void RegisterFactory(std::atomic<yom::ProxyFactory*>& slot, yom::ProxyFactory* factory);

// How a factory is withdrawn from the factory map; may throw yp::DeadReference at unload.
using WithdrawFactory = void (*)(yom::ProxyFactory* factory);
void WithdrawFromFactoryMap(yom::ProxyFactory* factory);

// Takes the factory out of slot with one compare-exchange (of any number of callers exactly one
// gets it), withdraws it (yp::DeadReference is swallowed, nothing else) and deletes it, whether
// or not the withdrawal threw.
void UnregisterFactory(std::atomic<yom::ProxyFactory*>& slot,
                       WithdrawFactory withdraw = &WithdrawFromFactoryMap);

// One static object per interface source file: registers the file's factory at load and
// unregisters it at unload.
template <class Factory>
class ProxyFactoryRegistrar {
  public:
    ProxyFactoryRegistrar() { RegisterFactory(s_factory, NewInCommonStorage<Factory>()); }
    ProxyFactoryRegistrar(const ProxyFactoryRegistrar&) = delete;
    ProxyFactoryRegistrar& operator=(const ProxyFactoryRegistrar&) = delete;
    ~ProxyFactoryRegistrar() { UnregisterFactory(s_factory); }

  private:
    static inline std::atomic<yom::ProxyFactory*> s_factory{nullptr};
};

}  // namespace remoting
