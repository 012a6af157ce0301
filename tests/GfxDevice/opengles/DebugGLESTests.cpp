/*
 * Checks the GL debug output layer in both directions: driver messages turned into log lines, and
 * application messages and filters sent to the driver. The callback is called directly with chosen
 * arguments, with the debug object passed as user data, so those tests need no loaded entry
 * points. Inserting and enabling do need them and load a driver with the KHR interface first. The
 * call site kept in the debug object links the two sides, because a printed message names the GL
 * call noted there.
 */
#include <string>
#include <vector>

#include "Runtime/GfxDevice/opengles/DebugGLES.h"
#include "tests/GfxDevice/opengles/ScriptedApiFixture.h"
#include "tests/Support/LogCapture.h"

namespace
{
class DebugGLESTest : public ScriptedApiFixture
{
protected:
    // A driver with the KHR debug interface.
    void LoadWithDebugInterface()
    {
        // The extension must be reported before Load, otherwise the loader is not asked for the
        // KHR names and the slots stay empty.
        driver.extensions = {"GL_KHR_debug"};
        for (const char* name : {"glDebugMessageControlKHR", "glDebugMessageCallbackKHR", "glDebugMessageInsertKHR"})
            driver.ProvideThroughLoader(name);
        Load(2);
        // Loading may leave calls behind, and the tests compare the whole record.
        driver.calls.clear();
    }
};
}

TEST_F(DebugGLESTest, CallbackPrintsOneLinePerMessage)
{
    const struct
    {
        GLenum source, type, severity;
        GLuint id;
        const char* line;
    } cases[] = {
        {GL_DEBUG_SOURCE_OTHER, GL_DEBUG_TYPE_OTHER, GL_DEBUG_SEVERITY_LOW, 7,
         "OPENGL DEBUG: Other: message(low) 7: text (:0, )\n"},
        {GL_DEBUG_SOURCE_API, GL_DEBUG_TYPE_ERROR, GL_DEBUG_SEVERITY_HIGH, 1280,
         "OPENGL DEBUG: OpenGL: error(high) 1280: text (:0, )\n"},
        {GL_DEBUG_SOURCE_SHADER_COMPILER, GL_DEBUG_TYPE_POP_GROUP, GL_DEBUG_SEVERITY_NOTIFICATION, 0,
         "OPENGL DEBUG: Shader Compiler: pop group(notification) 0: text (:0, )\n"},
        {0x1234, 0x1234, 0x1234, 3, "OPENGL DEBUG: : () 3: text (:0, )\n"},
    };
    for (const auto& c : cases)
    {
        LogCapture capture;
        // The callback is static and finds its object through the last argument, the user pointer
        // that GL hands back unchanged.
        DebugGLES::MessageCallback(c.source, c.type, c.id, c.severity, 4, "text", &api.GetDebug());
        EXPECT_EQ(capture.Text(), c.line);
    }
}

TEST_F(DebugGLESTest, CallbackPrintsTheCallSite)
{
    // A reference into the debug object, so the assignment below changes what the callback prints.
    DebugCallSiteGLES& site = api.GetDebug().GetCallSite();
    site = {"glDrawArrays", "Draw.cpp", 42};
    LogCapture capture;
    DebugGLES::MessageCallback(GL_DEBUG_SOURCE_API, GL_DEBUG_TYPE_PERFORMANCE, 9, GL_DEBUG_SEVERITY_MEDIUM, 4, "slow",
                               &api.GetDebug());
    EXPECT_EQ(capture.Text(), "OPENGL DEBUG: OpenGL: performance(medium) 9: slow (Draw.cpp:42, glDrawArrays)\n");
}

