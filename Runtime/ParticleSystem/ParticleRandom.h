#pragma once
// The particle random generator: xorshift128 over four 32-bit words. Every
// random choice of the particle system comes from one of these, seeded
// either from a module's own sequence (emission, initial, shape, collision,
// force) or, per particle, from the particle's stored seed plus a fixed
// offset of the consumer (ParticleRandomStream), so a particle draws the same
// values every frame without storing them.
//
// The generator is a plain value: one thread at a time. The process-wide seed
// counter (GetNextParticleSeed) is atomic and may be used from any thread.

#include <cstdint>
#include <cstring>

class ParticleRandom
{
public:
    // Seeded with 0 (the state modules start with until they are seeded).
    ParticleRandom() { SetSeed(0); }
    explicit ParticleRandom(uint32_t seed) { SetSeed(seed); }

    // s0 = seed, each next word the previous times 1812433253 plus 1.
    void SetSeed(uint32_t seed)
    {
        m_State[0] = seed;
        m_State[1] = m_State[0] * 1812433253u + 1u;
        m_State[2] = m_State[1] * 1812433253u + 1u;
        m_State[3] = m_State[2] * 1812433253u + 1u;
    }

    // One integer draw: the new last word.
    uint32_t Get()
    {
        const uint32_t t = m_State[0] ^ (m_State[0] << 11);
        m_State[0] = m_State[1];
        m_State[1] = m_State[2];
        m_State[2] = m_State[3];
        m_State[3] = m_State[3] ^ (m_State[3] >> 19) ^ t ^ (t >> 8);
        return m_State[3];
    }

    // The low 23 bits of a draw scaled into [0, 1]; all 23 bits set give
    // exactly 1.0 (the factor is one float step above 2^-23).
    float GetFloat() { return ToFloat(Get()); }
    static float ToFloat(uint32_t value) { return float(value & 0x7FFFFFu) * FloatFactor(); }
    // A colour weight 0-255 from bits 15-22 of a draw.
    uint8_t GetByte() { return ToByte(Get()); }
    static uint8_t ToByte(uint32_t value) { return uint8_t((value >> 15) & 0xFFu); }

    static float FloatFactor()
    {
        const uint32_t bits = 0x34000001u;
        float factor;
        std::memcpy(&factor, &bits, sizeof(factor));
        return factor;
    }

    const uint32_t* GetState() const { return m_State; }

private:
    uint32_t m_State[4];
};

// A generator seeded for one consumer of one particle: the particle's seed
// plus the consumer's offset, modulo 2^32. Its first three float draws serve
// x, y and z where the consumer needs three.
inline ParticleRandom ParticleRandomStream(uint32_t particleSeed, int32_t offset)
{
    return ParticleRandom(particleSeed + uint32_t(offset));
}
// The first float draw of a particle's stream (the common case).
inline float ParticleRandomFloat(uint32_t particleSeed, int32_t offset)
{
    ParticleRandom random(particleSeed + uint32_t(offset));
    return random.GetFloat();
}

// The seed a module takes when its system's "randomSeed" is 0: a
// process-wide counter starting at 1, one value per use.
uint32_t GetNextParticleSeed();
// The seed of a module generator: randomSeed itself, or the next counter
// value when it is 0.
inline uint32_t ChooseParticleSeed(uint32_t randomSeed) { return randomSeed != 0 ? randomSeed : GetNextParticleSeed(); }
// Tests: the counter starts again at 1.
void ResetParticleSeedCounterForTests();
