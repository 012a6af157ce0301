/*
 * Redraws recorded Metal render passes with OpenGL ES 3 on an EGL context without a surface, and
 * writes the resulting pixels back into the Metal textures. Starting it registers an observer,
 * which passes a range of commands to ReplayPass. That method sets up the targets, walks the
 * commands into GL state and a ReplayPassState, draws, then reads the colour targets back. GL
 * objects are made on first use and cached under the address of their Metal object; each record
 * holds a reference, and Prune drops the record once that reference is the last. GL calls belong
 * between MakeCurrent and RestoreCurrent.
 */
#include "Runtime/Platform/Metal/ReplayGLES/ReplayGLES.h"

#include <EGL/egl.h>
#include <EGL/eglext.h>
#include <GLES3/gl3.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/GfxDevice/opengles/GlslSourceGLES.h"
#include "Runtime/Image/HalfFloat.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Platform/Metal/MetalCommandBuffer.h"
#include "Runtime/Platform/Metal/ReplayGLES/MetalGlslTwin.h"
#include "Runtime/Platform/Metal/ReplayGLES/ReplayFormatsGLES.h"
#include "Runtime/Utilities/StringUtilities.h"

// GL_EXT_texture_filter_anisotropic (not in the core ES 3 header).
const GLenum kReplayTextureMaxAnisotropy = 0x84FE;
const GLenum kReplayMaxTextureMaxAnisotropy = 0x84FF;

namespace
{
// Metal's vertex stage ends in its own clip space: the twin's main runs
// first, then depth 0..1 becomes GL's -1..1. Targets are drawn the way up
// GL draws them (the image's top row last in memory, as the OpenGL ES
// device draws), so rasterisation and interpolation round as they do
// there: a target's GL copy holds its rows bottom first while it is drawn
// into, and top first (Metal's order, as texture coordinates read them)
// while it is sampled.
const char kReplayMainName[] = "xlatReplayTwinMain";
// GL clips z to -w..w where Metal clips it to 0..w. With w = 2, a Metal z of 0 becomes -2, 1
// becomes 0 and 2 stays 2. The call repeats the text of kReplayMainName, so the two have to change
// together.
const char kReplayVertexEnd[] =
    "\nvoid main()\n"
    "{\n"
    "    xlatReplayTwinMain();\n"
    "    gl_Position.z = 2.0 * gl_Position.z - gl_Position.w;\n"
    "}\n";

// Vertex-stage textures sit above the fragment stage's units.
constexpr GLuint kReplayVertexTextureUnitBase = 16;
// Sizes the buffer slots of each stage in ReplayPassState; a command that names a higher index is
// ignored.
constexpr int kReplayBufferIndices = 31;
// Also bounds the fragment stage's texture units: indices 0 to 15 stay clear of the vertex stage's
// units, which begin at 16.
constexpr int kReplayTextureIndices = 16;

// The GL copy of one Metal texture. version and bottomFirst together say what the copy holds now,
// and Mirror uploads again when either differs from what is asked.
struct ReplayTextureMirror
{
    // Keeps the Metal texture alive, so its address, which is the map's key, cannot pass to
    // another texture while this record exists.
    MetalRef<MTLTexture> texture;
    GLuint name = 0;
    GLenum target = GL_TEXTURE_2D;
    uint64_t version = 0;
    bool bottomFirst = false;  // rows as drawn into (true) or as sampled
    MetalFormatGLES format;
    bool usable = false;
    // A multisampled texture is drawn into a multisampled renderbuffer (as
    // the OpenGL ES device draws a multisampled display) and resolved into
    // the texture's copy at the pass's end: samples and their resolve as
    // that device's.
    GLuint samplesRenderbuffer = 0;
    GLsizei samples = 0, samplesWidth = 0, samplesHeight = 0;
};

// The GL copy of one buffer. pass starts at 0 and the serial is at least 1 while a pass replays,
// so the first use uploads.
struct ReplayBufferMirror
{
    MetalRef<MTLBuffer> buffer;
    GLuint name = 0;
    uint64_t pass = 0;  // the pass it was last uploaded for
};

// Depth and stencil live in GL alone. They are neither uploaded nor read back, so this
// renderbuffer is what carries depth from one pass to the next.
struct ReplayDepthTarget
{
    MetalRef<MTLTexture> texture;
    GLuint renderbuffer = 0;
    bool stencil = false;
};

void DeleteReplayMirror(ReplayTextureMirror& mirror)
{
    glDeleteTextures(1, &mirror.name);
    if (mirror.samplesRenderbuffer != 0)
        glDeleteRenderbuffers(1, &mirror.samplesRenderbuffer);
}

// One active GLSL uniform matched by name to a Metal argument. value gives the type, count and
// offset of its bytes in the buffer.
struct ReplayUniform
{
    GLint location = -1;
    GLenum glType = 0;
    GLint arraySize = 1;
    int stage = 0;  // 0 vertex, 1 fragment: whose buffer 0 holds it
    MetalFunctionValue value;
};

struct ReplaySamplerUniform
{
    GLint location = -1;
    int stage = 1;
    uint32_t textureIndex = 0;
    // -1 makes ApplyUniforms take the sampler bound at the texture's own index.
    int32_t samplerIndex = -1;
};

struct ReplayAttribute
{
    GLint location = -1;
    int32_t metalIndex = -1;  // -1: the Metal function names no such input
};

// program stays 0 for a pipeline that could not be built. The record is kept all the same, so the
// build is not tried again at each draw.
struct ReplayProgram
{
    MetalRef<MTLRenderPipelineState> pipeline;
    GLuint program = 0;
    std::vector<ReplayUniform> uniforms;
    std::vector<ReplaySamplerUniform> samplers;
    std::vector<ReplayAttribute> attributes;
};

struct ReplaySampler
{
    MetalRef<MTLSamplerState> state;
    GLuint name = 0;
};

struct ReplayBinding
{
    // Not retained: the pointer comes from a recorded command and is used only while that pass
    // replays.
    MTLBuffer* buffer = nullptr;
    uint64_t offset = 0;
};

// What the encoder has set within the current pass.
struct ReplayPassState
{
    MTLRenderPipelineState* pipeline = nullptr;
    // The first index is the stage, 0 for vertex and 1 for fragment, here and in the two arrays
    // below.
    ReplayBinding buffers[2][kReplayBufferIndices];
    MTLTexture* textures[2][kReplayTextureIndices] = {};
    MTLSamplerState* samplers[2][kReplayTextureIndices] = {};
    const MTLDepthStencilDescriptor* depthStencil = nullptr;
    uint32_t stencilReference = 0;
    bool hasDepth = false;
    bool hasStencil = false;
};

// Owns the EGL context and the GL objects made in it. The maps are node based, so record pointers
// returned by Mirror and Program stay valid when later lookups add entries.
class MetalReplayGLES
{
public:
    bool Start();
    void Stop();
    void ReplayPass(MTLCommandBuffer& buffer, size_t begin, size_t end);
    MetalReplayStats stats;

private:
    bool MakeCurrent();
    void RestoreCurrent();
    void Prune();
    // The GL copy with its rows in the order the use needs (bottomFirst:
    // drawn into), uploaded again when the contents or the order changed.
    ReplayTextureMirror* Mirror(MTLTexture* texture, bool bottomFirst = false);
    GLuint BufferName(MTLBuffer* buffer);
    GLuint SamplerName(MTLSamplerState* state);
    ReplayProgram* Program(MTLRenderPipelineState* pipeline);
    bool BuildProgram(ReplayProgram& record);
    bool SetUpTargets(const MTLRenderPassDescriptor& pass, ReplayPassState& state, GLsizei& width, GLsizei& height);
    void ReadBackTargets(const MTLRenderPassDescriptor& pass);
    // Attaches the multisampled renderbuffer of a multisampled colour
    // texture, holding the pass's loaded contents.
    void AttachSamples(ReplayTextureMirror& mirror, const MTLRenderPassColorAttachmentDescriptor& color, GLenum point);
    void ApplyPipeline(const MTLRenderPipelineState& pipeline);
    void ApplyDepthStencil(const ReplayPassState& state);
    void Draw(const MetalCommand& command, ReplayPassState& state);
    bool SetUpVertexInputs(const ReplayProgram& program, const ReplayPassState& state, uint64_t instances);
    void ApplyUniforms(const ReplayProgram& program, const ReplayPassState& state);
    void Refuse(const MTLRenderPipelineState* pipeline, const std::string& why);
    // Metal counts rows from the top, GL from the bottom.
    GLint RowFromBottom(GLint top, GLsizei height) const { return GLint(m_PassHeight) - top - GLint(height); }
    // The image is the same way up in both: windings name the same turn.
    static GLenum FrontFace(uint64_t winding) { return winding == MTLWindingClockwise ? GL_CW : GL_CCW; }

