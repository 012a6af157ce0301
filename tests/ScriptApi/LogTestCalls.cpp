// TavixEngine.Tests.TestLog: lets a C# test record what the engine logs
// while it runs, with each entry's mode and instance ID, which the log
// callback reads from the entry being written (GetCurrentLogEntry). Nothing
// is printed while recording.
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

std::mutex s_LogLogMutex;
std::vector<RecordedEntry> s_Entries;
std::unique_ptr<LogCapture> s_Capture;

void RecordEntry(const char* message, const char* stackTrace, int32_t type, bool)
{
    const LogEntry* entry = GetCurrentLogEntry();
    std::lock_guard<std::mutex> lock(s_LogLogMutex);
    s_Entries.push_back({message, stackTrace, type, entry != nullptr ? entry->mode : 0u,
                         entry != nullptr ? entry->instanceID : 0});
}

void BeginLogCapture()
{
    if (s_Capture != nullptr)
        return;
    s_Entries.clear();
    s_Capture = std::make_unique<LogCapture>();
    GlobalCallbacks::Get().log.Register(&RecordEntry);
}

// The entries since BeginLogCapture, five strings each: message, stack trace, log type,
// mode (decimal) and instance ID.
ScriptingArray* EndLogCapture()
{
    if (s_Capture != nullptr)
    {
        GlobalCallbacks::Get().log.Unregister(&RecordEntry);
        s_Capture.reset();
    }
    std::vector<RecordedEntry> entries;
    {
        std::lock_guard<std::mutex> lock(s_LogLogMutex);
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
    ScriptingAddInternalCall("TavixEngine.Tests.TestLog::Begin", reinterpret_cast<const void*>(&BeginLogCapture));
    ScriptingAddInternalCall("TavixEngine.Tests.TestLog::End", reinterpret_cast<const void*>(&EndLogCapture));
}
