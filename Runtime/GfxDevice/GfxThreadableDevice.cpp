/*
 * Base behaviour of threadable devices: one refused call and one creation step without work.
 */
#include "Runtime/GfxDevice/GfxThreadableDevice.h"

#include "Runtime/Logging/LogAssert.h"

void GfxThreadableDevice::SetShadersMainThread(Tessary::SubProgram* const*, const ShaderPropertySheet*,
                                               const ShaderPropertySheet*)
{
    // Only reports the error; the arguments are ignored.
    ErrorString("Don't call SetShadersMainThread on threadable device! Use GraphicsHelper instead");
}

GfxThreadableDevice* GfxThreadableDevice::FinishThreadedCreation(bool)
{
    return this;
}