// One message is dropped, and only when the device flag, the noted function and the id all match.
// Each further row breaks one condition: glClearColor shows that the whole name counts and not its
// beginning, and the null function shows that a missing call site must not be compared as text.
TEST_F(DebugGLESTest, TegraClearMessageIsDropped)
{
    const struct
    {
        bool tegra;
        const char* function;
        GLuint id;
        bool printed;
    } cases[] = {
        {true, "glClear", 131222, false},
        {false, "glClear", 131222, true},
        {true, "glClearColor", 131222, true},
        {true, nullptr, 131222, true},
        {true, "glClear", 131221, true},
    };
    for (const auto& c : cases)
    {
        caps.gles.isTegra = c.tegra;
        api.GetDebug().GetCallSite() = {c.function, nullptr, 0};
        LogCapture capture;
        DebugGLES::MessageCallback(GL_DEBUG_SOURCE_API, GL_DEBUG_TYPE_OTHER, c.id, GL_DEBUG_SEVERITY_LOW, 1, "m",
                                   &api.GetDebug());
        EXPECT_EQ(!capture.Text().empty(), c.printed) << (c.function ? c.function : "null") << " " << c.id;
    }
}

TEST_F(DebugGLESTest, InsertMessageOnlyWithDebugOutput)
{
    LoadWithDebugInterface();
    // The functions are loaded but the capability is off, so the message is dropped without a
    // call.
    api.GetDebug().InsertMessage("hello");
    EXPECT_TRUE(driver.calls.empty());

    caps.gles.hasDebugOutput = true;
    api.GetDebug().InsertMessage("hello");
    // KHR adds a notification severity, so the same message goes out as 0x826B instead of 0x9148
    // (low). The 5 in both calls is the length of the text.
    caps.gles.hasDebugKHR = true;
    api.GetDebug().InsertMessage("hello");
    EXPECT_EQ(driver.calls, (std::vector<std::string>{
                                "glDebugMessageInsertKHR(0x824A, 0x8251, 0x0, 0x9148, 5, \"hello\")",
                                "glDebugMessageInsertKHR(0x824A, 0x8251, 0x0, 0x826B, 5, \"hello\")",
                            }));
}

// The order of the control calls matters, since a later one overrides an earlier one for the
// messages it covers: first everything is switched on, then the unwanted kinds are switched off.
// 0x8242 makes the output synchronous, so a callback runs inside the GL call that caused it.
TEST_F(DebugGLESTest, EnableChoosesTheMessages)
{
    LoadWithDebugInterface();
    caps.gles.hasDebugOutput = true;
    api.GetDebug().Enable();
    EXPECT_EQ(driver.calls, (std::vector<std::string>{
                                "glEnable(0x8242)",
                                "glDebugMessageCallbackKHR(ptr, ptr)",
                                "glDebugMessageControlKHR(0x1100, 0x1100, 0x1100, 0, null, 0x1)",
                                "glDebugMessageControlKHR(0x1100, 0x8251, 0x9148, 0, null, 0x0)",
                            }));

    // KHR adds the general switch 0x92E0 in front, and it silences notifications of three types:
    // other (0x8251), push group (0x8269) and pop group (0x826A).
    caps.gles.hasDebugKHR = true;
    driver.calls.clear();
    api.GetDebug().Enable();
    EXPECT_EQ(driver.calls, (std::vector<std::string>{
                                "glEnable(0x92E0)",
                                "glEnable(0x8242)",
                                "glDebugMessageCallbackKHR(ptr, ptr)",
                                "glDebugMessageControlKHR(0x1100, 0x1100, 0x1100, 0, null, 0x1)",
                                "glDebugMessageControlKHR(0x1100, 0x8251, 0x9148, 0, null, 0x0)",
                                "glDebugMessageControlKHR(0x1100, 0x8251, 0x826B, 0, null, 0x0)",
                                "glDebugMessageControlKHR(0x1100, 0x8269, 0x826B, 0, null, 0x0)",
                                "glDebugMessageControlKHR(0x1100, 0x826A, 0x826B, 0, null, 0x0)",
                            }));
}