    EGLDisplay m_Display = EGL_NO_DISPLAY;
    EGLContext m_Context = EGL_NO_CONTEXT;
    // The caller's EGL binding, saved by MakeCurrent and put back by RestoreCurrent. There is one
    // slot for it, so the two calls have to pair up without nesting: a second MakeCurrent would
    // overwrite what the first one saved.
    EGLDisplay m_PreviousDisplay = EGL_NO_DISPLAY;
    EGLContext m_PreviousContext = EGL_NO_CONTEXT;
    EGLSurface m_PreviousDraw = EGL_NO_SURFACE;
    EGLSurface m_PreviousRead = EGL_NO_SURFACE;
    GLuint m_Framebuffer = 0;
    // The draw side of a multisampled pass's resolve.
    GLuint m_ResolveFramebuffer = 0;
    GLuint m_VertexArray = 0;
    GLuint m_DefaultSampler = 0;
    // GL_EXT_texture_filter_anisotropic's largest level; 1 without it.
    GLint m_MaxAnisotropy = 1;
    GLint m_AttributeCount = 16;
    // The height of the last pass whose targets were set up. RowFromBottom depends on it, so
    // SetUpTargets has to store it before a viewport or scissor command is replayed.
    GLsizei m_PassHeight = 0;
    // Goes up once per replayed pass. BufferName compares it with a buffer's own mark to tell
    // whether the copy is from this pass.
    uint64_t m_PassSerial = 0;
    std::unordered_map<const MTLTexture*, ReplayTextureMirror> m_Textures;
    std::unordered_map<const MTLBuffer*, ReplayBufferMirror> m_Buffers;
    std::unordered_map<const MTLTexture*, ReplayDepthTarget> m_Depths;
    std::unordered_map<const MTLRenderPipelineState*, ReplayProgram> m_Programs;
    std::unordered_map<const MTLSamplerState*, ReplaySampler> m_Samplers;
    // Pipelines whose refusal has been logged, so that the message appears once and not at each
    // draw. Prune erases the entry along with the pipeline, because a later pipeline may get the
    // same address.
    std::unordered_set<const MTLRenderPipelineState*> m_Reported;
    // Holds plain formats from Mirror and formats with bit 40 set from SetUpTargets, so each of
    // the two messages can appear once for the same format.
    std::unordered_set<MTLPixelFormat> m_ReportedFormats;
};

// Null while the replay is not running.
MetalReplayGLES* s_MetalReplay = nullptr;

void ReplayPassObserver(MTLCommandBuffer& buffer, size_t begin, size_t end)
{
    if (s_MetalReplay != nullptr)
        s_MetalReplay->ReplayPass(buffer, begin, end);
}

// --- Translation ----------------------------------------------------------------------------

GLenum ReplayCompare(uint64_t function)
{
    // Indexed by Metal's numeric enum value, so the order has to follow MTLCompareFunction: 3,
    // less or equal, gives GL_LEQUAL. A value out of range lets the test pass.
    static const GLenum kCompare[8] = {GL_NEVER,   GL_LESS,     GL_EQUAL,  GL_LEQUAL,
                                       GL_GREATER, GL_NOTEQUAL, GL_GEQUAL, GL_ALWAYS};
    return function < 8 ? kCompare[function] : GL_ALWAYS;
}

GLenum ReplayStencilOperation(uint64_t operation)
{
    // Metal keeps clamping and wrapping apart: 3 and 4 stop at the ends of the range, 6 and 7 wrap
    // round it. An unknown value leaves the stencil as it is.
    static const GLenum kOperations[8] = {GL_KEEP,      GL_ZERO,   GL_REPLACE,   GL_INCR,
                                          GL_DECR,      GL_INVERT, GL_INCR_WRAP, GL_DECR_WRAP};
    return operation < 8 ? kOperations[operation] : GL_KEEP;
}

GLenum ReplayBlendFactor(uint64_t factor)
{
    // Metal's values from 11 up name the constant blend colour or a second source colour; they
    // fall back to GL_ONE here.
    static const GLenum kFactors[11] = {GL_ZERO,
                                        GL_ONE,
                                        GL_SRC_COLOR,
                                        GL_ONE_MINUS_SRC_COLOR,
                                        GL_SRC_ALPHA,
                                        GL_ONE_MINUS_SRC_ALPHA,
                                        GL_DST_COLOR,
                                        GL_ONE_MINUS_DST_COLOR,
                                        GL_DST_ALPHA,
                                        GL_ONE_MINUS_DST_ALPHA,
                                        GL_SRC_ALPHA_SATURATE};
    return factor < 11 ? kFactors[factor] : GL_ONE;
}

GLenum ReplayBlendOperation(uint64_t operation)
{
    // With GL_MIN and GL_MAX the blend factors have no effect, as with Metal's min and max.
    static const GLenum kOperations[5] = {GL_FUNC_ADD, GL_FUNC_SUBTRACT, GL_FUNC_REVERSE_SUBTRACT, GL_MIN, GL_MAX};
    return operation < 5 ? kOperations[operation] : GL_FUNC_ADD;
}

GLenum ReplayPrimitive(uint64_t type)
{
    switch (type)
    {
    case MTLPrimitiveTypePoint: return GL_POINTS;
    case MTLPrimitiveTypeLine: return GL_LINES;
    case MTLPrimitiveTypeLineStrip: return GL_LINE_STRIP;
    case MTLPrimitiveTypeTriangleStrip: return GL_TRIANGLE_STRIP;
    default: return GL_TRIANGLES;
    }
}

// Components, GL type and normalisation of a vertex format; false for none.
bool ReplayVertexFormat(uint64_t format, GLint& size, GLenum& type, GLboolean& normalized)
{
    // Set ahead of the switch, so only the normalised format has to touch it. size and type are
    // left alone when the result is false.
    normalized = GL_FALSE;
    switch (format)
    {
    // The plain UChar formats reach a float input as whole numbers, a byte of 255 as 255.0, where
    // UChar4Normalized gives 1.0.
    case MTLVertexFormatUChar2: size = 2; type = GL_UNSIGNED_BYTE; return true;
    case MTLVertexFormatUChar3: size = 3; type = GL_UNSIGNED_BYTE; return true;
    case MTLVertexFormatUChar4: size = 4; type = GL_UNSIGNED_BYTE; return true;
    case MTLVertexFormatUChar4Normalized: size = 4; type = GL_UNSIGNED_BYTE; normalized = GL_TRUE; return true;
    case MTLVertexFormatHalf2: size = 2; type = GL_HALF_FLOAT; return true;
    case MTLVertexFormatHalf3: size = 3; type = GL_HALF_FLOAT; return true;
    case MTLVertexFormatHalf4: size = 4; type = GL_HALF_FLOAT; return true;
    case MTLVertexFormatFloat: size = 1; type = GL_FLOAT; return true;
    case MTLVertexFormatFloat2: size = 2; type = GL_FLOAT; return true;
    case MTLVertexFormatFloat3: size = 3; type = GL_FLOAT; return true;
    case MTLVertexFormatFloat4: size = 4; type = GL_FLOAT; return true;
    default: return false;
    }
}

// One constant vertex value read from a buffer, (0, 0, 0, 1) filled in.
void ReadReplayConstantAttribute(const uint8_t* at, GLint size, GLenum type, GLboolean normalized, float out[4])
{
    // A format with fewer than four components leaves the others at these values, as a vertex
    // fetch does: a Float2 of (3, 4) gives (3, 4, 0, 1).
    out[0] = out[1] = out[2] = 0.0f;
    out[3] = 1.0f;
    for (GLint c = 0; c < size; ++c)
    {
        if (type == GL_FLOAT)
            std::memcpy(&out[c], at + 4 * c, 4);
        else if (type == GL_HALF_FLOAT)
        {
            // Copied out and not read through a pointer, as the place in the buffer need not be
            // aligned for the type.
            uint16_t h;
            std::memcpy(&h, at + 2 * c, 2);
            out[c] = HalfToFloat(h);
        }
        else
            out[c] = normalized ? float(at[c]) / 255.0f : float(at[c]);
    }
}

GLuint CompileReplayShader(GLenum stage, const std::string& text, std::string& log)
{
    const GLuint shader = glCreateShader(stage);
    const char* sources[1] = {text.c_str()};
    glShaderSource(shader, 1, sources, nullptr);
    glCompileShader(shader);
    GLint ok = GL_FALSE;
    glGetShaderiv(shader, GL_COMPILE_STATUS, &ok);
    if (ok == GL_TRUE)
        return shader;
    char info[1024] = {};
    glGetShaderInfoLog(shader, sizeof(info) - 1, nullptr, info);
    // Appended, so that one string can gather the errors of both stages. The 0 returned below
    // tells the caller that this stage failed.
    log += info;
    glDeleteShader(shader);
    return 0;
}

// The twin's vertex text with its main renamed and the clip-space
// conversion after it; empty when the text has no main.
std::string MakeReplayVertexText(const std::string& vertex)
{
    // Two spellings are tried, without and with a space before the bracket, and the first match in
    // the text is taken.
    size_t at = vertex.find("void main(");
    if (at == std::string::npos)
        at = vertex.find("void main (");
    if (at == std::string::npos)
        return std::string();
    std::string text = vertex;
    // at + 5 steps over the word void and its space, and 4 is the length of main. That frees the
    // name main for the wrapper appended next.
    text.replace(at + 5, 4, kReplayMainName);
    text += kReplayVertexEnd;
    return text;
}

std::string ReplayFunctionName(const MTLFunction* function)
{
    return function != nullptr ? function->name() : std::string("none");
}

// Drops the records whose Metal object only the replay still holds (the
// engine let it go), after release frees their GL objects.
template<class Map, class Record, class Object, class Release>
void PruneReplayMap(Map& map, MetalRef<Object> Record::*held, Release release)
{
    // erase returns the following iterator, so the loop advances by hand only where nothing was
    // erased.
    for (auto it = map.begin(); it != map.end();)
        if ((it->second.*held)->retainCount() == 1)
        {
            // The release has to come first: erasing destroys the record with its GL names and
            // gives up the last reference to the Metal object.
            release(it->second);
            it = map.erase(it);
        }
        else
            ++it;
}

// Reverses the order of an image's rows in place (GL counts rows from the
// bottom, Metal from the top).
void ReverseReplayRows(uint8_t* image, size_t rowBytes, GLsizei height)
{
    // Half the height is enough, as each step settles two rows. With 5 rows, 0 and 4 trade places,
    // then 1 and 3, and row 2 stays where it is.
    for (GLsizei y = 0; y < height / 2; ++y)
        std::swap_ranges(image + size_t(y) * rowBytes, image + size_t(y + 1) * rowBytes,
                         image + size_t(height - 1 - y) * rowBytes);
}

// --- Start and stop ---------------------------------------------------------------------------

bool MetalReplayGLES::Start()
{
    // This extension call gives a display without a window system. When the entry point is
    // missing, m_Display stays EGL_NO_DISPLAY and the test below ends the start.
    auto getPlatformDisplay =
        reinterpret_cast<PFNEGLGETPLATFORMDISPLAYEXTPROC>(eglGetProcAddress("eglGetPlatformDisplayEXT"));
    if (getPlatformDisplay != nullptr)
        m_Display = getPlatformDisplay(EGL_PLATFORM_SURFACELESS_MESA, EGL_DEFAULT_DISPLAY, nullptr);
    if (m_Display == EGL_NO_DISPLAY || !eglInitialize(m_Display, nullptr, nullptr))
    {
        ErrorString("Metal replay: no EGL display");
        m_Display = EGL_NO_DISPLAY;
        return false;
    }
    // The bound API is EGL state of the calling thread that other code may rely on, so it is put
    // back once the context has been created.
    const EGLenum previousApi = eglQueryAPI();
    eglBindAPI(EGL_OPENGL_ES_API);
    const EGLint configAttributes[] = {EGL_SURFACE_TYPE, EGL_PBUFFER_BIT, EGL_RENDERABLE_TYPE, EGL_OPENGL_ES3_BIT,
                                       EGL_NONE};
    EGLConfig config = nullptr;
    EGLint configCount = 0;
    // Finding no config does not end the start: a null config asks for a context without one,
    // which drivers with EGL_KHR_no_config_context accept. The replay draws into framebuffer
    // objects, so no surface has to match a config.
    if (!eglChooseConfig(m_Display, configAttributes, &config, 1, &configCount) || configCount == 0)
        config = nullptr;
    const EGLint contextAttributes[] = {EGL_CONTEXT_MAJOR_VERSION, 3, EGL_NONE};
    m_Context = eglCreateContext(m_Display, config, EGL_NO_CONTEXT, contextAttributes);
    eglBindAPI(previousApi);
    // Making the context current is part of the test, since a driver may create a context yet
    // refuse to bind it without a surface.
    if (m_Context == EGL_NO_CONTEXT || !MakeCurrent())
    {
        ErrorString(FormatString("Metal replay: no OpenGL ES 3 context (EGL error 0x%x)", unsigned(eglGetError())));
        if (m_Context != EGL_NO_CONTEXT)
            eglDestroyContext(m_Display, m_Context);
        m_Context = EGL_NO_CONTEXT;
        return false;
    }
    glGenFramebuffers(1, &m_Framebuffer);
    glGenFramebuffers(1, &m_ResolveFramebuffer);
    glGenVertexArrays(1, &m_VertexArray);
    glGenSamplers(1, &m_DefaultSampler);
    const char* extensions = reinterpret_cast<const char*>(glGetString(GL_EXTENSIONS));
    // Without the extension m_MaxAnisotropy keeps its 1, and SamplerName then leaves anisotropy
    // alone.
    if (extensions != nullptr && std::strstr(extensions, "GL_EXT_texture_filter_anisotropic") != nullptr)
        glGetIntegerv(kReplayMaxTextureMaxAnisotropy, &m_MaxAnisotropy);
    // This sampler serves slots that have no sampler state. Its min filter names no mipmap mode,
    // so textures read through it use their base level.
    glSamplerParameteri(m_DefaultSampler, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glSamplerParameteri(m_DefaultSampler, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glSamplerParameteri(m_DefaultSampler, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glSamplerParameteri(m_DefaultSampler, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    glSamplerParameteri(m_DefaultSampler, GL_TEXTURE_WRAP_R, GL_CLAMP_TO_EDGE);
    // Pixels travel tightly packed in both directions. With GL's default alignment of 4, a row of
    // 5 one-byte pixels would count as 8 bytes where the staging data holds 5. The setting belongs
    // to the context, so once is enough.
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glGetIntegerv(GL_MAX_VERTEX_ATTRIBS, &m_AttributeCount);

    m_AttributeCount = std::min<GLint>(m_AttributeCount, kMetalMaxVertexAttributes);
    RestoreCurrent();
    return true;
}

void MetalReplayGLES::Stop()
{
    // GL names can be deleted only with their context current. Should that fail, the maps are
    // still cleared below, which gives up the references to the Metal objects, and destroying the
    // context ends the GL side.
    if (m_Context != EGL_NO_CONTEXT && MakeCurrent())
    {
        for (auto& entry : m_Textures)
            DeleteReplayMirror(entry.second);
        for (auto& entry : m_Buffers)
            glDeleteBuffers(1, &entry.second.name);
        for (auto& entry : m_Depths)
            glDeleteRenderbuffers(1, &entry.second.renderbuffer);
        for (auto& entry : m_Programs)
            if (entry.second.program != 0)
                glDeleteProgram(entry.second.program);
        for (auto& entry : m_Samplers)
            glDeleteSamplers(1, &entry.second.name);
        glDeleteFramebuffers(1, &m_Framebuffer);
        glDeleteFramebuffers(1, &m_ResolveFramebuffer);
        glDeleteVertexArrays(1, &m_VertexArray);
        glDeleteSamplers(1, &m_DefaultSampler);
        RestoreCurrent();
    }
    m_Textures.clear();
    m_Buffers.clear();
    m_Depths.clear();
    m_Programs.clear();
    m_Samplers.clear();
    if (m_Context != EGL_NO_CONTEXT)
        eglDestroyContext(m_Display, m_Context);
    m_Context = EGL_NO_CONTEXT;
    // The display stays initialised: terminating it unloads the driver.
}

bool MetalReplayGLES::MakeCurrent()
{
    m_PreviousDisplay = eglGetCurrentDisplay();
    m_PreviousContext = eglGetCurrentContext();
    m_PreviousDraw = eglGetCurrentSurface(EGL_DRAW);
    m_PreviousRead = eglGetCurrentSurface(EGL_READ);
    // Already current, so there is nothing to switch. RestoreCurrent tests the same condition and
    // leaves the binding alone.
    if (m_PreviousContext == m_Context)
        return true;
    return eglMakeCurrent(m_Display, EGL_NO_SURFACE, EGL_NO_SURFACE, m_Context) == EGL_TRUE;
}

void MetalReplayGLES::RestoreCurrent()
{
    if (m_PreviousContext == m_Context)
        return;
    // A thread that had no context is left with none. If the replay's context stayed current here,
    // EGL would not let another thread make it current.
    if (m_PreviousContext != EGL_NO_CONTEXT && m_PreviousDisplay != EGL_NO_DISPLAY)
        eglMakeCurrent(m_PreviousDisplay, m_PreviousDraw, m_PreviousRead, m_PreviousContext);
    else
        eglMakeCurrent(m_Display, EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT);
}

// Objects only the replay still holds are gone from the engine: their GL
// copies go too.
void MetalReplayGLES::Prune()
{
    PruneReplayMap(m_Textures, &ReplayTextureMirror::texture, [](ReplayTextureMirror& m) { DeleteReplayMirror(m); });
    PruneReplayMap(m_Buffers, &ReplayBufferMirror::buffer, [](ReplayBufferMirror& m) { glDeleteBuffers(1, &m.name); });
    PruneReplayMap(m_Depths, &ReplayDepthTarget::texture,
                   [](ReplayDepthTarget& d) { glDeleteRenderbuffers(1, &d.renderbuffer); });
    PruneReplayMap(m_Programs, &ReplayProgram::pipeline, [this](ReplayProgram& p) {
        if (p.program != 0)
            glDeleteProgram(p.program);
        m_Reported.erase(p.pipeline.Get());
    });
    PruneReplayMap(m_Samplers, &ReplaySampler::state, [](ReplaySampler& s) { glDeleteSamplers(1, &s.name); });
}

// --- Mirrors ------------------------------------------------------------------------------

ReplayTextureMirror* MetalReplayGLES::Mirror(MTLTexture* texture, bool bottomFirst)
{
    if (texture == nullptr)
        return nullptr;
    // The lookup makes an empty record for a texture not met before, and the null reference in it
    // shows that the GL side has yet to be set up.
    ReplayTextureMirror& mirror = m_Textures[texture];
    if (!mirror.texture)
    {
        mirror.texture.Set(texture);
        glGenTextures(1, &mirror.name);
        mirror.target = texture->textureType() == MTLTextureTypeCube ? GL_TEXTURE_CUBE_MAP
                        : texture->textureType() == MTLTextureType3D ? GL_TEXTURE_3D
                                                                      : GL_TEXTURE_2D;
        mirror.usable = GetMetalFormatGLES(texture->pixelFormat(), mirror.format);
        // The record of an unusable format is kept and still returned, so callers have to test
        // usable and not just the pointer. The insert reports true only the first time a format is
        // met, which limits the message to one.
        if (!mirror.usable && m_ReportedFormats.insert(texture->pixelFormat()).second)
            ErrorString(FormatString("Metal replay: pixel format %llu has no OpenGL ES form; its textures read black",
                                     (unsigned long long)texture->pixelFormat()));
    }
    // An unchanged version in the wanted row order means the copy is current. A target that is
    // sampled after it was drawn into fails the order test, and is uploaded again, top row first,
    // from the bytes ReadBackTargets stored.
    if (!mirror.usable || (mirror.version == texture->ContentVersion() && mirror.bottomFirst == bottomFirst))
        return &mirror;
    mirror.version = texture->ContentVersion();
    // Rows of pixels cannot be reversed inside compressed blocks, so these textures stay top
    // first.
    mirror.bottomFirst = bottomFirst && !mirror.format.compressed;
    glBindTexture(mirror.target, mirror.name);
    const MTLPixelFormatLayout layout = GetMTLPixelFormatLayout(texture->pixelFormat());
    const uint64_t levels = texture->mipmapLevelCount();
    std::vector<uint8_t> staging;
    for (uint64_t slice = 0; slice < texture->SliceCount(); ++slice)
        for (uint64_t level = 0; level < levels; ++level)
        {
            // GL numbers its six cube faces in a row from positive X, and Metal's slices follow
            // the same order, so slice 3 is negative Y.
            const GLenum target = mirror.target == GL_TEXTURE_CUBE_MAP ? GLenum(GL_TEXTURE_CUBE_MAP_POSITIVE_X + slice)
                                                                       : mirror.target;
            const GLsizei width = GLsizei(texture->LevelWidth(level));
            const GLsizei height = GLsizei(texture->LevelHeight(level));
            const GLsizei depth = GLsizei(texture->LevelDepth(level));
            const uint8_t* bytes = static_cast<const MTLTexture*>(texture)->LevelBytes(level, slice);
            if (mirror.format.compressed)
            {
                const GLsizei size = GLsizei(texture->LevelByteCount(level));
                if (mirror.target == GL_TEXTURE_3D)
                    glCompressedTexImage3D(target, GLint(level), mirror.format.internalFormat, width, height, depth, 0,
                                           size, bytes);
                else
                    glCompressedTexImage2D(target, GLint(level), mirror.format.internalFormat, width, height, 0, size,
                                           bytes);
                continue;
            }
            const uint64_t pixels = uint64_t(width) * uint64_t(height) * uint64_t(depth);
            PrepareMetalUploadGLES(bytes, pixels, layout.bytesPerBlock, texture->sampleCount(),
                                   mirror.format.swapRedBlue, staging);
            if (mirror.bottomFirst)
            {
                const size_t rowBytes = size_t(width) * layout.bytesPerBlock;
                // Each depth plane is turned on its own, so the planes keep their order. With
                // planes of 64 by 32 four-byte pixels a row is 256 bytes, and plane 2 starts at
                // byte 2 * 256 * 32 = 16384.
                for (GLsizei image = 0; image < depth; ++image)
                    ReverseReplayRows(staging.data() + size_t(image) * rowBytes * size_t(height), rowBytes, height);
            }
            if (mirror.target == GL_TEXTURE_3D)
                glTexImage3D(target, GLint(level), GLint(mirror.format.internalFormat), width, height, depth, 0,
                             mirror.format.format, mirror.format.type, staging.data());
            else
                glTexImage2D(target, GLint(level), GLint(mirror.format.internalFormat), width, height, 0,
                             mirror.format.format, mirror.format.type, staging.data());
        }
    // GL expects a full chain of levels by default and treats a shorter one as incomplete under a
    // mipmap filter, which samples as black. With 3 levels the last one named is 2.
    glTexParameteri(mirror.target, GL_TEXTURE_BASE_LEVEL, 0);
    glTexParameteri(mirror.target, GL_TEXTURE_MAX_LEVEL, GLint(levels - 1));
    if (mirror.format.alphaOnly)
    {
        // The data sits in red, while Metal reads an A8 texture as (0, 0, 0, a). The swizzle makes
        // the GL copy answer the same way without a change to the shader.
        glTexParameteri(mirror.target, GL_TEXTURE_SWIZZLE_R, GL_ZERO);
        glTexParameteri(mirror.target, GL_TEXTURE_SWIZZLE_G, GL_ZERO);
        glTexParameteri(mirror.target, GL_TEXTURE_SWIZZLE_B, GL_ZERO);
        glTexParameteri(mirror.target, GL_TEXTURE_SWIZZLE_A, GL_RED);
    }
    return &mirror;
}

GLuint MetalReplayGLES::BufferName(MTLBuffer* buffer)
{
    if (buffer == nullptr)
        return 0;
    ReplayBufferMirror& mirror = m_Buffers[buffer];
    if (!mirror.buffer)
    {
        mirror.buffer.Set(buffer);
        glGenBuffers(1, &mirror.name);
    }
    // The CPU does not write buffers while a pass replays: one upload each.
    if (mirror.pass != m_PassSerial)
    {
        mirror.pass = m_PassSerial;
        // GL_COPY_WRITE_BUFFER is part of neither the vertex array nor any draw state, so an
        // upload in the middle of vertex set-up leaves the array and index bindings as they are.
        glBindBuffer(GL_COPY_WRITE_BUFFER, mirror.name);
        // The whole storage is replaced, so draws already queued keep the earlier contents and the
        // new size follows the Metal buffer's length.
        glBufferData(GL_COPY_WRITE_BUFFER, GLsizeiptr(buffer->length()), buffer->contents(), GL_STREAM_DRAW);
    }
    return mirror.name;
}

GLuint MetalReplayGLES::SamplerName(MTLSamplerState* state)
{
    if (state == nullptr || state->descriptor() == nullptr)
        return m_DefaultSampler;
    ReplaySampler& sampler = m_Samplers[state];
    // A sampler state is fixed once made, so it is translated a single time and the GL sampler is
    // reused from then on.
    if (sampler.state)
        return sampler.name;
    sampler.state.Set(state);
    const MTLSamplerDescriptor& d = *state->descriptor();
    glGenSamplers(1, &sampler.name);
    // GL folds Metal's separate min and mip filters into one value. Linear min with nearest mip
    // gives GL_LINEAR_MIPMAP_NEAREST; without a mip filter plain GL_LINEAR or GL_NEAREST remains,
    // which reads the base level only.
    const bool linear = d.minFilter == MTLSamplerMinMagFilterLinear;
    GLenum minFilter = linear ? GL_LINEAR : GL_NEAREST;
    if (d.mipFilter == MTLSamplerMipFilterNearest)
        minFilter = linear ? GL_LINEAR_MIPMAP_NEAREST : GL_NEAREST_MIPMAP_NEAREST;
    else if (d.mipFilter == MTLSamplerMipFilterLinear)
        minFilter = linear ? GL_LINEAR_MIPMAP_LINEAR : GL_NEAREST_MIPMAP_LINEAR;
    glSamplerParameteri(sampler.name, GL_TEXTURE_MIN_FILTER, GLint(minFilter));
    glSamplerParameteri(sampler.name, GL_TEXTURE_MAG_FILTER,
                        d.magFilter == MTLSamplerMinMagFilterLinear ? GL_LINEAR : GL_NEAREST);
    const auto wrap = [](uint64_t mode) { return GLint(mode == MTLSamplerAddressModeRepeat ? GL_REPEAT : GL_CLAMP_TO_EDGE); };
    glSamplerParameteri(sampler.name, GL_TEXTURE_WRAP_S, wrap(d.sAddressMode));
    glSamplerParameteri(sampler.name, GL_TEXTURE_WRAP_T, wrap(d.tAddressMode));
    glSamplerParameteri(sampler.name, GL_TEXTURE_WRAP_R, wrap(d.rAddressMode));
    // Anisotropic filtering as the OpenGL ES device applies it (the quality
    // levels that force it on would otherwise filter differently).
    if (d.maxAnisotropy > 1 && m_MaxAnisotropy > 1)
        glSamplerParameterf(sampler.name, kReplayTextureMaxAnisotropy,
                            float(std::min<uint64_t>(d.maxAnisotropy, uint64_t(m_MaxAnisotropy))));
    return sampler.name;
}

// --- Programs ---------------------------------------------------------------------------------

ReplayProgram* MetalReplayGLES::Program(MTLRenderPipelineState* pipeline)
{
    // A record found with program 0 is an earlier build that failed. It yields null at once, and
    // the draw is refused without another compile.
    auto found = m_Programs.find(pipeline);
    if (found != m_Programs.end())
        return found->second.program != 0 ? &found->second : nullptr;
    ReplayProgram& record = m_Programs[pipeline];
    // Set before the build, which reaches the descriptor and the functions through this reference.
    record.pipeline.Set(pipeline);
    // A failed link leaves a program object behind. It is deleted here, and the 0 put in its place
    // is what later lookups take as the mark of failure.
    if (!BuildProgram(record) && record.program != 0)
    {
        glDeleteProgram(record.program);
        record.program = 0;
    }
    return record.program != 0 ? &record : nullptr;
}

bool MetalReplayGLES::BuildProgram(ReplayProgram& record)
{
    const MTLRenderPipelineDescriptor* descriptor = record.pipeline->descriptor();
    // Index 0 is the vertex stage and 1 the fragment stage, matching the stage fields of the
    // records below. Without a descriptor both stay null, and the loop that looks for twins
    // refuses the pipeline.
    const MTLFunction* functions[2] = {descriptor != nullptr ? descriptor->vertexFunction.Get() : nullptr,
                                       descriptor != nullptr ? descriptor->fragmentFunction.Get() : nullptr};
    MetalGlslTwin twins[2];
    for (int stage = 0; stage < 2; ++stage)
        if (functions[stage] == nullptr || !FindMetalGlslTwin(functions[stage]->source(), twins[stage]))
        {
            Refuse(record.pipeline.Get(),
                   FormatString("function '%s' has no GLSL twin", ReplayFunctionName(functions[stage]).c_str()));
            return false;
        }
    // Each stage from its own twin, cut as the OpenGL ES device cuts it.
    const std::string vertex = MakeReplayVertexText(SplitGlslStagesGLES(twins[0].text).vertex);
    const std::string fragment = SplitGlslStagesGLES(twins[1].text).fragment;
    std::string log;
    // An empty text, from a twin without that stage or a vertex text without a main, counts as a
    // failure without a compile and adds nothing to the log.
    const GLuint vertexShader = vertex.empty() ? 0 : CompileReplayShader(GL_VERTEX_SHADER, vertex, log);
    const GLuint fragmentShader = fragment.empty() ? 0 : CompileReplayShader(GL_FRAGMENT_SHADER, fragment, log);
    if (vertexShader == 0 || fragmentShader == 0)
    {
        // Either name may be 0 at this point, which glDeleteShader ignores.
        glDeleteShader(vertexShader);
        glDeleteShader(fragmentShader);
        Refuse(record.pipeline.Get(), FormatString("twin '%s' / '%s' does not compile: %s", twins[0].fileName.c_str(),
                                                   twins[1].fileName.c_str(), log.c_str()));
        return false;
    }
    record.program = glCreateProgram();
    glAttachShader(record.program, vertexShader);
    glAttachShader(record.program, fragmentShader);
    glLinkProgram(record.program);
    GLint ok = GL_FALSE;
    glGetProgramiv(record.program, GL_LINK_STATUS, &ok);
    // Each attribute goes to the location of the Metal input of its name.
    if (ok == GL_TRUE)
    {
        // Active attributes are known only after a link, so the first link serves to learn the
        // names. A bound location takes effect at the next link, hence the second one below.
        GLint count = 0;
        glGetProgramiv(record.program, GL_ACTIVE_ATTRIBUTES, &count);
        bool bound = false;
        for (GLint i = 0; i < count; ++i)
        {
            char name[256] = {};
            GLint size = 0;
            GLenum type = 0;
            glGetActiveAttrib(record.program, GLuint(i), sizeof(name) - 1, nullptr, &size, &type, name);
            const int32_t index = FindMetalBindingIndex(functions[0]->source(), name, "attribute");
            // An attribute without a Metal index is not bound and gets whatever location the
            // linker picks. SetUpVertexInputs later gives it the constant (0, 0, 0, 1).
            if (index >= 0 && index < kMetalMaxVertexAttributes)
            {
                glBindAttribLocation(record.program, GLuint(index), name);
                bound = true;
            }
        }
        if (bound)
        {
            glLinkProgram(record.program);
            glGetProgramiv(record.program, GL_LINK_STATUS, &ok);
        }
    }
    // GL keeps an attached shader until its program goes, so both can be let go here whether the
    // link worked or not.
    glDeleteShader(vertexShader);
    glDeleteShader(fragmentShader);
    if (ok != GL_TRUE)
    {
        char info[1024] = {};
        glGetProgramInfoLog(record.program, sizeof(info) - 1, nullptr, info);
        Refuse(record.pipeline.Get(), FormatString("twin '%s' does not link: %s", twins[0].fileName.c_str(), info));
        return false;
    }

    // Asked again after the second link, because that link may have moved attributes to other
    // locations.
    GLint count = 0;
    glGetProgramiv(record.program, GL_ACTIVE_ATTRIBUTES, &count);
    for (GLint i = 0; i < count; ++i)
    {
        char name[256] = {};
        GLint size = 0;
        GLenum type = 0;
        glGetActiveAttrib(record.program, GLuint(i), sizeof(name) - 1, nullptr, &size, &type, name);
        ReplayAttribute attribute;
        attribute.location = glGetAttribLocation(record.program, name);
        attribute.metalIndex = FindMetalBindingIndex(functions[0]->source(), name, "attribute");
        if (attribute.metalIndex >= kMetalMaxVertexAttributes)
            attribute.metalIndex = -1;
        // Built-in inputs such as gl_VertexID are listed as active but have no location, so there
        // is nothing to feed and they are left out.
        if (attribute.location >= 0)
            record.attributes.push_back(attribute);
    }

    // glUniform1i below writes to the program in use, so it has to be this one. It also sets count
    // anew for the loop over the uniforms.
    glUseProgram(record.program);
    glGetProgramiv(record.program, GL_ACTIVE_UNIFORMS, &count);
    for (GLint i = 0; i < count; ++i)
    {
        char name[256] = {};
        GLint size = 0;
        GLenum type = 0;
        glGetActiveUniform(record.program, GLuint(i), sizeof(name) - 1, nullptr, &size, &type, name);
        std::string base = name;
        // GL reports an array under its first element, while the Metal arguments are compared by
        // the plain name: weights[0] is looked up as weights. The location is still asked for with
        // the reported name.
        if (base.size() > 3 && base.compare(base.size() - 3, 3, "[0]") == 0)
            base.resize(base.size() - 3);
        const GLint location = glGetUniformLocation(record.program, name);
        if (location < 0)
            continue;
        if (type == GL_SAMPLER_2D || type == GL_SAMPLER_CUBE || type == GL_SAMPLER_3D ||
            type == GL_SAMPLER_2D_SHADOW)
        {
            ReplaySamplerUniform sampler;
            sampler.location = location;
            bool found = false;
            // The fragment stage's textures first: GLSL shares one name.
            for (int stage = 1; stage >= 0 && !found; --stage)
            {
                // The function's recorded arguments come first, as they also carry a sampler
                // index. The search of the Metal text is the fallback and leaves samplerIndex at
                // -1.
                for (const MetalFunctionTexture& texture : functions[stage]->arguments.textures)
                    if (texture.name == base)
                    {
                        sampler.stage = stage;
                        sampler.textureIndex = texture.index;
                        sampler.samplerIndex = texture.samplerIndex;
                        found = true;
                        break;
                    }
                const int32_t index = found ? -1 : FindMetalBindingIndex(functions[stage]->source(), base, "texture");
                if (index >= 0)
                {
                    sampler.stage = stage;
                    sampler.textureIndex = uint32_t(index);
                    found = true;
                }
            }
            if (found && sampler.textureIndex < kReplayTextureIndices)
            {
                // The unit number is stored in the program, so setting it once is enough. Fragment
                // texture 3 reads unit 3 and vertex texture 3 reads unit 19; ApplyUniforms works
                // out the same number when it binds.
                glUniform1i(location, GLint(sampler.textureIndex + (sampler.stage == 0 ? kReplayVertexTextureUnitBase : 0)));
                record.samplers.push_back(sampler);
            }
            continue;
        }
        // The vertex stage is asked before the fragment stage and the first match wins, because
        // GLSL has one uniform for a name where Metal may hold a value per stage.
        for (int stage = 0; stage < 2; ++stage)
        {
            // A uniform that neither function lists is not recorded, and keeps the zero GL gives
            // it at link time.
            bool found = false;
            for (const MetalFunctionValue& value : functions[stage]->arguments.values)
                if (value.name == base)
                {
                    ReplayUniform uniform;
                    uniform.location = location;
                    uniform.glType = type;
                    uniform.arraySize = size;
                    uniform.stage = stage;
                    uniform.value = value;
                    record.uniforms.push_back(uniform);
                    found = true;
                    break;
                }
            if (found)
                break;
        }
    }
    return true;
}

void MetalReplayGLES::Refuse(const MTLRenderPipelineState* pipeline, const std::string& why)
{
    // Null is a key like any other, so draws without a pipeline are reported once too.
    if (m_Reported.insert(pipeline).second)
        ErrorString(FormatString("Metal replay: pipeline '%s' draws refused: %s",
                                 pipeline != nullptr ? pipeline->label().c_str() : "none", why.c_str()));
}

// --- Passes -------------------------------------------------------------------------------------

bool MetalReplayGLES::SetUpTargets(const MTLRenderPassDescriptor& pass, ReplayPassState& state, GLsizei& width,
                                   GLsizei& height)
{
    glBindFramebuffer(GL_FRAMEBUFFER, m_Framebuffer);
    // 0 stands for no size yet. A colour target sets it, else the depth or stencil texture does,
    // and a pass with neither is turned down at the completeness test.
    width = height = 0;
    GLenum drawBuffers[kMetalMaxColorAttachments];
    GLsizei drawCount = 0;
    for (int i = 0; i < kMetalMaxColorAttachments; ++i)
    {
        drawBuffers[i] = GL_NONE;
        const MTLRenderPassColorAttachmentDescriptor* color = pass.colorAttachments[i].Get();
        const GLenum point = GLenum(GL_COLOR_ATTACHMENT0 + i);
        if (color == nullptr || !color->texture)
        {
            // One framebuffer object serves the passes in turn, so an attachment left by an
            // earlier pass has to be taken off.
            glFramebufferTexture2D(GL_FRAMEBUFFER, point, GL_TEXTURE_2D, 0, 0);
            continue;
        }
        MTLTexture* texture = color->texture.Get();
        // For a target with one sample, this upload is also its colour load: drawing starts from
        // what the Metal texture holds now, turned bottom row first.
        ReplayTextureMirror* mirror = Mirror(texture, true);
        if (mirror == nullptr || !mirror->usable || mirror->format.read == kMetalReadNone)
        {
            if (m_ReportedFormats.insert(texture->pixelFormat() | (uint64_t(1) << 40)).second)
                ErrorString(FormatString("Metal replay: pixel format %llu cannot be drawn into; its passes draw nothing",
                                         (unsigned long long)texture->pixelFormat()));
            return false;
        }
        if (texture->sampleCount() > 1 && mirror->target == GL_TEXTURE_2D)
            AttachSamples(*mirror, *color, point);
        else if (mirror->target == GL_TEXTURE_3D)
            glFramebufferTextureLayer(GL_FRAMEBUFFER, point, mirror->name, GLint(color->level), GLint(color->depthPlane));
        else
            glFramebufferTexture2D(GL_FRAMEBUFFER, point,
                                   mirror->target == GL_TEXTURE_CUBE_MAP ? GLenum(GL_TEXTURE_CUBE_MAP_POSITIVE_X + color->slice)
                                                                         : GL_TEXTURE_2D,
                                   mirror->name, GLint(color->level));
        // OpenGL ES requires entry i of the draw buffers to be attachment i or GL_NONE. With
        // targets 0 and 2 the list is attachment 0, none, attachment 2, and drawCount is 3.
        drawBuffers[i] = point;
        drawCount = GLsizei(i + 1);
        width = GLsizei(texture->LevelWidth(color->level));
        height = GLsizei(texture->LevelHeight(color->level));
    }
    // Has to precede glClearBufferfv, which names a colour target by its index in this list.
    glDrawBuffers(drawCount, drawBuffers);
    for (int i = 0; i < drawCount; ++i)
    {
        const MTLRenderPassColorAttachmentDescriptor* color = pass.colorAttachments[i].Get();
        if (drawBuffers[i] == GL_NONE || color->texture->sampleCount() <= 1 || color->loadAction != MTLLoadActionClear)
            continue;
        // A multisampled target's clear, made on its samples as the OpenGL
        // ES device clears its multisampled display.
        const GLfloat clear[4] = {GLfloat(color->clearColor.red), GLfloat(color->clearColor.green),
                                  GLfloat(color->clearColor.blue), GLfloat(color->clearColor.alpha)};
        glDisable(GL_SCISSOR_TEST);
        glClearBufferfv(GL_COLOR, i, clear);
    }

    // Depth and stencil: one renderbuffer per depth (or stencil) texture.
    const MTLRenderPassAttachmentDescriptor* depth = pass.depthAttachment.Get();
    const MTLRenderPassAttachmentDescriptor* stencil = pass.stencilAttachment.Get();
    // When depth and stencil name different textures, the depth texture is the key and both share
    // its one renderbuffer.
    MTLTexture* keyTexture = depth != nullptr && depth->texture ? depth->texture.Get()
                             : stencil != nullptr && stencil->texture ? stencil->texture.Get()
                                                                      : nullptr;
    state.hasDepth = depth != nullptr && depth->texture;
    state.hasStencil = stencil != nullptr && stencil->texture;
    // Taken off first, so that a pass without depth does not test against the renderbuffer of the
    // pass before.
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_STENCIL_ATTACHMENT, GL_RENDERBUFFER, 0);
    if (keyTexture != nullptr)
    {
        ReplayDepthTarget& target = m_Depths[keyTexture];
        // The storage is allocated once for a texture, as its size and sample count are fixed. One
        // combined format serves whatever depth or stencil format the Metal texture has.
        if (!target.texture)
        {
            target.texture.Set(keyTexture);
            glGenRenderbuffers(1, &target.renderbuffer);
            glBindRenderbuffer(GL_RENDERBUFFER, target.renderbuffer);
            // A multisampled pass's depth has its colour's samples.
            if (keyTexture->sampleCount() > 1)
                glRenderbufferStorageMultisample(GL_RENDERBUFFER, GLsizei(keyTexture->sampleCount()),
                                                 GL_DEPTH32F_STENCIL8, GLsizei(keyTexture->width()),
                                                 GLsizei(keyTexture->height()));
            else
                glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH32F_STENCIL8, GLsizei(keyTexture->width()),
                                      GLsizei(keyTexture->height()));
        }
        glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_STENCIL_ATTACHMENT, GL_RENDERBUFFER, target.renderbuffer);
        if (width == 0)
        {
            width = GLsizei(keyTexture->width());
            height = GLsizei(keyTexture->height());
        }
    }
    // Attachments whose sample counts differ are one way to an incomplete framebuffer. The pass
    // then counts its draws as refused, and its textures are not written.
    if (width == 0 || glCheckFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE)
        return false;
    m_PassHeight = height;

    // Metal's state at the start of an encoder.
    glDisable(GL_BLEND);
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    glViewport(0, 0, width, height);
    glDepthRangef(0.0f, 1.0f);
    glEnable(GL_SCISSOR_TEST);
    glScissor(0, 0, width, height);
    glDisable(GL_CULL_FACE);
    glFrontFace(FrontFace(MTLWindingClockwise));
    glDisable(GL_POLYGON_OFFSET_FILL);
    glDisable(GL_STENCIL_TEST);
    // The depth test stays enabled through the pass, because GL writes no depth while it is off.
    // GL_ALWAYS with the depth mask closed has the effect of no test and no write.
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_ALWAYS);
    glDepthMask(GL_FALSE);

    // Depth and stencil load actions (colour came with the texture).
    glDisable(GL_SCISSOR_TEST);
    // GL clears obey the scissor and the depth mask, which is why the scissor test is off here and
    // the mask is opened for the one call. Every load action other than load clears, so a target
    // whose old contents do not matter also starts from the clear value.
    if (depth != nullptr && depth->texture && depth->loadAction != MTLLoadActionLoad)
    {
        glDepthMask(GL_TRUE);
        const GLfloat value = GLfloat(static_cast<const MTLRenderPassDepthAttachmentDescriptor*>(depth)->clearDepth);
        glClearBufferfv(GL_DEPTH, 0, &value);
        glDepthMask(GL_FALSE);
    }
    if (stencil != nullptr && stencil->texture && stencil->loadAction != MTLLoadActionLoad)
    {
        // The stencil write mask limits clears as well, and the last ApplyDepthStencil may have
        // left it narrower than the full eight bits.
        glStencilMask(0xFF);
        const GLint value = GLint(static_cast<const MTLRenderPassStencilAttachmentDescriptor*>(stencil)->clearStencil);
        glClearBufferiv(GL_STENCIL, 0, &value);
    }
    glEnable(GL_SCISSOR_TEST);
    return true;
}

void MetalReplayGLES::AttachSamples(ReplayTextureMirror& mirror, const MTLRenderPassColorAttachmentDescriptor& color,
                                    GLenum point)
{
    const MTLTexture& texture = *color.texture.Get();
    const GLsizei samples = GLsizei(texture.sampleCount());
    const GLsizei width = GLsizei(texture.LevelWidth(color.level));
    const GLsizei height = GLsizei(texture.LevelHeight(color.level));
    if (mirror.samplesRenderbuffer == 0)
        glGenRenderbuffers(1, &mirror.samplesRenderbuffer);
    glBindRenderbuffer(GL_RENDERBUFFER, mirror.samplesRenderbuffer);
    // New storage loses the samples held so far, so it is allocated only when the count or size
    // differs from the last time. Otherwise a pass that loads its target would find undefined
    // contents.
    if (mirror.samples != samples || mirror.samplesWidth != width || mirror.samplesHeight != height)
    {
        glRenderbufferStorageMultisample(GL_RENDERBUFFER, samples, mirror.format.internalFormat, width, height);
        mirror.samples = samples;
        mirror.samplesWidth = width;
        mirror.samplesHeight = height;
    }
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, point, GL_RENDERBUFFER, mirror.samplesRenderbuffer);
    // Loading: a clear is made on the samples once the draw buffers are set
    // (SetUpTargets); a load finds the samples as the last pass left them,
    // as on the OpenGL ES device's multisampled display (the stand-in keeps
    // no samples past a resolve, and nothing writes a multisampled texture
    // but its passes).
}

