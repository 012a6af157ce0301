/*
 * Registers a static log callback on construction and removes it on destruction; the messages go
 * to one static list that all instances share, so creating a second collector empties the first
 * one's list.
 */
#pragma once
// Collects the messages logged while alive (main thread only).

#include <string>
#include <vector>

#include "Runtime/Utilities/GlobalCallbacks.h"

class LoggedMessages
{
public:
    LoggedMessages()
    {
        Store().clear();
        GlobalCallbacks::Get().log.Register(&OnLog);
    }
    ~LoggedMessages() { GlobalCallbacks::Get().log.Unregister(&OnLog); }

    const std::vector<std::string>& Get() const { return Store(); }

private:
    static void OnLog(const char* message, const char*, int32_t, bool) { Store().push_back(message); }
    static std::vector<std::string>& Store()
    {
        static std::vector<std::string> s_Messages;
        return s_Messages;
    }
};
