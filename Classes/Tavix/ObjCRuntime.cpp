/*
 * Reports uncaught exceptions before the process ends, and keeps per-class tables of methods that
 * can be looked up and swapped at run time. InstallHostCrashServices hooks up the crash side: the
 * terminate handler and the function behind a forced crash. On the table side, FindMethod and
 * FindTypeEncoding climb from a class to its bases while additions and replacements touch the
 * class's own table, and ObjCSetKnownInstanceMethod combines the two.
 */
#include "Classes/Tavix/ObjCRuntime.h"

#include <cxxabi.h>
#include <execinfo.h>
#include <syslog.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <typeinfo>

#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Mono/LogBindings.h"
#include "Runtime/Utilities/StringUtilities.h"

namespace
{
std::terminate_handler s_PreviousHandler = nullptr;
bool s_Installed = false;

// The system log and stderr: the process is about to end, and whoever
// started it from a terminal should see why.
void WriteCrashText(const char* text)
{
    syslog(LOG_CRIT, "%s", text);
    std::fputs(text, stderr);
    std::fflush(stderr);
}
}

void TavixInstallUncaughtExceptionHandler()
{
    // A second install would record this handler as its own predecessor and lose the real one.
    if (s_Installed)
        return;
    s_Installed = true;
    s_PreviousHandler = std::set_terminate(&TavixUncaughtExceptionHandler);
}

void TavixUncaughtExceptionHandler()
{
    std::string type = "unknown";
    std::string reason = "";
    if (std::exception_ptr current = std::current_exception())
    {
        // Names the type even when it has no what(): a thrown int is reported as int.
        if (const std::type_info* info = abi::__cxa_current_exception_type())
        {
            int status = 0;
            char* demangled = abi::__cxa_demangle(info->name(), nullptr, nullptr, &status);
            // The string copies the name before the buffer, which __cxa_demangle allocates with
            // malloc, is freed; on failure the mangled name is used.
            type = status == 0 && demangled != nullptr ? demangled : info->name();
            std::free(demangled);
        }
        try
        {
            std::rethrow_exception(current);
        }
        catch (const std::exception& exception)
        {
            reason = exception.what();
        }
        catch (...)
        {
        }
    }
    else
    {
        type = "none";
        reason = "std::terminate was called without an exception";
    }
    void* frames[64];
    const int count = backtrace(frames, 64);
    std::string stack;
    if (char** symbols = backtrace_symbols(frames, count))
    {
        for (int i = 0; i < count; ++i)
            stack.append(symbols[i]).append("\n");
        // backtrace_symbols returns one block holding the array and its texts, so a single free
        // releases it all.
        std::free(symbols);
    }
    WriteCrashText(FormatString("Uncaught exception: %s: %s\n%s", type.c_str(), reason.c_str(), stack.c_str()).c_str());
    if (s_PreviousHandler != nullptr && s_PreviousHandler != &TavixUncaughtExceptionHandler)
        s_PreviousHandler();
    // A terminate handler must not return, so this ends the process if the previous one does.
    std::abort();
}

void TavixForceCrash()
{
    std::abort();
}

void TavixShellAssert(bool condition, const char* message, const char* sourceUnit)
{
    if (condition)
        return;
    ErrorString(FormatString("Assertion failed in %s: %s", sourceUnit, message));
    std::fflush(stdout);
    std::abort();
}

const ShellClass::Entry* ShellClass::FindOwn(const char* selector) const
{
    for (const Entry& entry : m_Methods)
        if (entry.selector == selector)
            return &entry;
    return nullptr;
}

ShellMethod ShellClass::GetOwnMethod(const char* selector) const
{
    const Entry* entry = FindOwn(selector);
    return entry != nullptr ? entry->method : nullptr;
}

ShellMethod ShellClass::FindMethod(const char* selector) const
{
    for (const ShellClass* klass = this; klass != nullptr; klass = klass->m_Base)
        if (const Entry* entry = klass->FindOwn(selector))
            return entry->method;
    return nullptr;
}

const char* ShellClass::FindTypeEncoding(const char* selector) const
{
    for (const ShellClass* klass = this; klass != nullptr; klass = klass->m_Base)
        if (const Entry* entry = klass->FindOwn(selector))
            return entry->types.c_str();
    return nullptr;
}

bool ShellClass::AddMethod(const char* selector, ShellMethod method, const char* types)
{
    // Only this class's own table is checked: a selector that a base has can still be added here,
    // which overrides it.
    if (FindOwn(selector) != nullptr)
        return false;
    m_Methods.push_back(Entry{selector, method, types != nullptr ? types : ""});
    return true;
}

void ShellClass::ReplaceMethod(const char* selector, ShellMethod method, const char* types)
{
    for (Entry& entry : m_Methods)
    {
        if (entry.selector == selector)
        {
            // The type encoding of the existing entry is kept; the types argument matters just for
            // a new one.
            entry.method = method;
            return;
        }
    }
    m_Methods.push_back(Entry{selector, method, types != nullptr ? types : ""});
}

void ObjCSetKnownInstanceMethod(ShellClass* klass, const char* selector, ShellMethod method)
{
    const char* types = klass != nullptr && selector != nullptr ? klass->FindTypeEncoding(selector) : nullptr;
    TavixShellAssert(types != nullptr, "m", "Classes/Tavix/ObjCRuntime");
    // The encoding is copied before the table may grow.
    const std::string encoding = types;
    // An inherited method gets an entry on klass and the base stays untouched; a method klass has
    // itself makes AddMethod return false, and its entry is replaced.
    if (!klass->AddMethod(selector, method, encoding.c_str()))
        klass->ReplaceMethod(selector, method, encoding.c_str());
}

void InstallHostCrashServices()
{
    TavixInstallUncaughtExceptionHandler();
    // A forced crash goes straight to abort, without the terminate handler's report.
    Seam<UnhandledExceptionSeams>().forceCrash = &TavixForceCrash;
}
