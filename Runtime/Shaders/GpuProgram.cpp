/*
 * Creates and destroys GPU programs through a table of back-end factories indexed by program type.
 * A creation request passes three gates in turn, the type range, what the renderer can run and a
 * registered factory, and only then does a factory build the program and report through the
 * creation output. The device's service entries lead into the same path, so both routes obey the
 * same gates. The table is shared state without a lock, and a type's factory has to be set before
 * the first program of that type is requested.
 */
#include "Runtime/Shaders/GpuProgram.h"

#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/VertexChannelBindings.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Shaders/GpuProgramParameters.h"
#include "Runtime/Shaders/Vocabulary/GraphicsCaps.h"
#include "Runtime/Utilities/StringUtilities.h"

namespace
{
// Indexed directly by program type, so slot 0 stays unused. Static storage starts as null, which
// is how a type without a back end is recognised.
GpuProgramFactory s_Factories[kGpuProgramTypeLast + 1];

bool IsKnownType(int32_t type) { return type >= kGpuProgramTypeFirst && type <= kGpuProgramTypeLast; }

bool IsOpenGLFamily(int32_t renderer)
{
    return renderer == kGfxRendererOpenGLES20 || renderer == kGfxRendererOpenGLES3x ||
           renderer == kGfxRendererOpenGLCore;
}

bool InRange(int32_t value, int32_t low, int32_t high) { return value >= low && value <= high; }

// Whether a GLSL type (2-8) runs on the renderer at the capabilities' GL
// level and compatibility flags.
bool CanRunGLSL(int32_t type, int32_t renderer)
{
    // The level and the flags describe OpenGL only, so another renderer is turned away before they
    // are read.
    if (!IsOpenGLFamily(renderer))
        return false;
    const GraphicsCaps& caps = GetGraphicsCaps();
    const int32_t level = caps.gles.featureLevel;
    // Types 2 to 5 take a level range or a compatibility flag; 6 to 8 depend on the level alone.
    // With level 3 and no flags, types 3, 4 and 5 run; with level 10, types 6 and 7 run but 8 does
    // not.
    switch (type)
    {
    case 2: return level == 4 || caps.hasES31Compatibility;
    case 3: return InRange(level, 3, 4) || caps.hasES31Compatibility;
    case 4: return InRange(level, 2, 4) || caps.hasES30Compatibility;
    case 5: return InRange(level, 1, 4) || caps.hasES20Compatibility;
    case 6: return InRange(level, 6, 13);
    case 7: return InRange(level, 9, 13);
    case 8: return InRange(level, 11, 13);
    default: return false;
    }
}

bool IsMetalType(int32_t type) { return type == 23 || type == 24; }

GpuProgram* CreateFromServices(int32_t programType, const char* source, uint32_t sourceLength,
                               GpuProgramCreationOutput& output)
{
    // Wraps the caller's bytes without copying them, so they must stay valid until creation
    // returns.
    GpuProgramSource programSource;
    programSource.data = source;
    programSource.size = sourceLength;
    return CreateGpuProgram(programType, programSource, output);
}
}

// --- Creation output ----------------------------------------------------------------

GpuProgramCreationOutput::~GpuProgramCreationOutput()
{
    TAVIX_DELETE(parameters, kMemShader);
    TAVIX_DELETE(channelAssigns, kMemShader);
}

GpuProgramParameters& GpuProgramCreationOutput::CreateParameters()
{
    if (parameters == nullptr)
        parameters = TAVIX_NEW(GpuProgramParameters, kMemShader)();
    return *parameters;
}

VertexChannelBindings& GpuProgramCreationOutput::CreateChannelAssigns()
{
    if (channelAssigns == nullptr)
        channelAssigns = TAVIX_NEW(VertexChannelBindings, kMemShader)();
    return *channelAssigns;
}

void GpuProgramCreationOutput::Clear()
{
    // The destructor deletes whatever is still set here, so a caller that took these objects must
    // call this or they are deleted twice. The used-name list stays, as it belongs to the caller.
    parameters = nullptr;
    channelAssigns = nullptr;
    shaderName = nullptr;
}

// --- Factory table and creation -----------------------------------------------------

void SetGpuProgramFactory(int32_t programType, GpuProgramFactory factory)
{
    if (!IsKnownType(programType))
    {
        ErrorString(FormatString("GPU program factory for unknown program type %d refused", programType));
        return;
    }
    s_Factories[programType] = factory;
}

GpuProgramFactory GetGpuProgramFactory(int32_t programType)
{
    return IsKnownType(programType) ? s_Factories[programType] : nullptr;
}

GpuProgram* CreateGpuProgram(int32_t programType, const GpuProgramSource& source, GpuProgramCreationOutput& output)
{
    if (!IsKnownType(programType))
    {
        LogMessage("GpuProgram creation error: shader program type is unrecognised. You might have a precompiled "
                   "shader asset from an old Tavix version.",
                   0, "", __LINE__, kLogScriptingWarning, 0);
        return nullptr;
    }
    // With no device the renderer becomes 0, which matches neither Metal nor the OpenGL family, so
    // the result is null.
    const GfxDevice* device = GetUncheckedRealGfxDevice();
    const int32_t renderer = device != nullptr ? device->GetRenderer() : 0;
    const bool runs = IsMetalType(programType) ? renderer == kGfxRendererMetal : CanRunGLSL(programType, renderer);
    if (!runs || s_Factories[programType] == nullptr)
        return nullptr;
    return s_Factories[programType](programType, source, output);
}

void DestroyGpuProgram(GpuProgram* program)
{
    // The label has to match the one the factory allocated the program under.
    TAVIX_DELETE(program, kMemGfxDevice);
}

bool IsGpuProgramTypeUnsupported(int32_t programType)
{
    const GfxDevice* device = GetUncheckedGfxDevice();
    const int32_t renderer = device != nullptr ? device->GetRenderer() : 0;
    // An out-of-range type such as 30 answers false here, so that creation is still tried and logs
    // the error. Type 12 is in range but no renderer runs it, so it goes on and comes back as
    // unsupported.
    if (renderer == kGfxRendererNull || !IsKnownType(programType))
        return false;
    if (IsMetalType(programType))
        return renderer != kGfxRendererMetal;
    return !CanRunGLSL(programType, renderer);
}

void InstallGpuProgramServices()
{
    GpuProgramServices& services = Seam<GpuProgramServices>();
    // Only empty entries are filled, so a replacement installed earlier survives and a second call
    // changes nothing.
    if (services.createGpuProgram == nullptr)
        services.createGpuProgram = &CreateFromServices;
    if (services.destroyGpuProgram == nullptr)
        services.destroyGpuProgram = &DestroyGpuProgram;
}
