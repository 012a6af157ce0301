#pragma once
// Small helpers of the GL suites: console and log capture, a command line
// set for one test.

#include <cstdarg>
#include <initializer_list>
#include <string>
#include <vector>

// Collects console lines (PrintConsoleMessage) and logged messages while
// alive; nothing is printed meanwhile.
class ConsoleCaptureGLES
{
public:
    ConsoleCaptureGLES();
    ~ConsoleCaptureGLES();
    const std::string& Console() const;               // every console line, concatenated
    const std::vector<std::string>& Errors() const;   // logged messages with the error bit
    bool ConsoleContains(const std::string& text) const { return Console().find(text) != std::string::npos; }
};

// The process command line for one test: "-force-clamped" and the like.
class ScopedCommandLineGLES
{
public:
    explicit ScopedCommandLineGLES(std::initializer_list<const char*> options);
    ~ScopedCommandLineGLES();

private:
    std::vector<const char*> m_Arguments;
};
