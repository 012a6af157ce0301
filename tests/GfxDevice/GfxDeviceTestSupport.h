#pragma once
// Shared pieces of the device suites: a log capture, a recording device with
// its log filtered by call name, and the capabilities restored after a test.

#include <mutex>
#include <string>
#include <vector>

#include "Runtime/GfxDevice/recording/RecordingGfxDevice.h"
#include "Runtime/Shaders/Vocabulary/GraphicsCaps.h"
#include "Runtime/Utilities/GlobalCallbacks.h"

// Collects every logged message while alive.
class GfxLogCapture
{
public:
    GfxLogCapture() { GlobalCallbacks::Get().log.Register(&OnLog); }
    ~GfxLogCapture()
    {
        GlobalCallbacks::Get().log.Unregister(&OnLog);
        Store().clear();
    }
    std::vector<std::string> Messages() const
    {
        std::lock_guard<std::mutex> lock(Mutex());
        return Store();
    }
    bool Contains(const std::string& text) const
    {
        for (const std::string& m : Messages())
            if (m.find(text) != std::string::npos)
                return true;
        return false;
    }

private:
    static void OnLog(const char* message, const char*, int32_t, bool)
    {
        std::lock_guard<std::mutex> lock(Mutex());
        Store().push_back(message);
    }
    static std::mutex& Mutex()
    {
        static std::mutex m;
        return m;
    }
    static std::vector<std::string>& Store()
    {
        static std::vector<std::string> s;
        return s;
    }
};

// The log entries whose call name starts with one of the prefixes.
inline std::vector<std::string> LogEntries(const RecordingGfxDevice& device, std::initializer_list<const char*> prefixes)
{
    std::vector<std::string> entries;
    for (const std::string& entry : device.GetLog())
        for (const char* prefix : prefixes)
            if (entry.rfind(prefix, 0) == 0)
            {
                entries.push_back(entry);
                break;
            }
    return entries;
}

// Restores the process-wide capabilities when the test ends.
class CapsRestorer
{
public:
    CapsRestorer() : m_Saved(GetGraphicsCaps()) {}
    ~CapsRestorer() { GetGraphicsCaps() = m_Saved; }

private:
    GraphicsCaps m_Saved;
};
