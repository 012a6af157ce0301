#pragma once
// DebugGLES: the GL debug facilities of one ApiGLES. A driver message
// callback prints driver messages to the console, and InsertMessage puts the
// device's own log lines into the driver's message stream. Both run only when
// the capabilities enable debug output (GraphicsCapsGLES::hasDebugOutput);
// object labels are ApiGLES::ObjectLabel.
//
// Threads: the GL thread; the driver calls the callback synchronously there
// (synchronous output is always switched on), so nothing is locked.

#include <cstdint>

#include "Runtime/GfxDevice/opengles/IncludesGLES.h"

class ApiGLES;

// Where a GL call was made; what the message callback prints as location.
// Nothing fills it yet, so messages print an empty location.
struct DebugCallSiteGLES
{
    const char* function = nullptr;
    const char* file = nullptr;
    int64_t line = 0;
};

class DebugGLES
{
public:
    explicit DebugGLES(ApiGLES& api);

    // Registers the message callback and chooses the messages it receives
    // (all but low-severity "other" messages; with the KHR interface also
    // without notifications of kind other, push group and pop group).
    void Enable();

    // One of the device's log lines into the driver's message stream; nothing
    // without debug output.
    void InsertMessage(const char* text);

    // The callback registered with the driver; userParam is the DebugGLES.
    static void GL_APIENTRY MessageCallback(GLenum source, GLenum type, GLuint id, GLenum severity, GLsizei length,
                                            const GLchar* message, const void* userParam);

    const DebugCallSiteGLES& GetCallSite() const { return m_CallSite; }
    DebugCallSiteGLES& GetCallSite() { return m_CallSite; }

private:
    ApiGLES& m_Api;
    DebugCallSiteGLES m_CallSite;
};
