#pragma once
// A GL driver made of plain data, for tests that need a driver Mesa cannot
// play: texts, an extension list, integer limits, and which function names
// it exports (found by the exported lookup) or hands out only through its
// extension loader. While one is alive it is the process's GL name lookup.
//
// Every function it hands out logs its call ("glName(args)", GLCallFormat.h)
// into `calls` and returns zero; glGetString, glGetStringi and glGetIntegerv
// answer from the data (glGetIntegerv leaves the output alone for a name it
// does not know, as real drivers do). Object creation hands out fresh names
// (glGen*, glCreateShader, glCreateProgram); glGetTexParameteriv,
// glGetShaderiv, glGetProgramiv, glGetInternalformativ and
// glGetFramebufferAttachmentParameteriv answer `parameters` by parameter
// name; glCheckFramebufferStatus answers `framebufferStatus`;
// glIsVertexArray knows the vertex arrays it made and has not deleted. A suffixed name (…EXT, …OES, …KHR,
// …ARB, …NV, …IMG, …APPLE) is a function of its own, distinct from the
// unsuffixed one, so tests can tell which one landed in a slot.
//
// One at a time, on the test's thread.

#include <map>
#include <set>
#include <string>
#include <vector>

#include "Runtime/GfxDevice/opengles/IncludesGLES.h"

class ScriptedDriverGLES
{
public:
    // Exports every core name of the entry list.
    ScriptedDriverGLES();
    ~ScriptedDriverGLES();
    ScriptedDriverGLES(const ScriptedDriverGLES&) = delete;
    ScriptedDriverGLES& operator=(const ScriptedDriverGLES&) = delete;

    static ScriptedDriverGLES* Current();

    std::string vendor = "Scripted Vendor";
    std::string renderer = "Scripted Renderer";
    std::string version = "OpenGL ES 3.0 Scripted 1.0";
    bool answersStrings = true;              // false: glGetString answers null (no context)
    std::vector<std::string> extensions;     // glGetStringi, and joined by blanks for glGetString
    std::map<GLenum, GLint> integers;        // glGetIntegerv
    std::map<GLenum, GLint> parameters;      // object and format queries, by parameter name
    GLenum framebufferStatus = GL_FRAMEBUFFER_COMPLETE;
    GLuint nextName = 1;                     // the next object name handed out
    std::set<GLuint> vertexArrays;           // made and not deleted

    void Export(const char* name) { m_Exported.insert(name); }
    void Unexport(const char* name) { m_Exported.erase(name); }
    void ProvideThroughLoader(const char* name) { m_Loader.insert(name); }

    // The function this driver hands out for the name (null when the name is
    // not an entry of the list nor a suffixed form of one).
    static void* FunctionFor(const char* name);

    std::vector<std::string> exportedLookups;  // names asked of the exported lookup, in order
    std::vector<std::string> loaderLookups;    // names asked of the extension loader
    std::vector<std::string> calls;            // GL calls made

    // Calls whose text starts with the prefix.
    std::vector<std::string> CallsStartingWith(const char* prefix) const;

private:
    static void* ExportedLookup(const char* name);
    static void* LoaderLookup(const char* name);

    std::set<std::string> m_Exported;
    std::set<std::string> m_Loader;
};
