/*
 * Feeds ParseCommandLine the given options behind an entry in the program name's place, and parses
 * an empty line on destruction.
 */
#include "tests/GfxDevice/opengles/support/TestSupportGLES.h"

#include "Runtime/Utilities/CommandLine.h"

ScopedCommandLineGLES::ScopedCommandLineGLES(std::initializer_list<const char*> options)
{
    m_Arguments.push_back("tests");
    m_Arguments.insert(m_Arguments.end(), options.begin(), options.end());
    ParseCommandLine(int32_t(m_Arguments.size()), m_Arguments.data());
}

ScopedCommandLineGLES::~ScopedCommandLineGLES() { ParseCommandLine(0, nullptr); }