void MetalReplayGLES::ReadBackTargets(const MTLRenderPassDescriptor& pass)
{
    std::vector<uint8_t> pixels;
    for (int i = 0; i < kMetalMaxColorAttachments; ++i)
    {
        const MTLRenderPassColorAttachmentDescriptor* color = pass.colorAttachments[i].Get();
        if (color == nullptr || !color->texture)
            continue;
        MTLTexture* texture = color->texture.Get();
        // With the version and row order as SetUpTargets left them this is a plain lookup, and
        // nothing is uploaded over the drawn pixels.
        ReplayTextureMirror* mirror = Mirror(texture, true);
        if (mirror == nullptr || !mirror->usable || mirror->format.read == kMetalReadNone)
            continue;
        const GLsizei width = GLsizei(texture->LevelWidth(color->level));
        const GLsizei height = GLsizei(texture->LevelHeight(color->level));
        const uint64_t count = uint64_t(width) * uint64_t(height);
        const bool floats = mirror->format.read == kMetalReadFloats;
        // Four components per pixel take 16 bytes as floats or 4 as bytes: a 256 by 256 target
        // needs 1048576 or 262144 bytes.
        pixels.resize(size_t(count * (floats ? 16 : 4)));
        // Chooses which attachment of m_Framebuffer is the source, both for the resolving blit and
        // for a direct glReadPixels.
        glReadBuffer(GLenum(GL_COLOR_ATTACHMENT0 + i));
        const bool resolved = mirror->samplesRenderbuffer != 0 && texture->sampleCount() > 1;
        if (resolved)
        {
            // The samples resolve into the texture's copy, which is read.
            glBindFramebuffer(GL_DRAW_FRAMEBUFFER, m_ResolveFramebuffer);
            glFramebufferTexture2D(GL_DRAW_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, mirror->name,
                                   GLint(color->level));
            const GLenum first = GL_COLOR_ATTACHMENT0;
            // The list of draw buffers belongs to the framebuffer bound for drawing, so the one
            // SetUpTargets gave m_Framebuffer is not disturbed.
            glDrawBuffers(1, &first);
            // A blit is cut by the scissor rectangle, which the pass's commands may have left
            // smaller than the target.
            glDisable(GL_SCISSOR_TEST);
            // glReadPixels cannot read a multisampled framebuffer, hence the blit. A resolve in
            // OpenGL ES 3.0 needs equal rectangles and matching formats, and both sides are made
            // with the mirror's internal format.
            glBlitFramebuffer(0, 0, width, height, 0, 0, width, height, GL_COLOR_BUFFER_BIT, GL_NEAREST);
            glEnable(GL_SCISSOR_TEST);
            glBindFramebuffer(GL_READ_FRAMEBUFFER, m_ResolveFramebuffer);
            glReadBuffer(GL_COLOR_ATTACHMENT0);
        }
        glReadPixels(0, 0, width, height, GL_RGBA, floats ? GL_FLOAT : GL_UNSIGNED_BYTE, pixels.data());
        if (resolved)
        {
            // Detached, as a texture deleted while it hangs on an unbound framebuffer would keep
            // its storage.
            glFramebufferTexture2D(GL_DRAW_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, 0, 0);
            // Binds m_Framebuffer for reading and drawing again, which the glReadBuffer of the
            // next target in the loop relies on.
            glBindFramebuffer(GL_FRAMEBUFFER, m_Framebuffer);
        }
        // The planes of a 3D texture lie one after another inside the level's bytes, so slice 0 is
        // taken and the plane is added as an offset below. For other types the slice itself
        // selects the image.
        const uint64_t slice = texture->textureType() == MTLTextureType3D ? 0 : color->slice;
        uint8_t* out = texture->LevelBytes(color->level, slice);
        if (out == nullptr)
            continue;
        if (texture->textureType() == MTLTextureType3D)
            out += color->depthPlane * GetMTLPixelFormatImageBytes(texture->pixelFormat(), uint32_t(width), uint32_t(height));
        // GL reads the image's bottom row first.
        ReverseReplayRows(pixels.data(), size_t(width) * (floats ? 16 : 4), height);
        // Each sample gets the resolved colour, so the sample 0 that a later upload picks is that
        // colour.
        PackMetalReadbackGLES(texture->pixelFormat(), mirror->format, pixels.data(), count, texture->sampleCount(), out);
        // The mirror (and the samples) hold what was just written.
        mirror->version = texture->ContentVersion();
    }
}

