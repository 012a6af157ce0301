#pragma once
// Base of the devices that can run on a render thread (the OpenGL ES and
// Metal devices). Programs reach such a device already prepared, through
// SetShadersThreadable; SetShadersMainThread is refused with an error.

#include "Runtime/GfxDevice/GfxDevice.h"

class GfxThreadableDevice : public GfxDevice
{
public:
    // Refused: "Don't call SetShadersMainThread on threadable device! Use
    // GraphicsHelper instead".
    void SetShadersMainThread(Tessary::SubProgram* const* programs, const ShaderPropertySheet* values,
                              const ShaderPropertySheet* extraValues) override;

    // 199. The render thread finishes the device's creation. Base: returns
    // the device itself.
    virtual GfxThreadableDevice* FinishThreadedCreation(bool threaded);
    // 200. Per stage (kShaderTypeCount entries, entry 0 unused): the program,
    // its parameter layout and its packed values.
    virtual void SetShadersThreadable(GpuProgram* const* programs, const GpuProgramParameters* const* parameters,
                                      const uint8_t* const* values) = 0;
};
