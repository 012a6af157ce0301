#pragma once
// Shared helpers of the object-core tests. The test program starts the object
// core the way the player does (see TestMain.cpp).

#include <string>

#include <gtest/gtest.h>

#include "Runtime/BaseClasses/InstanceID.h"

// The run-time instance-ID counter as the program found it, before any test.
extern InstanceID gInitialInstanceIDCounter;

// Collects what the log routine prints while it is alive.
class LogCapture
{
public:
    LogCapture()
    {
        testing::internal::CaptureStdout();
        testing::internal::CaptureStderr();
    }
    std::string Stop()
    {
        if (!m_Stopped)
        {
            m_Text = testing::internal::GetCapturedStdout();
            m_Text += testing::internal::GetCapturedStderr();
            m_Stopped = true;
        }
        return m_Text;
    }
    ~LogCapture() { Stop(); }

private:
    bool m_Stopped = false;
    std::string m_Text;
};

inline int CountOccurrences(const std::string& text, const std::string& what)
{
    int count = 0;
    for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + what.size()))
        ++count;
    return count;
}
