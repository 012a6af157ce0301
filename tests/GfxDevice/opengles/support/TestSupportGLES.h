#pragma once
// The process command line for one test of the GL suites ("-force-clamped",
// "-no-extensions", ...); the empty command line again afterwards.

#include <initializer_list>
#include <vector>

class ScopedCommandLineGLES
{
public:
    explicit ScopedCommandLineGLES(std::initializer_list<const char*> options);
    ~ScopedCommandLineGLES();

private:
    std::vector<const char*> m_Arguments;
};
