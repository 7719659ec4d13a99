// The library loaded by its full path, used, unloaded and loaded again, as a plug-in host does:
// its functions by name, a control against the stand-in viewer of the test installation. An
// unload that does not return within a few seconds ends the test instead of hanging it.

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

#include <gtest/gtest.h>

#include "plain_host.h"
#include "quarnif.h"
#include "support/launch_environment.h"
#include "win32/windows_api.h"

#if !defined(_WIN32)
#include <dlfcn.h>
#include <unistd.h>
#endif

namespace {

// Long enough for a viewer started under wine.
constexpr int kLoadMilliseconds = 90000;
constexpr auto kUnloadPatience = std::chrono::seconds(5);

std::string LibraryFile() {
    return QUARN_LIBRARY_FILE;
}

// Ends the process when the work it watches does not finish in time: a hang fails the test.
class Watchdog {
  public:
    explicit Watchdog(const char* what) : m_what(what), m_thread([this] { Watch(); }) {}
    ~Watchdog() {
        {
            std::lock_guard<std::mutex> lock(m_lock);
            m_done = true;
        }
        m_finished.notify_one();
        m_thread.join();
    }
    Watchdog(const Watchdog&) = delete;
    Watchdog& operator=(const Watchdog&) = delete;

  private:
    void Watch() {
        std::unique_lock<std::mutex> lock(m_lock);
        if (!m_finished.wait_for(lock, kUnloadPatience, [this] { return m_done; })) {
            std::fprintf(stderr, "%s did not return in time\n", m_what);
            std::fflush(stderr);
#if defined(_WIN32)
            TerminateProcess(GetCurrentProcess(), 3);
#else
            _exit(3);
#endif
        }
    }

    const char* m_what;
    std::mutex m_lock;
    std::condition_variable m_finished;
    bool m_done = false;
    std::thread m_thread;
};

// The library as the system loaded it.
class Library {
  public:
    Library() {
#if defined(_WIN32)
        m_module = LoadLibraryExA(LibraryFile().c_str(), nullptr, LOAD_WITH_ALTERED_SEARCH_PATH);
#else
        m_module = dlopen(LibraryFile().c_str(), RTLD_NOW | RTLD_LOCAL);
#endif
    }
    ~Library() {
        Unload();
    }
    Library(const Library&) = delete;
    Library& operator=(const Library&) = delete;

    bool Loaded() const {
        return m_module != nullptr;
    }

    template <typename Function>
    Function Find(const char* name) const {
#if defined(_WIN32)
        return reinterpret_cast<Function>(
            reinterpret_cast<void (*)()>(GetProcAddress(static_cast<HMODULE>(m_module), name)));
#else
        return reinterpret_cast<Function>(dlsym(m_module, name));
#endif
    }

    // Unloads under the watchdog; true when the system says it did.
    bool Unload() {
        if (m_module == nullptr) {
            return true;
        }
        Watchdog watchdog("unloading the library");
        void* module = m_module;
        m_module = nullptr;
#if defined(_WIN32)
        return FreeLibrary(static_cast<HMODULE>(module)) != FALSE;
#else
        return dlclose(module) == 0;
#endif
    }

  private:
    void* m_module = nullptr;
};

// Whether the library is still in the process's memory.
bool InMemory() {
#if defined(_WIN32)
    return GetModuleHandleA(LibraryFile().c_str()) != nullptr;
#else
    void* module = dlopen(LibraryFile().c_str(), RTLD_NOW | RTLD_NOLOAD);
    if (module != nullptr) {
        dlclose(module);
    }
    return module != nullptr;
#endif
}

// Waits until the library has left the process's memory. On Windows the thread that waits for a
// stopped control's viewer holds the library until that viewer has ended.
bool Leaves() {
    const auto deadline = std::chrono::steady_clock::now() + kUnloadPatience;
    while (InMemory()) {
        if (std::chrono::steady_clock::now() >= deadline) {
            return false;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return true;
}

std::atomic<int> g_loaded{0};

void QUARNIF_CALL OnLoadComplete(void*) {
    ++g_loaded;
}

// A control of a loaded library, started and shown its window, up to its load-complete
// callback.
class Control {
  public:
    explicit Control(const Library& library)
        : m_stop(library.Find<decltype(&ctrlStopped)>("ctrlStopped")),
          m_window(plain_host::MakeWindow()) {
        const auto start = library.Find<decltype(&ctrlStarted)>("ctrlStarted");
        const auto onLoad = library.Find<decltype(&ctrlLoadCompleteCB)>("ctrlLoadCompleteCB");
        const auto windowCreated = library.Find<decltype(&ctrlWindowCreated)>("ctrlWindowCreated");
        if (start == nullptr || m_stop == nullptr || onLoad == nullptr ||
            windowCreated == nullptr || m_window == nullptr || !onLoad(&OnLoadComplete)) {
            return;
        }
        const int expected = g_loaded.load() + 1;
        m_handle = start(this, nullptr, 0);
        if (m_handle != nullptr) {
            windowCreated(m_handle, m_window, "main");
            m_loaded = plain_host::ServeUntil([expected] { return g_loaded.load() >= expected; },
                                              std::chrono::milliseconds(kLoadMilliseconds));
        }
    }
    ~Control() { DestroyWindow(m_window); }
    Control(const Control&) = delete;
    Control& operator=(const Control&) = delete;

    bool Loaded() const { return m_loaded; }
    ctrlHandle Handle() const { return m_handle; }
    bool Stop() { return m_stop != nullptr && m_stop(m_handle) != 0; }

  private:
    decltype(&ctrlStopped) m_stop;
    HWND m_window;
    ctrlHandle m_handle = nullptr;
    bool m_loaded = false;
};

class Unload : public ::testing::Test {
  protected:
    support::LaunchEnvironment m_viewer;
};

TEST_F(Unload, AfterTheLastStopTheLibraryGoesAndLoadsAgain) {
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        Library library;
        ASSERT_TRUE(library.Loaded());
        Control control(library);
        ASSERT_TRUE(control.Loaded());
        EXPECT_TRUE(control.Stop());
        EXPECT_TRUE(library.Unload());
        EXPECT_TRUE(Leaves()) << "the library goes once its last viewer has ended";
    }
}

// Unloaded under open controls, the library stays until they are stopped: none of its code may
// run freed, and a host that loads it again reaches the same controls.
TEST_F(Unload, WithAControlOpenItReturnsAndTheLibraryKeepsWorking) {
    auto library = std::make_unique<Library>();
    ASSERT_TRUE(library->Loaded());
    Control open(*library);
    ASSERT_TRUE(open.Loaded());
    EXPECT_TRUE(library->Unload());
    EXPECT_TRUE(InMemory());

    library = std::make_unique<Library>();
    ASSERT_TRUE(library->Loaded());
    Control again(*library);
    ASSERT_TRUE(again.Loaded());
    EXPECT_TRUE(again.Stop());
    const auto stop = library->Find<decltype(&ctrlStopped)>("ctrlStopped");
    ASSERT_NE(stop, nullptr);
    EXPECT_TRUE(stop(open.Handle()));
    EXPECT_TRUE(library->Unload());
    EXPECT_TRUE(Leaves()) << "the library goes once its last viewer has ended";
}

}  // namespace