void MetalReplayGLES::ApplyPipeline(const MTLRenderPipelineState& pipeline)
{
    const MTLRenderPipelineDescriptor* descriptor = pipeline.descriptor();
    const MTLRenderPipelineColorAttachmentDescriptor* color =
        descriptor != nullptr ? descriptor->colorAttachments[0].Get() : nullptr;
    // OpenGL ES 3.0 blends every target alike: target 0's state holds.
    if (color != nullptr && color->blendingEnabled)
    {
        glEnable(GL_BLEND);
        glBlendFuncSeparate(ReplayBlendFactor(color->sourceRGBBlendFactor), ReplayBlendFactor(color->destinationRGBBlendFactor),
                            ReplayBlendFactor(color->sourceAlphaBlendFactor),
                            ReplayBlendFactor(color->destinationAlphaBlendFactor));
        glBlendEquationSeparate(ReplayBlendOperation(color->rgbBlendOperation),
                                ReplayBlendOperation(color->alphaBlendOperation));
    }
    else
        glDisable(GL_BLEND);
    // Metal keeps red in bit 3 and alpha in bit 0: 15 writes all four channels, and 14 leaves
    // alpha out. Without a descriptor for target 0 all channels are written.
    const uint64_t mask = color != nullptr ? color->writeMask : 15;
    glColorMask((mask & 8) != 0, (mask & 4) != 0, (mask & 2) != 0, (mask & 1) != 0);
}

