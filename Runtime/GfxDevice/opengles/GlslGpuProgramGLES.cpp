/*
 * Turns one GLSL text into a linked OpenGL ES program and makes it current for draws. The
 * constructor drives the work: Create splits the text, CompileProgram compiles, binds attribute
 * locations and links, and FillParams reads the parameters from which the uniform cache is built.
 * Each step needs the one before it, and a failure returns early with the not-supported mark still
 * set. UseProgram later relies on the program name and patch size stored during compilation. The
 * API object is taken from g_ApiGLES at construction and used until destruction.
 */
#include "Runtime/GfxDevice/opengles/GlslGpuProgramGLES.h"

#include <string>

#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/GfxDevice/VertexChannelBindings.h"
#include "Runtime/GfxDevice/opengles/DeviceStateGLES.h"
#include "Runtime/GfxDevice/opengles/GlslSourceGLES.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Shaders/GpuProgramParameters.h"
#include "Runtime/Shaders/Vocabulary/GraphicsCaps.h"

namespace
{
// ApiGLES's shader stage indices.
enum
{
    // These differ from the class's Stage values and must not be mixed with them: vertex is 0 here
    // but kStageVertex is 1, and hull, which GL calls tessellation control, is 1 here but 4 there.
    kApiStageVertex = 0,
    kApiStageTessControl = 1,
    kApiStageTessEvaluation = 2,
    kApiStageGeometry = 3,
    kApiStageFragment = 4,
};

// A plain substring search, so "texture2D" is also found inside "texture2DLod" or in a comment.
bool Contains(const std::string& text, const char* what) { return text.find(what) != std::string::npos; }

// GL's geometry input type as a topology; -1 for the kinds draws cannot
// feed (line loops, adjacency).
int32_t TopologyFromGeometryInput(GLint type)
{
    switch (type)
    {
    case GL_POINTS: return kPrimitivePoints;
    case GL_LINES: return kPrimitiveLines;
    case GL_LINE_STRIP: return kPrimitiveLineStrip;
    case GL_TRIANGLES: return kPrimitiveTriangles;
    case GL_TRIANGLE_STRIP: return kPrimitiveTriangleStrip;
    default: return -1;
    }
}
}

GlslGpuProgramGLES::GlslGpuProgramGLES(const char* text, uint32_t length, GpuProgramCreationOutput& output)
    : m_Api(g_ApiGLES)
{
    // Set before any early return, because SetGpuProgramName relies on the tag before it casts a
    // program to this class.
    m_KindTag = kGlslProgramKindTagGLES;
    if (text == nullptr || length == 0)
        return;
    const char* shaderName = output.shaderName != nullptr ? output.shaderName : "<unknown>";
    m_NotSupported = true;
    if (m_Api == nullptr)
    {
        ErrorString("GLSL program: no OpenGL ES device exists to create it on.");
        return;
    }
    // The text is taken with its length, so it needs no terminating null. The channel assignments
    // are filled during this call by the attribute scan.
    if (!Create(std::string_view(text, length), output.CreateChannelAssigns()))
    {
        PrintConsoleMessage("Note: Creation of internal variant of shader '%s' failed.\n", shaderName);
        return;
    }
    GpuProgramParameters& parameters = output.CreateParameters();
    // Must come before the cache, which is laid out from these parameters, and before the texture
    // count is tested.
    FillParams(m_Program, parameters, output.usedNames);
    m_UniformCache.Create(parameters, Api());
    // Reaching the limit is allowed: with 16 units, 16 textures pass and 17 do not. The linked
    // program is then kept until the destructor deletes it.
    if (int32_t(parameters.GetTextureParams().size()) > Api().GetCaps().maxTexImageUnits)
    {
        PrintConsoleMessage("Warning: Shader '%s' exceeds the number of texture image units, marking as unsupported.\n",
                            shaderName);
        return;
    }
    m_NotSupported = false;
}

GlslGpuProgramGLES::~GlslGpuProgramGLES()
{
    // Without an API object the constructor created no GL objects and no cache, so there is
    // nothing to release.
    if (m_Api == nullptr)
        return;
    // Shader objects are kept after linking and released only here. Slot 0 stays 0, since the
    // stage indices start at 1.
    for (GLuint& shader : m_Shaders)
        if (shader != 0)
            Api().DeleteShader(shader);
    if (m_Program != 0)
        Api().DeleteProgram(m_Program);
    m_UniformCache.Destroy();
}

bool GlslGpuProgramGLES::HasStage(int32_t stage) const
{
    // Vertex and fragment share one answer, whether the program linked. The other stages have
    // flags of their own.
    switch (stage)
    {
    case kStageVertex:
    case kStageFragment: return m_Ready;
    case kStageGeometry: return m_HasGeometry;
    case kStageHull: return m_HasHull;
    case kStageDomain: return m_HasDomain;
    default: return false;
    }
}

bool GlslGpuProgramGLES::Create(std::string_view text, VertexChannelBindings& bindings)
{
    const GlslStageTextsGLES stages = SplitGlslStagesGLES(text);
    return CompileProgram(stages.vertex, stages.fragment, stages.geometry, stages.hull, stages.domain, bindings);
}

GLuint GlslGpuProgramGLES::CompileFragmentShader(const std::string& fragment)
{
    const GraphicsCaps& caps = Api().GetCaps();
    // Level 1 fragment shaders have no default float precision in GLSL ES, so a precision is added
    // to suit the device. At other levels the text is compiled as it stands.
    if (caps.gles.featureLevel != 1)
        return Api().CreateShader(kApiStageFragment, fragment.c_str());
    const std::string withPrecision = AddFragmentPrecisionGLES(fragment, caps.gles.hasHighpFragmentPrecision);
    return Api().CreateShader(kApiStageFragment, withPrecision.c_str());
}

