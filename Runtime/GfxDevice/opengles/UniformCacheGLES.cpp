/*
 * Keeps a per-location copy of the last uniform vector sent, so repeated values need no GL call.
 * Create sizes the cache for one program, the inline setters in the header compare and update it,
 * and Write is reached only on a mismatch. Create must run before any write can get through, since
 * with a count of zero every location is refused.
 */
#include "Runtime/GfxDevice/opengles/UniformCacheGLES.h"

#include <climits>
#include <cstring>

#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/GfxDevice/opengles/ApiGLES.h"
#include "Runtime/Shaders/GpuProgramParameters.h"

void UniformCacheGLES::Create(const GpuProgramParameters& parameters, ApiGLES& api)
{
    // Frees an earlier program's words, so Create can be called again on the same object.
    Destroy();
    m_Api = &api;
    // Starting at -1 makes the count 0 when no parameter qualifies; a highest location of 7 gives
    // 8 entries, 128 bytes.
    int32_t highest = -1;
    for (const GpuProgramParameters::ValueParameter& value : parameters.GetValueParams())
        if (value.rowCount == 1 && value.arraySize == 1 && value.index > highest)
            highest = value.index;
    m_Count = highest + 1;
    if (m_Count == 0)
        return;
    m_Words = static_cast<uint32_t*>(TAVIX_MALLOC_ALIGNED(kMemShader, size_t(m_Count) * 16, 16));
    std::memset(m_Words, 0xFF, size_t(m_Count) * 16);
}

void UniformCacheGLES::Destroy()
{
    if (m_Words != nullptr)
        TAVIX_FREE(kMemShader, m_Words);
    m_Words = nullptr;
    m_Count = 0;
}

namespace
{
// Truncation toward zero; values no integer holds saturate (NaN gives 0).
GLint TruncateToInt(float value)
{
    if (!(value == value))
        return 0;
    // 2147483520 is the largest float below 2^31, so this catches every value too large for the
    // cast, which C++ leaves undefined.
    if (value >= 2147483520.0f)
        return INT_MAX;
    if (value <= -2147483648.0f)
        return INT_MIN;
    return GLint(value);
}
}

void UniformCacheGLES::Write(int32_t count, bool integer, int32_t location, const float* values)
{
    ApiGLES& api = *m_Api;
    if (integer)
    {
        // The cache holds the untruncated floats, so going from 1.2 to 1.7 still issues a call,
        // though both send 1.
        GLint converted[4] = {};
        for (int32_t i = 0; i < count; ++i)
            converted[i] = TruncateToInt(values[i]);
        switch (count)
        {
        case 1: api.glUniform1iv(location, 1, converted); break;
        case 2: api.glUniform2iv(location, 1, converted); break;
        case 3: api.glUniform3iv(location, 1, converted); break;
        default: api.glUniform4iv(location, 1, converted); break;
        }
        return;
    }
    switch (count)
    {
    case 1: api.glUniform1fv(location, 1, values); break;
    case 2: api.glUniform2fv(location, 1, values); break;
    case 3: api.glUniform3fv(location, 1, values); break;
    default: api.glUniform4fv(location, 1, values); break;
    }
}
