/*
 * Hands the shader classes to class registration, and passes the start-up and shutdown calls for
 * the default shaders and the services on to the code that does the work.
 */
#include "Runtime/Shaders/ShadersClasses.h"

#include "Runtime/BaseClasses/ClassRegistration.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/Shaders/GpuProgram.h"
#include "Runtime/Shaders/ScriptMapper.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Shaders/ShaderProgram.h"

void RegisterShadersClasses()
{
    AddClassRegistration<Shader>(nullptr, nullptr, &Shader::CleanupClass);
    AddClassRegistration<ScriptMapper>();
}

void LoadDefaultErrorShader()
{
    GetErrorShader();
}

void ReleaseDefaultErrorShader()
{
    Shader::CleanupClass();
}

void InstallShaderServices()
{
    InstallGpuProgramServices();
    GpuProgramServices& services = Seam<GpuProgramServices>();
    // Tested after the install call above, so a function already present wins over this default.
    if (services.destroySubProgram == nullptr)
        services.destroySubProgram = &Tessary::DeleteSubProgram;
    InstallShaderWarmUpFunctions();
}