void MetalReplayGLES::ApplyDepthStencil(const ReplayPassState& state)
{
    const MTLDepthStencilDescriptor* d = state.depthStencil;
    // hasDepth matters because the renderbuffer holds depth and stencil together: a pass with a
    // stencil texture alone still has depth bits, which must neither reject its pixels nor be
    // written.
    glDepthFunc(d != nullptr && state.hasDepth ? ReplayCompare(d->depthCompareFunction) : GL_ALWAYS);
    glDepthMask(d != nullptr && state.hasDepth && d->depthWriteEnabled ? GL_TRUE : GL_FALSE);
    const bool stencil = d != nullptr && state.hasStencil && (d->frontFaceStencil || d->backFaceStencil);
    if (!stencil)
    {
        glDisable(GL_STENCIL_TEST);
        return;
    }
    glEnable(GL_STENCIL_TEST);
    // Takes the place of a face without a descriptor, and has to live as long as the pointers in
    // faces.
    const MTLStencilDescriptor defaults;
    const MTLStencilDescriptor* faces[2] = {d->frontFaceStencil ? d->frontFaceStencil.Get() : &defaults,
                                            d->backFaceStencil ? d->backFaceStencil.Get() : &defaults};
    const GLenum glFaces[2] = {GL_FRONT, GL_BACK};
    for (int f = 0; f < 2; ++f)
    {
        const MTLStencilDescriptor& s = *faces[f];
        glStencilFuncSeparate(glFaces[f], ReplayCompare(s.stencilCompareFunction), GLint(state.stencilReference),
                              s.readMask);
        glStencilOpSeparate(glFaces[f], ReplayStencilOperation(s.stencilFailureOperation),
                            ReplayStencilOperation(s.depthFailureOperation),
                            ReplayStencilOperation(s.depthStencilPassOperation));
        glStencilMaskSeparate(glFaces[f], s.writeMask);
    }
}