bool GlslGpuProgramGLES::CompileProgram(const std::string& vertex, const std::string& fragment,
                                        const std::string& geometry, const std::string& hull,
                                        const std::string& domain, VertexChannelBindings& bindings)
{
    ApiGLES& api = Api();
    const GraphicsCapsGLES& gles = api.GetCaps().gles;

    // 1-3. The stages.
    if (!vertex.empty())
    {
        if (!gles.hasVertexTextureUnits && (Contains(vertex, "texture2D") || Contains(vertex, "tex2D")))
            ErrorString("GLES20: vprog textures are used, but not supported.\n");
        else
            m_Shaders[kStageVertex] = api.CreateShader(kApiStageVertex, vertex.c_str());
    }
    if (!fragment.empty())
        m_Shaders[kStageFragment] = CompileFragmentShader(fragment);
    if (!geometry.empty() && gles.hasGeometryShaders)
        m_Shaders[kStageGeometry] = api.CreateShader(kApiStageGeometry, geometry.c_str());
    if (gles.hasTessellationShaders)
    {
        if (!hull.empty())
            m_Shaders[kStageHull] = api.CreateShader(kApiStageTessControl, hull.c_str());
        if (!domain.empty())
            m_Shaders[kStageDomain] = api.CreateShader(kApiStageTessEvaluation, domain.c_str());
    }

    // 4. Every stage's status, so every failure is logged. A failed shader
    // is deleted by the check (its name reads none afterwards).
    bool compiled = true;
    for (GLuint& shader : m_Shaders)
    {
        if (shader == 0)
            continue;
        if (!api.CheckShader(shader))
        {
            // The shader is already deleted, and 0 keeps the destructor from deleting it again.
            // Shaders that did compile stay in their slots for the destructor.
            shader = 0;
            compiled = false;
        }
    }
    if (!compiled)
        return false;

    // 5-6. Program, attribute locations, link.
    GLuint program = api.CreateProgram(m_Shaders[kStageVertex], m_Shaders[kStageHull], m_Shaders[kStageDomain],
                                       m_Shaders[kStageGeometry], m_Shaders[kStageFragment]);
    // Attribute locations take effect only at the next link, so they have to be bound before
    // LinkProgram.
    BindAttribLocations(vertex, bindings, program);
    api.LinkProgram(program);
    if (!api.CheckProgram(program))
        return false;

    // 7.
    m_Program = program;
    m_Ready = m_ReadyForParameters = true;
    // These flags record which stages the text contained, not which were compiled. The queries
    // below therefore test the device capability as well.
    m_HasHull = !hull.empty();
    m_HasDomain = !domain.empty();
    m_HasGeometry = !geometry.empty();
    if (m_HasHull && gles.hasTessellationShaders)
    {
        GLint vertices = 0;
        // A control stage declaring "layout(vertices = 3) out" yields 3, which UseProgram passes
        // on for patch draws. Without a hull stage the count stays 0.
        api.glGetProgramiv(m_Program, GL_TESS_CONTROL_OUTPUT_VERTICES, &vertices);
        m_PatchVertexCount = vertices;
    }
    if (m_HasGeometry && gles.hasGeometryShaders)
    {
        GLint inputType = 0;
        api.glGetProgramiv(m_Program, GL_GEOMETRY_INPUT_TYPE, &inputType);
        // A stage that takes triangles_adjacency gives -1, for example, and the finished program
        // is then thrown away.
        m_GeometryInputTopology = TopologyFromGeometryInput(inputType);
        if (m_GeometryInputTopology < 0)
        {
            ErrorString("GLSL shader program has a geometry shader with unsupported primitive input type");
            api.DeleteProgram(m_Program);
            // Cleared so that the destructor does not delete the program twice; with m_Ready
            // false, HasStage denies vertex and fragment too.
            m_Program = 0;
            m_Ready = m_ReadyForParameters = false;
            return false;
        }
    }
    return true;
}

bool GlslGpuProgramGLES::BindAttribLocations(const std::string& vertex, VertexChannelBindings& bindings,
                                             GLuint program)
{
    GlslAttributeScanGLES scan;
    // One scan does two jobs: it fills the channel bindings for the engine and lists the name and
    // location pairs for GL.
    ScanGlslAttributesGLES(vertex, Api().GetCaps().gles.maxVertexAttributes, bindings, scan);
    for (int32_t i = 0; i < scan.bindCount; ++i)
        Api().glBindAttribLocation(program, GLuint(scan.binds[i].location), scan.binds[i].name);
    if (scan.tooManyAttributes)
    {
        ErrorString("Shader uses too many vertex attributes for this platform");
        return false;
    }
    return true;
}

void GlslGpuProgramGLES::UseProgram()
{
    // The state block is told of the change so that its record of the current program stays true.
    // Only this path carries the patch vertex count.
    if (g_DeviceStateGLES != nullptr)
        g_DeviceStateGLES->SetProgram(m_Program, DrawsPatches(), m_PatchVertexCount);
    else
        Api().UseProgram(m_Program, DrawsPatches());
}

GpuProgram* CreateGlslGpuProgramGLES(int32_t, const GpuProgramSource& source, GpuProgramCreationOutput& output)
{
    // The type argument is ignored, since the text itself decides the stages. An object comes back
    // even when the build failed, so callers must ask whether it is supported.
    return TAVIX_NEW(GlslGpuProgramGLES, kMemGfxDevice)(source.data, source.size, output);
}
