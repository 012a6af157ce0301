// TavixEngine.Tests.TestLog: lets a C# test record what the engine logs
// while it runs, with each entry's mode and instance ID, which the log
// callbacks do not carry: a log entry hook (chained in front of the script
// runtime's) notes them for the entry the callbacks receive next on that
// thread. Entries written without the hook (managed exceptions) read mode 0
// and instance ID 0. Nothing is printed while recording.
#include "tests/ScriptApi/TestInternalCalls.h"

#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Mono/CommonScriptingClasses.h"
#include "Runtime/Mono/ScriptRuntime.h"
#include "Runtime/Mono/ScriptingManager.h"
#include "Runtime/Mono/ScriptingObjects.h"
#include "Runtime/Mono/ScriptingStrings.h"
#include "Runtime/Utilities/GlobalCallbacks.h"
#include "tests/Support/LogCapture.h"

namespace
{
struct RecordedEntry
{
    std::string message;
    std::string stackTrace;
    int32_t type;
    uint32_t mode;
    int32_t instanceID;
};

struct PendingEntry
{
    bool set = false;
    uint32_t mode = 0;
    int32_t instanceID = 0;
};

std::mutex s_Mutex;
std::vector<RecordedEntry> s_Entries;
std::unique_ptr<LogCapture> s_Capture;
LogEntryHook s_RuntimeHook = nullptr;
thread_local PendingEntry t_Pending;

void NoteEntry(const std::string& message, std::string& callbackStackTrace, std::string& consoleStackTrace,
               int32_t errorNum, std::string& file, int32_t& line, uint32_t mode, int32_t instanceID)
{
    t_Pending = {true, mode, instanceID};
    if (s_RuntimeHook != nullptr)
        s_RuntimeHook(message, callbackStackTrace, consoleStackTrace, errorNum, file, line, mode, instanceID);
}

void RecordEntry(const char* message, const char* stackTrace, int32_t type, bool)
{
    const PendingEntry pending = t_Pending;
    t_Pending = {};
    std::lock_guard<std::mutex> lock(s_Mutex);
    s_Entries.push_back({message, stackTrace, type, pending.set ? pending.mode : 0u,
                         pending.set ? pending.instanceID : 0});
}

void Begin()
{
    if (s_Capture != nullptr)
        return;
    s_Entries.clear();
    s_Capture = std::make_unique<LogCapture>();
    s_RuntimeHook = GetLogEntryHook();
    SetLogEntryHook(&NoteEntry);
    GlobalCallbacks::Get().log.Register(&RecordEntry);
}

// The entries since Begin, five strings each: message, stack trace, log type,
// mode (decimal) and instance ID.
ScriptingArray* End()
{
    if (s_Capture != nullptr)
    {
        GlobalCallbacks::Get().log.Unregister(&RecordEntry);
        SetLogEntryHook(s_RuntimeHook);
        s_Capture.reset();
    }
    std::vector<RecordedEntry> entries;
    {
        std::lock_guard<std::mutex> lock(s_Mutex);
        entries.swap(s_Entries);
    }
    ScriptingClass* stringClass = GetScriptingManager().GetCommonScriptingClasses().string;
    ScriptingArray* array = ScriptingArrayNew(stringClass, sizeof(void*), int32_t(entries.size() * 5));
    int32_t index = 0;
    for (const RecordedEntry& entry : entries)
    {
        const std::string fields[] = {entry.message, entry.stackTrace, std::to_string(entry.type),
                                      std::to_string(entry.mode), std::to_string(entry.instanceID)};
        for (const std::string& field : fields)
            ScriptingArraySetObjectElement(array, index++, reinterpret_cast<ScriptingObject*>(ScriptingStringNew(field.c_str())));
    }
    return array;
}
}

void RegisterLogTestCalls()
{
    ScriptingAddInternalCall("TavixEngine.Tests.TestLog::Begin", reinterpret_cast<const void*>(&Begin));
    ScriptingAddInternalCall("TavixEngine.Tests.TestLog::End", reinterpret_cast<const void*>(&End));
}
