#pragma once
// The process arguments, handed to the engine once at the very start. The
// vector is kept, not copied: the strings of main stay valid for the life of
// the process. An option is written "-" followed by its name; names compare
// case-insensitively (ASCII letters only).
//
// Options read here: "batchmode", "automated", "runNativeTests" (flags) and
// "stackTraceLogType" with one value "None", "ScriptOnly" or "Full" (given to
// SetStackTraceLogType). Other modules query their own options
// ("fmoddebuglevel" with a value, "no-extensions", "force-clamped",
// "force-desktop-glcontext"). GetEngineCommandLineOptions lists them all,
// so that a host can refuse options nobody reads.
//
// Threads: ParseCommandLine runs on the main thread before any other engine
// code; the queries may then be called from any thread.

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

void ParseCommandLine(int32_t argc, const char* const* argv);
// The arguments as handed over (count 0 and null before ParseCommandLine).
int32_t GetCommandLineArgumentCount();
const char* const* GetCommandLineArguments();

// True when any argument, the program path included, is "-" + name.
bool HasCommandLineArgument(const char* name);
// The arguments after the first "-" + name, up to the next one that begins
// with "-". A later repetition of the option adds nothing.
std::vector<std::string> GetValuesForCommandLineArgument(const char* name);
// The first of those values, or "".
std::string GetFirstValueForCommandLineArgument(const char* name);

// Every option the engine reads: its name (without the "-") and whether a
// value follows it. A module that reads a new option adds it here.
struct EngineCommandLineOption
{
    const char* name;
    bool takesValue;
};
const EngineCommandLineOption* GetEngineCommandLineOptions(size_t& count);
// The engine's option for an argument ("-" + name, compared as the engine
// compares names); null when the engine reads no such option.
const EngineCommandLineOption* FindEngineCommandLineOption(const char* argument);

// Neither batch mode nor automated.
bool IsInteractiveSession();
bool IsRunningNativeTests();
