#include "Runtime/Utilities/CommandLine.h"

#include <cstring>

#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Utilities/StringUtilities.h"

namespace
{
int32_t s_Argc;
const char* const* s_Argv;
bool s_BatchMode;
bool s_Automated;
bool s_RunNativeTests;

bool IsOption(const char* argument, const char* name)
{
    return argument != nullptr && argument[0] == '-' && StrICmp(argument + 1, name) == 0;
}

const EngineCommandLineOption kEngineCommandLineOptions[] = {
    {"batchmode", false},       {"automated", false},     {"runNativeTests", false},
    {"stackTraceLogType", true}, {"fmoddebuglevel", true}, {"no-extensions", false},
    {"force-clamped", false},   {"force-desktop-glcontext", false},
};
}

const EngineCommandLineOption* GetEngineCommandLineOptions(size_t& count)
{
    count = sizeof(kEngineCommandLineOptions) / sizeof(kEngineCommandLineOptions[0]);
    return kEngineCommandLineOptions;
}

const EngineCommandLineOption* FindEngineCommandLineOption(const char* argument)
{
    for (const EngineCommandLineOption& option : kEngineCommandLineOptions)
        if (IsOption(argument, option.name))
            return &option;
    return nullptr;
}

int32_t GetCommandLineArgumentCount() { return s_Argc; }
const char* const* GetCommandLineArguments() { return s_Argc > 0 ? s_Argv : nullptr; }

void ParseCommandLine(int32_t argc, const char* const* argv)
{
    s_Argc = argv != nullptr && argc > 0 ? argc : 0;
    s_Argv = argv;
    s_BatchMode = HasCommandLineArgument("batchmode");
    s_Automated = HasCommandLineArgument("automated");
    s_RunNativeTests = HasCommandLineArgument("runNativeTests");

    if (HasCommandLineArgument("stackTraceLogType"))
    {
        std::string value = GetFirstValueForCommandLineArgument("stackTraceLogType");
        if (value == "None")
            SetStackTraceLogType(kStackTraceLogNone);
        else if (value == "ScriptOnly")
            SetStackTraceLogType(kStackTraceLogScriptOnly);
        else if (value == "Full")
            SetStackTraceLogType(kStackTraceLogFull);
    }
}

bool HasCommandLineArgument(const char* name)
{
    for (int32_t i = 0; i < s_Argc; ++i)
    {
        if (IsOption(s_Argv[i], name))
            return true;
    }
    return false;
}

std::vector<std::string> GetValuesForCommandLineArgument(const char* name)
{
    std::vector<std::string> values;
    for (int32_t i = 0; i < s_Argc; ++i)
    {
        if (!IsOption(s_Argv[i], name))
            continue;
        for (int32_t j = i + 1; j < s_Argc && s_Argv[j] != nullptr && s_Argv[j][0] != '-'; ++j)
            values.push_back(s_Argv[j]);
        break;
    }
    return values;
}

std::string GetFirstValueForCommandLineArgument(const char* name)
{
    std::vector<std::string> values = GetValuesForCommandLineArgument(name);
    return values.empty() ? std::string() : values[0];
}

bool IsInteractiveSession() { return !s_BatchMode && !s_Automated; }
bool IsRunningNativeTests() { return s_RunNativeTests; }
