/*
 * A capture swaps in its own console hook, which formats each line into a static list that the
 * accessors read back. The list is shared: constructing a second capture empties it for both, and
 * nested captures must end in reverse order to put the right hook back.
 */
#pragma once
// Captures console lines through the console hook for the lifetime of the
// object (the previous hook is restored afterwards).

#include <cstdarg>
#include <string>
#include <vector>

#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Utilities/StringUtilities.h"

struct ConsoleLine
{
    int32_t type;
    std::string text;
};

class ConsoleCapture
{
public:
    explicit ConsoleCapture(int handledResult = 0) : m_Previous(GetConsoleHook())
    {
        s_Lines.clear();
        s_Result = handledResult;
        SetConsoleHook(&Hook);
    }
    ~ConsoleCapture() { SetConsoleHook(m_Previous); }

    const std::vector<ConsoleLine>& Lines() const { return s_Lines; }
    std::string Text() const
    {
        std::string all;
        for (const ConsoleLine& line : s_Lines)
            all += line.text;
        return all;
    }
    void Clear() { s_Lines.clear(); }

private:
    static int Hook(int32_t type, const char* format, va_list args)
    {
        // Formatted now, as args is valid only during the call.
        s_Lines.push_back({type, VFormatString(format, args)});
        return s_Result;
    }

    LogConsoleHook m_Previous;
    static inline std::vector<ConsoleLine> s_Lines;
    static inline int s_Result = 0;
};
