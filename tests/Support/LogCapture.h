#pragma once
// Captures what the engine logs while a LogCapture is alive: every console
// line (through the console hook, formatted exactly as it would be printed)
// and every logged message (through the log callbacks, undecorated). Nothing
// is printed meanwhile unless the capture is made with a non-zero
// handledResult, which the hook returns (the engine then prints the line too).
//
// Header-only and needing only the base library, so every suite can use it.
// Any thread may log while a capture is alive. Captures nest: an inner one
// shares the outer one's record; the record is cleared when the outermost
// capture starts. The accessors are static (callable on an instance too) and
// read the record of the capture in progress, or of the last one.

#include <cstdarg>
#include <cstdint>
#include <mutex>
#include <string>
#include <vector>

#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Utilities/GlobalCallbacks.h"
#include "Runtime/Utilities/StringUtilities.h"

struct ConsoleLine
{
    int32_t type;
    std::string text;
};

inline int CountOccurrences(const std::string& text, const std::string& what)
{
    int count = 0;
    for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + what.size()))
        ++count;
    return count;
}

class LogCapture
{
public:
    explicit LogCapture(int handledResult = 0)
    {
        std::lock_guard<std::mutex> lock(s_Mutex);
        if (s_Depth++ == 0)
        {
            s_Lines.clear();
            s_Messages.clear();
            s_HandledResult = handledResult;
            s_PreviousHook = GetConsoleHook();
            SetConsoleHook(&ConsoleHook);
            GlobalCallbacks::Get().log.Register(&OnLog);
        }
    }
    ~LogCapture() { Stop(); }
    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;

    // Ends this capture; returns the console text.
    std::string Stop()
    {
        std::lock_guard<std::mutex> lock(s_Mutex);
        if (!m_Stopped)
        {
            m_Stopped = true;
            if (--s_Depth == 0)
            {
                SetConsoleHook(s_PreviousHook);
                GlobalCallbacks::Get().log.Unregister(&OnLog);
            }
        }
        return JoinedText();
    }

    // The console lines so far, with their console type.
    static std::vector<ConsoleLine> Lines()
    {
        std::lock_guard<std::mutex> lock(s_Mutex);
        return s_Lines;
    }
    // The console text so far.
    static std::string Text()
    {
        std::lock_guard<std::mutex> lock(s_Mutex);
        return JoinedText();
    }
    static int Count(const std::string& needle) { return CountOccurrences(Text(), needle); }
    // The messages logged so far, undecorated.
    static std::vector<std::string> Messages()
    {
        std::lock_guard<std::mutex> lock(s_Mutex);
        return s_Messages;
    }
    // How many logged messages equal the text.
    static int CountMessages(const std::string& message)
    {
        int count = 0;
        for (const std::string& logged : Messages())
            count += logged == message ? 1 : 0;
        return count;
    }
    static bool Contains(const std::string& message) { return CountMessages(message) > 0; }
    static void Clear()
    {
        std::lock_guard<std::mutex> lock(s_Mutex);
        s_Lines.clear();
        s_Messages.clear();
    }

private:
    static std::string JoinedText()
    {
        std::string all;
        for (const ConsoleLine& line : s_Lines)
            all += line.text;
        return all;
    }
    static int ConsoleHook(int32_t type, const char* format, va_list args)
    {
        ConsoleLine line{type, VFormatString(format, args)};
        std::lock_guard<std::mutex> lock(s_Mutex);
        s_Lines.push_back(std::move(line));
        return s_HandledResult;
    }
    static void OnLog(const char* message, const char*, int32_t, bool)
    {
        std::lock_guard<std::mutex> lock(s_Mutex);
        s_Messages.push_back(message);
    }

    bool m_Stopped = false;

    static inline std::mutex s_Mutex;
    static inline int s_Depth = 0;
    static inline int s_HandledResult = 0;
    static inline LogConsoleHook s_PreviousHook = nullptr;
    static inline std::vector<ConsoleLine> s_Lines;
    static inline std::vector<std::string> s_Messages;
};
