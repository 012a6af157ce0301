#pragma once
// The engine start-up the benchmarks that make engine objects share: memory
// first, as the player does, so that what the measured code allocates comes
// from the player's heaps; then the runtime initialisations and the class
// registry. It runs once per process, however many benchmarks ask for it.

#include <cstdarg>
#include <cstdint>

#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/BaseClasses/ClassRegistration.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/BaseClasses/MessageHandler.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Player/ClassList/ClassList.h"
#include "Runtime/Utilities/RuntimeInitializeAndCleanup.h"

namespace bench_engine
{
// Keeps the console clean where a benchmark logs on purpose or the device
// reports its capabilities.
inline int QuietConsole(int32_t, const char*, va_list)
{
    return 0;
}

struct StartOptions
{
    bool quietConsole = false;
    // The message handler and the manager context: whatever makes game
    // objects or sends messages needs them; bare device benchmarks do not.
    bool managers = true;
    // A benchmark's own classes, added to the registry with the built-in ones.
    void (*addClasses)() = nullptr;
};

// Answers true when it started the engine now, false when it already ran, so
// a caller's own set-up after it also runs once.
inline bool StartBenchEngine(const StartOptions& options = {})
{
    static bool s_Started = false;
    if (s_Started)
        return false;
    s_Started = true;
    InitializeMemory();
    if (options.quietConsole)
        SetConsoleHook(&QuietConsole);
    ExecuteRuntimeInitializations();
    RegisterClassList();
    if (options.addClasses != nullptr)
        options.addClasses();
    RegisterAllClasses();
    if (options.managers)
    {
        CreateMessageHandler();
        ManagerContext::Initialize();
    }
    InitializeAllClasses();
    PostInitializeAllClasses();
    if (options.managers)
        BuildMessageHandlerClassTables();
    return true;
}
} // namespace bench_engine
