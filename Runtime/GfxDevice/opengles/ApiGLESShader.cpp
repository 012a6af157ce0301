// ApiGLES: shader objects and programs. Only compile and link status are
// read; a failure prints or logs the driver's own text and deletes the
// object, so the caller's handle reads none.
#include <cstring>

#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/GfxDevice/opengles/ApiGLES.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Shaders/Vocabulary/GraphicsCaps.h"
#include "Runtime/Utilities/StringUtilities.h"

namespace
{
// The order must match the stage indices TranslateGLES::GetShaderStage accepts, since CheckShader
// uses the index FindStage derives from it to pick a name.
const char* const kStageNames[] = {
    "vertex shader",
    "tessellation control shader",
    "tessellation evaluation shader",
    "geometry evaluation shader",
    "fragment evaluation shader",
    "compute evaluation shader",
};
constexpr int32_t kStageCount = int32_t(sizeof(kStageNames) / sizeof(kStageNames[0]));

// The stage index of a GL shader type; kStageCount when it is none of them.
int32_t FindStage(GLint shaderType)
{
    for (int32_t stage = 0; stage < kStageCount; ++stage)
        if (TranslateGLES::GetShaderStage(stage) == uint32_t(shaderType))
            return stage;
    return kStageCount;
}

bool IsValidName(GLuint name) { return name != 0 && name != kInvalidNameGLES; }

// A driver log of `length` bytes (the terminating zero included), read by
// `read` into engine memory.
template<class Read>
char* ReadInfoLog(GLint length, Read read)
{
    // One byte more than the driver reported is allocated, so there is room for a terminator at
    // text[length]. The caller frees the result with kMemTempAlloc.
    char* text = static_cast<char*>(TAVIX_MALLOC(kMemTempAlloc, size_t(length) + 1));
    GLsizei written = 0;
    read(length, &written, text);
    // With length 10 and 9 characters written, the zero goes to text[9]. A count outside 0 to
    // length gives an empty string instead of a write outside the block.
    text[written >= 0 && written <= length ? written : 0] = '\0';
    return text;
}
}

// Starts the compile without asking for the result; CheckShader reads that later.
GLuint ApiGLES::CreateShader(int32_t stage, const char* source)
{
    const GLuint shader = glCreateShader(TranslateGLES::GetShaderStage(stage));
    const GLchar* sources[] = {source};
    // Null lengths tell GL that the source is zero-terminated.
    glShaderSource(shader, 1, sources, nullptr);
    glCompileShader(shader);
    return shader;
}

bool ApiGLES::CheckShader(GLuint& shader)
{
    // Starting from 0 means a query that fails and writes nothing counts as a failed compile.
    GLint status = 0;
    glGetShaderiv(shader, GL_COMPILE_STATUS, &status);
    if (status == 1)
        return true;

    GLint length = 0;
    glGetShaderiv(shader, GL_INFO_LOG_LENGTH, &length);
    if (length > 0)
    {
        char* log = ReadInfoLog(length, [this, shader](GLint size, GLsizei* written, char* text) {
            glGetShaderInfoLog(shader, size, written, text);
        });
        GLint type = 0;
        // The stage is recovered from the shader object itself, so this has to happen before the
        // object is deleted.
        glGetShaderiv(shader, GL_SHADER_TYPE, &type);
        const int32_t stage = FindStage(type);
        PrintConsoleMessage("-------- Shader compilation failed\n");
        PrintMultilineToConsole(log);
        PrintConsoleMessage("-------- failed compiling:\n");
        if (stage < kStageCount)
            PrintMultilineToConsole(kStageNames[stage]);
        TAVIX_FREE(kMemTempAlloc, log);
    }
    else
        ErrorString("GLSL compilation failed, no infolog provided");

    DeleteShader(shader);
    // DeleteShader returns early for name 0, so this line also turns a shader that was never
    // created into the invalid handle.
    shader = kInvalidNameGLES;
    return false;
}

void ApiGLES::DeleteShader(GLuint& shader)
{
    if (!IsValidName(shader))
        return;
    glDeleteShader(shader);
    shader = kInvalidNameGLES;
}

// Attaches the stages that exist, with 0 meaning an absent one. The program is not linked yet;
// LinkProgram and then CheckProgram follow.
GLuint ApiGLES::CreateProgram(GLuint vertex, GLuint tessControl, GLuint tessEvaluation, GLuint geometry,
                              GLuint fragment)
{
    const GLuint program = glCreateProgram();
    // The hint takes effect at the next link, so it must be set before LinkProgram.
    if (m_Caps->gles.retrievesProgramBinaries && glProgramParameteri != nullptr)
        glProgramParameteri(program, GL_PROGRAM_BINARY_RETRIEVABLE_HINT, GL_TRUE);
    for (GLuint shader : {vertex, tessControl, tessEvaluation, geometry, fragment})
        if (shader != 0)
            glAttachShader(program, shader);
    return program;
}

GLuint ApiGLES::CreateEmptyProgram() { return glCreateProgram(); }

// Unlike CreateProgram this links at once, so CheckProgram can be called directly on the result.
GLuint ApiGLES::CreateComputeProgram(GLuint compute)
{
    const GLuint program = glCreateProgram();
    glAttachShader(program, compute);
    glLinkProgram(program);
    return program;
}

void ApiGLES::LinkProgram(GLuint program) { glLinkProgram(program); }

// Reads the link result, so it belongs after a link. On failure the program is deleted and the
// caller's handle becomes kInvalidNameGLES.
bool ApiGLES::CheckProgram(GLuint& program)
{
    GLint status = 0;
    glGetProgramiv(program, GL_LINK_STATUS, &status);
    if (status == 1)
        return true;

    GLint length = 0;
    glGetProgramiv(program, GL_INFO_LOG_LENGTH, &length);
    if (length > 0)
    {
        char* log = ReadInfoLog(length, [this, program](GLint size, GLsizei* written, char* text) {
            glGetProgramInfoLog(program, size, written, text);
        });
        ErrorString(FormatString("-------- GLSL link error: %s\n\n", log));
        TAVIX_FREE(kMemTempAlloc, log);
    }
    else
        ErrorString("-------- GLSL link failed, no info log provided.");

    DeleteProgram(program);
    program = kInvalidNameGLES;
    return false;
}

void ApiGLES::DeleteProgram(GLuint& program)
{
    if (!IsValidName(program))
        return;
    // GL keeps a program alive while it is in use, so it is released first. Resetting the cache
    // also stops a later program with the same name from being taken for the current one, and
    // returns draws to their normal topology.
    if (m_Program == program)
    {
        m_Program = 0;
        m_ProgramDrawsPatches = false;
        glUseProgram(0);
    }
    glDeleteProgram(program);
    program = kInvalidNameGLES;
}
