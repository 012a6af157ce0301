#pragma once
// Records every GL call an ApiGLES makes: while the recorder lives, each
// non-null entry slot of the API object is a trampoline that logs the call
// ("glName(args)", GLCallFormat.h — the scripted driver's format) into
// `calls` and forwards it to the function the slot held (Mesa, or a scripted
// driver). Slots the driver left null stay null, so capability checks see
// the same table. The destructor puts the driver's functions back.
//
// One recorder at a time, on the GL thread.

#include <string>
#include <vector>

#include "Runtime/GfxDevice/opengles/ApiGLES.h"

class GLCallRecorderGLES
{
public:
    explicit GLCallRecorderGLES(ApiGLES& api);
    ~GLCallRecorderGLES();
    GLCallRecorderGLES(const GLCallRecorderGLES&) = delete;
    GLCallRecorderGLES& operator=(const GLCallRecorderGLES&) = delete;

    static GLCallRecorderGLES* Current();

    // The driver's functions (the slots as they were).
    const EntryPointsGLES& GetDriver() const { return m_Driver; }

    std::vector<std::string> calls;
    bool recording = true;  // false: calls are forwarded without being logged

    void Clear() { calls.clear(); }
    // Calls whose text starts with the prefix, in order.
    std::vector<std::string> CallsStartingWith(const std::string& prefix) const;
    int Count(const std::string& call) const;  // exact matches
    // Every call, one per line.
    std::string Text() const;

private:
    ApiGLES& m_Api;
    EntryPointsGLES m_Driver;
};
