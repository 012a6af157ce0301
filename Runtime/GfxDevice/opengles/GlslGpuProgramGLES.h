#pragma once
// GlslGpuProgramGLES: the GPU program of the OpenGL ES device. One GLSL
// text holds every stage of a shader variant; the program splits it
// (GlslSourceGLES.h), compiles the stages, binds vertex attribute
// locations by name, links, and reads its parameters back from GL into the
// engine's GpuProgramParameters (GlslParamsGLES.cpp). At draw time
// ApplyGpuProgram writes a parameter buffer into GL, skipping unchanged
// vectors (UniformCacheGLES).
//
// A program that fails to compile or link, or reads more textures than
// the device has units, reports IsSupported() false and holds no GL
// program; failures are logged by the API layer.
//
// Threads: the thread that owns the GL context.

#include <cstdint>
#include <string_view>

#include "Runtime/Containers/DynamicArray.h"
#include "Runtime/GfxDevice/opengles/ApiGLES.h"
#include "Runtime/GfxDevice/opengles/UniformCacheGLES.h"
#include "Runtime/Shaders/GpuProgram.h"

struct VertexChannelBindings;
class GpuProgramParameters;

// The GPU program types whose text is GLSL (the program kinds 2 to 8).
enum
{
    kGlslProgramTypeFirstGLES = 2,
    kGlslProgramTypeLastGLES = 8,
};
// The kind tag GLSL programs carry (GpuProgram::GetKindTag).
constexpr int32_t kGlslProgramKindTagGLES = 6;

class GlslGpuProgramGLES : public GpuProgram
{
public:
    // Stage indices of the shader objects.
    enum Stage
    {
        kStageVertex = 1,
        kStageFragment = 2,
        kStageGeometry = 3,
        kStageHull = 4,
        kStageDomain = 5,
        kStageCount = 6,
    };

    // An empty text makes a program without GL objects (and without the
    // not-supported mark). Otherwise: split, compile, link, read the
    // parameters into output's parameters (and its used names), fill its
    // channel assignments. Console notes name output.shaderName
    // ("<unknown>" without one).
    GlslGpuProgramGLES(const char* text, uint32_t length, GpuProgramCreationOutput& output);
    ~GlslGpuProgramGLES() override;

    void ApplyGpuProgram(const GpuProgramParameters& parameters, const uint8_t* buffer) override;

    GLuint GetProgram() const { return m_Program; }
    GLuint GetShader(int32_t stage) const { return m_Shaders[stage]; }
    bool HasStage(int32_t stage) const;
    // GfxPrimitiveType of the geometry stage's input (0 triangles, 1 strip,
    // 3 lines, 4 line strip, 5 points).
    int32_t GetGeometryInputTopology() const { return m_GeometryInputTopology; }
    int32_t GetPatchVertexCount() const { return m_PatchVertexCount; }
    bool DrawsPatches() const { return m_HasHull || m_HasDomain; }
    UniformCacheGLES& GetUniformCache() { return m_UniformCache; }
    // Makes the program the one draws use (through the device's state block
    // when there is one).
    void UseProgram();

    // --- Steps of construction (public for tests) ------------------------------
    bool Create(std::string_view text, VertexChannelBindings& bindings);
    bool CompileProgram(const std::string& vertex, const std::string& fragment, const std::string& geometry,
                        const std::string& hull, const std::string& domain, VertexChannelBindings& bindings);
    // False when an attribute's location passes the device's attribute count.
    bool BindAttribLocations(const std::string& vertex, VertexChannelBindings& bindings, GLuint program);
    GLuint CompileFragmentShader(const std::string& fragment);
    // Reads the linked program's parameters back (program 0: nothing), then
    // announces its constant buffers to the device and makes the layout
    // ready.
    void FillParams(GLuint program, GpuProgramParameters& parameters, dynamic_array<int32_t>* usedNames);

private:
    ApiGLES& Api() const { return *m_Api; }

    UniformCacheGLES m_UniformCache;
    GLuint m_Shaders[kStageCount] = {};
    bool m_Ready = false;
    bool m_ReadyForParameters = false;
    bool m_HasGeometry = false;
    bool m_HasHull = false;
    bool m_HasDomain = false;
    GLuint m_Program = 0;
    int32_t m_GeometryInputTopology = 0;
    int32_t m_PatchVertexCount = 0;
    ApiGLES* m_Api;
};

// The GPU program table's entry for the GLSL program types.
GpuProgram* CreateGlslGpuProgramGLES(int32_t programType, const GpuProgramSource& source,
                                     GpuProgramCreationOutput& output);

// --- Parameter read-back (GlslParamsGLES.cpp) -----------------------------------

// The engine's built-in name a legacy GL uniform name stands for: one of the
// 22 aliases ("gl_ModelViewProjectionMatrix" -> "glstate_matrix_mvp", the
// light records, ...), or for "hlslcc_zcmp" followed by a name, that name
// (a pointer into the argument); null for any other name.
const char* GetBuiltinParamAliasGLES(const char* name);

// Reads the linked program's uniform blocks, atomic counter buffers,
// uniforms (values, matrices, samplers, images, counters) and storage
// blocks into the layout; samplers get consecutive texture units (set in
// the program, which must be in use).
void FillParamsFromProgramGLES(ApiGLES& api, GLuint program, GpuProgramParameters& parameters,
                               dynamic_array<int32_t>* usedNames);
