#pragma once
// Small shell services: the crash hook, the forced crash, run-time method
// replacement on the shell's classes, and the shell's assertion.
//
// Crash hook: the process-wide handler for exceptions nothing caught
// (std::terminate's handler) logs the exception's type, its what() text and
// a backtrace to the system log and to stderr, then hands over to the
// handler installed before it, which ends the process as it would have.
// There is no signal handler: the script runtime owns SIGSEGV and friends.
//
// Method replacement: the shell's classes (views, view controllers) keep
// their instance methods in per-class tables, a class naming its base; a
// call looks the selector up in the class, then its bases.
//
// Main thread only (the crash hook runs on whichever thread terminates).

#include <cstdint>
#include <string>
#include <vector>

// Installs the crash hook, remembering the handler installed before; a
// second call keeps the first remembered handler.
void TavixInstallUncaughtExceptionHandler();
// The crash hook itself (the terminate handler).
[[noreturn]] void TavixUncaughtExceptionHandler();
// Ends the process at once as an abnormal termination, without clean-up.
[[noreturn]] void TavixForceCrash();

// A failed consistency check of the shell: logs "message" with the source
// unit and ends the process (abort).
void TavixShellAssert(bool condition, const char* message, const char* sourceUnit);

typedef void (*ShellMethod)();

// A shell class's method table: selector, implementation, type encoding.
class ShellClass
{
public:
    ShellClass(const char* name, const ShellClass* base) : m_Name(name), m_Base(base) {}

    const char* GetName() const { return m_Name; }
    const ShellClass* GetBase() const { return m_Base; }
    // The class's own entry, or null.
    ShellMethod GetOwnMethod(const char* selector) const;
    // The method a call finds: the class's own, else its nearest base's.
    ShellMethod FindMethod(const char* selector) const;
    const char* FindTypeEncoding(const char* selector) const;
    // Adds (false when the class already defines the selector) or replaces.
    bool AddMethod(const char* selector, ShellMethod method, const char* types);
    void ReplaceMethod(const char* selector, ShellMethod method, const char* types);

private:
    struct Entry
    {
        std::string selector;
        ShellMethod method;
        std::string types;
    };
    const Entry* FindOwn(const char* selector) const;

    const char* m_Name;
    const ShellClass* m_Base;
    std::vector<Entry> m_Methods;
};

// Gives the class its own implementation of a selector the class or a base
// already has (with that method's type encoding); the bases keep theirs. A
// selector nobody has fails the assertion "m".
void ObjCSetKnownInstanceMethod(ShellClass* klass, const char* selector, ShellMethod method);

void InstallHostCrashServices();
