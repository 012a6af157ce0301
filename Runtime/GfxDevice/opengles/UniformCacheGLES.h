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
    void Set1(bool integer, int32_t location, const float* values) { Set(1, integer, location, values); }
    void Set2(bool integer, int32_t location, const float* values) { Set(2, integer, location, values); }
    void Set3(bool integer, int32_t location, const float* values) { Set(3, integer, location, values); }
    void Set4(bool integer, int32_t location, const float* values) { Set(4, integer, location, values); }
    void Set(int32_t count, bool integer, int32_t location, const float* values);

    int32_t GetCount() const { return m_Count; }

private:
    void Write(int32_t count, bool integer, int32_t location, const float* values);

    uint32_t* m_Words = nullptr;
    int32_t m_Count = 0;
    ApiGLES* m_Api = nullptr;
};

// Inline: the value cache is on every draw's path.
inline void UniformCacheGLES::Set(int32_t count, bool integer, int32_t location, const float* values)
{
    if (uint32_t(location) >= uint32_t(m_Count) || count < 1 || count > 4)
        return;
    uint32_t* cached = m_Words + size_t(location) * 4;
    uint32_t incoming[4];
    __builtin_memcpy(incoming, values, sizeof(uint32_t) * size_t(count));
    bool same = true;
    for (int32_t i = 0; i < count; ++i)
        same &= cached[i] == incoming[i];
    if (same)
        return;
    for (int32_t i = 0; i < count; ++i)
        cached[i] = incoming[i];
    Write(count, integer, location, values);
}