bool MetalReplayGLES::SetUpVertexInputs(const ReplayProgram& program, const ReplayPassState& state, uint64_t)
{
    const MTLRenderPipelineDescriptor* descriptor = program.pipeline->descriptor();
    const MTLVertexDescriptor* vertex = descriptor != nullptr ? descriptor->vertexDescriptor.Get() : nullptr;
    glBindVertexArray(m_VertexArray);
    // Arrays of earlier programs may name buffers that are gone.
    for (GLint location = 0; location < m_AttributeCount; ++location)
        glDisableVertexAttribArray(GLuint(location));
    for (const ReplayAttribute& attribute : program.attributes)
    {
        const GLuint location = GLuint(attribute.location);
        const MTLVertexAttributeDescriptor* a =
            vertex != nullptr && attribute.metalIndex >= 0 ? vertex->attribute(attribute.metalIndex) : nullptr;
        GLint size = 0;
        GLenum type = 0;
        GLboolean normalized = GL_FALSE;
        const ReplayBinding* binding =
            a != nullptr && a->bufferIndex < uint64_t(kReplayBufferIndices) ? &state.buffers[0][a->bufferIndex] : nullptr;
        // No matching input, a format GL is not given, or an empty slot: the attribute reads (0,
        // 0, 0, 1) and the draw goes on. a is tested first, as its format is read through it.
        if (a == nullptr || !ReplayVertexFormat(a->format, size, type, normalized) || binding == nullptr ||
            binding->buffer == nullptr)
        {
            glDisableVertexAttribArray(location);
            glVertexAttrib4f(location, 0.0f, 0.0f, 0.0f, 1.0f);
            continue;
        }
        const MTLVertexBufferLayoutDescriptor* layout = vertex->layout(int(a->bufferIndex));
        // Both offsets count in bytes: a buffer bound at 256 with the attribute at 12 starts at
        // 268, and each further vertex lies one stride on.
        const uint64_t start = binding->offset + a->offset;
        // GL has no divisor for a value that does not advance, as 0 means a step per vertex. Such
        // an attribute is read once here and set as the current value, which GL uses only while
        // the location's array is off.
        if (layout->stepFunction == MTLVertexStepFunctionConstant || layout->stepRate == 0)
        {
            float value[4];
            if (start + uint64_t(size) * 4 > binding->buffer->length())
                return false;
            ReadReplayConstantAttribute(static_cast<const uint8_t*>(binding->buffer->contents()) + start, size, type,
                                        normalized, value);
            glDisableVertexAttribArray(location);
            glVertexAttrib4fv(location, value);
            continue;
        }
        // glVertexAttribPointer stores whichever buffer is bound to GL_ARRAY_BUFFER at the call,
        // so the bind has to come first.
        glBindBuffer(GL_ARRAY_BUFFER, BufferName(binding->buffer));
        glEnableVertexAttribArray(location);
        glVertexAttribPointer(location, size, type, normalized, GLsizei(layout->stride),
                              reinterpret_cast<const void*>(uintptr_t(start)));
        // Set for per-vertex arrays too, because the divisor stays with the location and an
        // earlier program may have left another one. A step rate of 2 per instance moves on at
        // each second instance.
        glVertexAttribDivisor(location, layout->stepFunction == MTLVertexStepFunctionPerInstance ? GLuint(layout->stepRate) : 0);
    }
    return true;
}

