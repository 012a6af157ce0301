/*
 * Connects the driver's debug messages to the console and the device's log lines to the driver.
 * Enable switches the output on, registers MessageCallback with this object as user data and then
 * sets the message filters. The callback reads the call site and the capabilities through that
 * pointer, so the object must stay at its address while it is registered. The text helpers turn GL
 * enums into words and give an empty string for unknown values, which keeps them valid for %s.
 */
#include "Runtime/GfxDevice/opengles/DebugGLES.h"

#include <cstring>

#include "Runtime/GfxDevice/opengles/ApiGLES.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Shaders/Vocabulary/GraphicsCaps.h"

namespace
{
// The message Tegra drivers send for every glClear.
constexpr GLuint kTegraClearMessageID = 131222;

const char* SourceText(GLenum source)
{
    switch (source)
    {
        case GL_DEBUG_SOURCE_API: return "OpenGL";
        case GL_DEBUG_SOURCE_WINDOW_SYSTEM: return "Windows";
        case GL_DEBUG_SOURCE_SHADER_COMPILER: return "Shader Compiler";
        case GL_DEBUG_SOURCE_THIRD_PARTY: return "Third Party";
        case GL_DEBUG_SOURCE_APPLICATION: return "Application";
        case GL_DEBUG_SOURCE_OTHER: return "Other";
        default: return "";
    }
}

const char* TypeText(GLenum type)
{
    switch (type)
    {
        case GL_DEBUG_TYPE_ERROR: return "error";
        case GL_DEBUG_TYPE_DEPRECATED_BEHAVIOR: return "deprecated behavior";
        case GL_DEBUG_TYPE_UNDEFINED_BEHAVIOR: return "undefined behavior";
        case GL_DEBUG_TYPE_PORTABILITY: return "portability";
        case GL_DEBUG_TYPE_PERFORMANCE: return "performance";
        case GL_DEBUG_TYPE_OTHER: return "message";
        case GL_DEBUG_TYPE_MARKER: return "marker";
        case GL_DEBUG_TYPE_PUSH_GROUP: return "push group";
        case GL_DEBUG_TYPE_POP_GROUP: return "pop group";
        default: return "";
    }
}

const char* SeverityText(GLenum severity)
{
    switch (severity)
    {
        case GL_DEBUG_SEVERITY_HIGH: return "high";
        case GL_DEBUG_SEVERITY_MEDIUM: return "medium";
        case GL_DEBUG_SEVERITY_LOW: return "low";
        case GL_DEBUG_SEVERITY_NOTIFICATION: return "notification";
        default: return "";
    }
}
}

DebugGLES::DebugGLES(ApiGLES& api) : m_Api(api) {}

void DebugGLES::Enable()
{
    const GraphicsCapsGLES& gles = m_Api.GetCaps().gles;
    // The general output switch belongs to the KHR interface; the synchronous one exists in the
    // older ARB interface too.
    if (gles.hasDebugKHR)
        m_Api.Enable(kCapDebugOutput);
    m_Api.Enable(kCapDebugOutputSynchronous);

    m_CallSite = DebugCallSiteGLES();
    if (m_Api.glDebugMessageCallback != nullptr)
        m_Api.glDebugMessageCallback(&DebugGLES::MessageCallback, this);
    if (m_Api.glDebugMessageControl == nullptr)
        return;
    // Order matters: everything is switched on first and the unwanted groups are taken out after
    // it. The reverse order would switch them back on.
    m_Api.glDebugMessageControl(GL_DONT_CARE, GL_DONT_CARE, GL_DONT_CARE, 0, nullptr, GL_TRUE);
    m_Api.glDebugMessageControl(GL_DONT_CARE, GL_DEBUG_TYPE_OTHER, GL_DEBUG_SEVERITY_LOW, 0, nullptr, GL_FALSE);
    // The notification severity and the group types are part of KHR, not of the older interface.
    if (gles.hasDebugKHR)
    {
        m_Api.glDebugMessageControl(GL_DONT_CARE, GL_DEBUG_TYPE_OTHER, GL_DEBUG_SEVERITY_NOTIFICATION, 0, nullptr, GL_FALSE);
        m_Api.glDebugMessageControl(GL_DONT_CARE, GL_DEBUG_TYPE_PUSH_GROUP, GL_DEBUG_SEVERITY_NOTIFICATION, 0, nullptr,
                                    GL_FALSE);
        m_Api.glDebugMessageControl(GL_DONT_CARE, GL_DEBUG_TYPE_POP_GROUP, GL_DEBUG_SEVERITY_NOTIFICATION, 0, nullptr,
                                    GL_FALSE);
    }
}

void DebugGLES::InsertMessage(const char* text)
{
    const GraphicsCapsGLES& gles = m_Api.GetCaps().gles;
    if (!gles.hasDebugOutput || text == nullptr || m_Api.glDebugMessageInsert == nullptr)
        return;
    // Either severity is one that Enable filters out for this type, so with its filters set the
    // lines do not come back through MessageCallback to the console.
    const GLenum severity = gles.hasDebugKHR ? GL_DEBUG_SEVERITY_NOTIFICATION : GL_DEBUG_SEVERITY_LOW;
    m_Api.glDebugMessageInsert(GL_DEBUG_SOURCE_APPLICATION, GL_DEBUG_TYPE_OTHER, 0, severity, GLsizei(std::strlen(text)),
                               text);
}

void GL_APIENTRY DebugGLES::MessageCallback(GLenum source, GLenum type, GLuint id, GLenum severity, GLsizei,
                                            const GLchar* message, const void* userParam)
{
    const DebugGLES* debug = static_cast<const DebugGLES*>(userParam);
    DebugCallSiteGLES callSite;
    bool isTegra = false;
    if (debug != nullptr)
    {
        callSite = debug->m_CallSite;
        isTegra = debug->m_Api.GetCaps().gles.isTegra;
    }
    // The function is checked for null before strcmp, which needs a real string. A message is
    // dropped when the id, the GPU and the calling function all match.
    if (id == kTegraClearMessageID && isTegra && callSite.function != nullptr &&
        std::strcmp(callSite.function, "glClear") == 0)
        return;
    PrintConsoleMessage("OPENGL DEBUG: %s: %s(%s) %d: %s (%s:%ld, %s)\n", SourceText(source), TypeText(type),
                        SeverityText(severity), int(id), message != nullptr ? message : "",
                        callSite.file != nullptr ? callSite.file : "", long(callSite.line),
                        callSite.function != nullptr ? callSite.function : "");
}
