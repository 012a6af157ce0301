#pragma once
// Shared helpers of the object-core tests. The test program starts the object
// core the way the player does (see TestMain.cpp).

#include <string>

#include <gtest/gtest.h>

#include "Runtime/BaseClasses/InstanceID.h"

// The run-time instance-ID counter as the program found it, before any test.
extern InstanceID gInitialInstanceIDCounter;

// Collects the console lines the log routine writes while it is alive
// (nothing is printed meanwhile).
class LogCapture
{
public:
    LogCapture();
    ~LogCapture();
    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;
    // The lines written so far; capturing stops.
    std::string Stop();

private:
    bool m_Stopped = false;
};

inline int CountOccurrences(const std::string& text, const std::string& what)
{
    int count = 0;
    for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + what.size()))
        ++count;
    return count;
}