void MetalReplayGLES::ApplyUniforms(const ReplayProgram& program, const ReplayPassState& state)
{
    for (const ReplayUniform& uniform : program.uniforms)
    {
        const ReplayBinding& binding = state.buffers[uniform.stage][0];
        const MetalFunctionValue& value = uniform.value;
        // Bytes per element by value.type, in the order of the cases below: 0 is a float, 1 an
        // int, 2 a bool in one byte, 3 a half and 4 a short.
        static const uint32_t kSizes[5] = {4, 4, 1, 2, 2};
        const uint32_t elementSize = value.type < 5 ? kSizes[value.type] : 4;
        // A missing or too short buffer skips the value, and the uniform keeps what the program
        // last held. Four floats at value offset 32, in a buffer bound at 256, need a length of at
        // least 304.
        if (binding.buffer == nullptr ||
            binding.offset + value.offset + uint64_t(value.count) * elementSize > binding.buffer->length())
            continue;
        const uint8_t* at = static_cast<const uint8_t*>(binding.buffer->contents()) + binding.offset + value.offset;
        // Both arrays are filled, because the GLSL type chooses below which one is sent and may
        // differ from Metal's: a Metal bool can feed a GLSL float as 1.0. Elements the value lacks
        // stay 0, and 16 is enough for a 4 by 4 matrix.
        float floats[16] = {};
        GLint ints[16] = {};
        for (uint32_t i = 0; i < value.count && i < 16; ++i)
        {
            const uint8_t* element = at + i * elementSize;
            switch (value.type)
            {
            case 0: std::memcpy(&floats[i], element, 4); ints[i] = GLint(floats[i]); break;
            case 1: std::memcpy(&ints[i], element, 4); floats[i] = float(ints[i]); break;
            case 2: ints[i] = element[0] != 0 ? 1 : 0; floats[i] = float(ints[i]); break;
            case 3:
            {
                uint16_t h;
                std::memcpy(&h, element, 2);
                floats[i] = HalfToFloat(h);
                ints[i] = GLint(floats[i]);
                break;
            }
            default:
            {
                int16_t s;
                std::memcpy(&s, element, 2);
                ints[i] = s;
                floats[i] = float(s);
                break;
            }
            }
        }
        const GLint location = uniform.location;
        switch (uniform.glType)
        {
        case GL_FLOAT: glUniform1fv(location, 1, floats); break;
        case GL_FLOAT_VEC2: glUniform2fv(location, 1, floats); break;
        case GL_FLOAT_VEC3: glUniform3fv(location, 1, floats); break;
        // GLSL may declare a matrix as an array of vec4 columns, and the matrix flag then lets up
        // to 4 vectors through. That bound also keeps the read within the 16 floats gathered
        // above.
        case GL_FLOAT_VEC4: glUniform4fv(location, std::clamp<GLint>(uniform.arraySize, 1, value.matrix ? 4 : 1), floats); break;
        case GL_FLOAT_MAT4: glUniformMatrix4fv(location, 1, GL_FALSE, floats); break;
        case GL_FLOAT_MAT3:
        {
            // Metal's float3x3: three columns of four floats.
            const float m[9] = {floats[0], floats[1], floats[2], floats[4], floats[5],
                                floats[6], floats[8], floats[9], floats[10]};
            glUniformMatrix3fv(location, 1, GL_FALSE, m);
            break;
        }
        case GL_FLOAT_MAT2:
        {
            const float m[4] = {floats[0], floats[1], floats[4], floats[5]};
            glUniformMatrix2fv(location, 1, GL_FALSE, m);
            break;
        }
        case GL_INT:
        case GL_BOOL: glUniform1iv(location, 1, ints); break;
        case GL_INT_VEC2:
        case GL_BOOL_VEC2: glUniform2iv(location, 1, ints); break;
        case GL_INT_VEC3:
        case GL_BOOL_VEC3: glUniform3iv(location, 1, ints); break;
        case GL_INT_VEC4:
        case GL_BOOL_VEC4: glUniform4iv(location, 1, ints); break;
        default: break;
        }
    }
    for (const ReplaySamplerUniform& sampler : program.samplers)
    {
        const GLuint unit = sampler.textureIndex + (sampler.stage == 0 ? kReplayVertexTextureUnitBase : 0);
        // The unit is chosen before Mirror runs, since an upload binds the texture to the active
        // unit and would otherwise replace what an earlier sampler bound there.
        glActiveTexture(GL_TEXTURE0 + unit);
        MTLTexture* texture = state.textures[sampler.stage][sampler.textureIndex];
        ReplayTextureMirror* mirror = Mirror(texture);
        const GLenum target = mirror != nullptr ? mirror->target : GL_TEXTURE_2D;
        // Without a usable texture 0 is bound, which GL treats as incomplete and samples as (0, 0,
        // 0, 1).
        glBindTexture(target, mirror != nullptr && mirror->usable ? mirror->name : 0);
        const uint32_t samplerIndex =
            sampler.samplerIndex >= 0 && sampler.samplerIndex < kReplayTextureIndices ? uint32_t(sampler.samplerIndex)
                                                                                        : sampler.textureIndex;
        glBindSampler(unit, SamplerName(state.samplers[sampler.stage][samplerIndex]));
    }
}

