/*
 * Resets a block to its defaults; constructing one also moves the version that all blocks share.
 */
#include "Runtime/GfxDevice/BuiltinParamValues.h"

void BuiltinParamValues::Init()
{
    BumpBuiltinParamVersion();
    for (Vector4f& v : m_Vectors)
        v = Vector4f(0.0f, 0.0f, 0.0f, 0.0f);
    // Has to follow the zeroing loop, which would wipe these.
    for (int32_t i = kShaderVecLightPosition0; i <= kShaderVecLightPosition0 + 7; ++i)
        m_Vectors[i].x = 1.0f;
    for (Matrix4x4f& m : m_Matrices)
        m.SetZero();
    for (BuiltinTextureRecord& t : m_Textures)
        t = BuiltinTextureRecord{0, 0, kTexDimAny, -1};
}
