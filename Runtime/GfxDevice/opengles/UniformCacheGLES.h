#pragma once
// UniformCacheGLES: the last value written to each uniform location of one
// GLSL program, so that a draw re-sending an unchanged vector costs a
// comparison and no GL call. Sixteen bytes (four 32-bit words) per
// location, compared bitwise; a fresh cache holds all bits set, which no
// written value equals in practice, so every first write reaches GL.
//
// Threads: the GL thread only.

#include <cstddef>
#include <cstdint>

class ApiGLES;
class GpuProgramParameters;

class UniformCacheGLES
{
public:
    UniformCacheGLES() = default;
    ~UniformCacheGLES() { Destroy(); }
    UniformCacheGLES(const UniformCacheGLES&) = delete;
    UniformCacheGLES& operator=(const UniformCacheGLES&) = delete;

    // One entry per location up to the highest location of the layout's
    // single-row, single-element value parameters of the default block
    // (none without such parameters). Writes go through api.
    void Create(const GpuProgramParameters& parameters, ApiGLES& api);
    void Destroy();

    // Writes the first N words of values (N = 1 to 4) with glUniformNfv, or
    // with integer set, truncated to integers with glUniformNiv, unless the
    // cache holds those words already. A location outside the cache (-1:
    // GL found no such uniform) writes nothing.
    void Set1(bool integer, int32_t location, const float* values) { SetN<1>(integer, location, values); }
    void Set2(bool integer, int32_t location, const float* values) { SetN<2>(integer, location, values); }
    void Set3(bool integer, int32_t location, const float* values) { SetN<3>(integer, location, values); }
    void Set4(bool integer, int32_t location, const float* values) { SetN<4>(integer, location, values); }
    // Set1 to Set4 by count; any other count writes nothing.
    void Set(int32_t count, bool integer, int32_t location, const float* values);

    int32_t GetCount() const { return m_Count; }

private:
    template<int N>
    void SetN(bool integer, int32_t location, const float* values);
    void Write(int32_t count, bool integer, int32_t location, const float* values);

    uint32_t* m_Words = nullptr;
    int32_t m_Count = 0;
    ApiGLES* m_Api = nullptr;
};

// Inline: the value cache is on every draw's path.
template<int N>
inline void UniformCacheGLES::SetN(bool integer, int32_t location, const float* values)
{
    if (uint32_t(location) >= uint32_t(m_Count))
        return;
    uint32_t* cached = m_Words + size_t(location) * 4;
    if (__builtin_memcmp(cached, values, sizeof(uint32_t) * N) == 0)
        return;
    __builtin_memcpy(cached, values, sizeof(uint32_t) * N);
    Write(N, integer, location, values);
}

inline void UniformCacheGLES::Set(int32_t count, bool integer, int32_t location, const float* values)
{
    switch (count)
    {
    case 1: SetN<1>(integer, location, values); break;
    case 2: SetN<2>(integer, location, values); break;
    case 3: SetN<3>(integer, location, values); break;
    case 4: SetN<4>(integer, location, values); break;
    default: break;
    }
}