void MetalReplayGLES::Draw(const MetalCommand& command, ReplayPassState& state)
{
    ReplayProgram* program = state.pipeline != nullptr ? Program(state.pipeline) : nullptr;
    if (program == nullptr)
    {
        if (state.pipeline == nullptr)
            Refuse(nullptr, "no pipeline state set");
        ++stats.refusedDraws;
        return;
    }
    // Comes before ApplyUniforms, whose glUniform calls write to the program in use.
    glUseProgram(program->program);
    // The two draw commands fill u differently after the primitive type in u[0]. An indexed draw
    // has index count, index type, byte offset and instances in u[1] to u[4]; a plain one has
    // first vertex, vertex count and instances in u[1] to u[3].
    const bool indexed = command.kind == kMetalCmdDrawIndexedPrimitives;
    const uint64_t instances = indexed ? command.u[4] : command.u[3];
    if (!SetUpVertexInputs(*program, state, instances))
    {
        ++stats.refusedDraws;
        return;
    }
    ApplyUniforms(*program, state);
    const GLenum mode = ReplayPrimitive(command.u[0]);
    // A recorded count of 0 is drawn as one instance.
    const GLsizei instanceCount = GLsizei(std::max<uint64_t>(instances, 1));
    if (indexed)
    {
        MTLBuffer* indices = command.Object<MTLBuffer>(0);
        const uint64_t indexSize = command.u[2] == MTLIndexTypeUInt32 ? 4 : 2;
        // The index range is held against the Metal buffer's length before GL sees it: 36 indices
        // of 2 bytes from byte 64 need a length of at least 136.
        if (indices == nullptr || command.u[3] + command.u[1] * indexSize > indices->length())
        {
            ++stats.refusedDraws;
            return;
        }
        // The index binding is stored in the vertex array, so this has to follow
        // SetUpVertexInputs, which binds it. With a buffer bound, the pointer given to the draw
        // call is a byte offset into that buffer.
        glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, BufferName(indices));
        glDrawElementsInstanced(mode, GLsizei(command.u[1]), indexSize == 4 ? GL_UNSIGNED_INT : GL_UNSIGNED_SHORT,
                                reinterpret_cast<const void*>(uintptr_t(command.u[3])), instanceCount);
    }
    else
        glDrawArraysInstanced(mode, GLint(command.u[1]), GLsizei(command.u[2]), instanceCount);
    ++stats.draws;
}

void MetalReplayGLES::ReplayPass(MTLCommandBuffer& buffer, size_t begin, size_t end)
{
    const std::vector<MetalCommand>& commands = buffer.commands();
    // begin is the command that carries the pass descriptor, and the commands after it and before
    // end are replayed. Both have to be valid indices, so an end equal to the size is turned down.
    if (begin >= commands.size() || end >= commands.size() || m_Context == EGL_NO_CONTEXT)
        return;
    const MTLRenderPassDescriptor* pass = commands[begin].Object<MTLRenderPassDescriptor>(0);
    if (pass == nullptr || !MakeCurrent())
        return;
    // Raised before a buffer can be asked for, so each buffer this pass uses is uploaded afresh.
    ++m_PassSerial;
    ++stats.passes;
    // Needs the context current, as it deletes GL objects. Running it ahead of the set-up frees
    // the storage of dropped textures before new storage is made.
    Prune();
    ReplayPassState state;
    GLsizei width = 0, height = 0;
    // A pass that cannot be drawn is still walked, so that its draws are counted as refused.
    const bool drawable = SetUpTargets(*pass, state, width, height);
    for (size_t index = begin + 1; index < end; ++index)
    {
        const MetalCommand& c = commands[index];
        switch (c.kind)
        {
        case kMetalCmdSetViewport:
            // Metal gives the top left corner and GL wants the bottom left. In a pass 720 rows
            // high, a viewport at row 20 that is 100 high goes to GL row 600. The depth range
            // needs no such turn, as the vertex wrapper already gives GL its own clip depth.
            glViewport(GLint(c.d[0]), RowFromBottom(GLint(c.d[1]), GLsizei(c.d[3])), GLsizei(c.d[2]), GLsizei(c.d[3]));
            glDepthRangef(GLfloat(c.d[4]), GLfloat(c.d[5]));
            break;
        case kMetalCmdSetScissorRect:
            glScissor(GLint(c.u[0]), RowFromBottom(GLint(c.u[1]), GLsizei(c.u[3])), GLsizei(c.u[2]), GLsizei(c.u[3]));
            break;
        case kMetalCmdSetRenderPipelineState:
            state.pipeline = c.Object<MTLRenderPipelineState>(0);
            // Blending and the colour mask are set as soon as the pipeline arrives. Its program is
            // looked up at draw time, so a pipeline that is set but not drawn with is not built.
            if (state.pipeline != nullptr)
                ApplyPipeline(*state.pipeline);
            break;
        case kMetalCmdSetDepthStencilState:
        {
            const MTLDepthStencilState* depthStencil = c.Object<MTLDepthStencilState>(0);
            state.depthStencil = depthStencil != nullptr ? depthStencil->descriptor() : nullptr;
            ApplyDepthStencil(state);
            break;
        }
        case kMetalCmdSetStencilReference:
            state.stencilReference = uint32_t(c.u[0]);
            // GL takes the reference together with the compare function and read mask, so the
            // whole depth and stencil state is applied again. That also lets the reference and the
            // state arrive in either order.
            ApplyDepthStencil(state);
            break;
        case kMetalCmdSetCullMode:
            if (c.u[0] == MTLCullModeNone)
                glDisable(GL_CULL_FACE);
            else
            {
                glEnable(GL_CULL_FACE);
                glCullFace(c.u[0] == MTLCullModeFront ? GL_FRONT : GL_BACK);
            }
            break;
        case kMetalCmdSetFrontFacingWinding: glFrontFace(FrontFace(c.u[0])); break;
        case kMetalCmdSetDepthBias:
            // With bias and slope both zero the offset is switched off. GL wants the slope factor
            // first and the constant units second, the reverse of their order in d.
            if (c.d[0] != 0.0 || c.d[1] != 0.0)
            {
                glEnable(GL_POLYGON_OFFSET_FILL);
                glPolygonOffset(GLfloat(c.d[1]), GLfloat(c.d[0]));
            }
            else
                glDisable(GL_POLYGON_OFFSET_FILL);
            break;
        case kMetalCmdSetVertexBuffer:
        case kMetalCmdSetFragmentBuffer:
            if (c.u[1] < uint64_t(kReplayBufferIndices))
            {
                ReplayBinding& binding = state.buffers[c.kind == kMetalCmdSetVertexBuffer ? 0 : 1][c.u[1]];
                binding.buffer = c.Object<MTLBuffer>(0);
                binding.offset = c.u[0];
            }
            break;
        case kMetalCmdSetVertexBufferOffset:
            // Only the offset changes; the buffer bound earlier at this index stays.
            if (c.u[1] < uint64_t(kReplayBufferIndices))
                state.buffers[0][c.u[1]].offset = c.u[0];
            break;
        case kMetalCmdSetVertexTexture:
        case kMetalCmdSetFragmentTexture:
            if (c.u[0] < uint64_t(kReplayTextureIndices))
                state.textures[c.kind == kMetalCmdSetVertexTexture ? 0 : 1][c.u[0]] = c.Object<MTLTexture>(0);
            break;
        case kMetalCmdSetVertexSamplerState:
        case kMetalCmdSetFragmentSamplerState:
            if (c.u[0] < uint64_t(kReplayTextureIndices))
                state.samplers[c.kind == kMetalCmdSetVertexSamplerState ? 0 : 1][c.u[0]] = c.Object<MTLSamplerState>(0);
            break;
        case kMetalCmdDrawPrimitives:
        case kMetalCmdDrawIndexedPrimitives:
            if (drawable)
                Draw(c, state);
            else
                ++stats.refusedDraws;
            break;
        default: break;
        }
    }
    // The pass's framebuffer is still bound for reading (SetUpTargets).
    if (drawable)
        ReadBackTargets(*pass);
    glBindVertexArray(0);
    glUseProgram(0);
    RestoreCurrent();
}
}

bool StartMetalReplayGLES()
{
    if (s_MetalReplay != nullptr)
        return true;
    MetalReplayGLES* replay = TAVIX_NEW(MetalReplayGLES, kMemGfxDevice)();
    if (!replay->Start())
    {
        TAVIX_DELETE(replay, kMemGfxDevice);
        return false;
    }
    // Set only after a successful start and before the observer is registered, so a pass that
    // arrives at once finds a replay with a working context.
    s_MetalReplay = replay;
    SetMetalRenderPassObserver(&ReplayPassObserver);
    return true;
}

void StopMetalReplayGLES()
{
    if (s_MetalReplay == nullptr)
        return;
    // Another observer may have been registered since the start, and that one is left in place.
    if (GetMetalRenderPassObserver() == &ReplayPassObserver)
        SetMetalRenderPassObserver(nullptr);
    // Follows the removal of the observer, so no pass is handed over while the GL objects are
    // being deleted.
    s_MetalReplay->Stop();
    TAVIX_DELETE(s_MetalReplay, kMemGfxDevice);
    s_MetalReplay = nullptr;
}

bool IsMetalReplayGLESRunning() { return s_MetalReplay != nullptr; }

// Returns a copy. The counters belong to the running replay, so stopping it discards them, and
// default values come back while none runs.
MetalReplayStats GetMetalReplayStats() { return s_MetalReplay != nullptr ? s_MetalReplay->stats : MetalReplayStats(); }

void ResetMetalReplayStats()
{
    if (s_MetalReplay != nullptr)
        s_MetalReplay->stats = MetalReplayStats();
}
