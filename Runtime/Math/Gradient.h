#pragma once
// GradientNEW: a colour gradient of at most 8 colour keys and 8 alpha keys on
// a 16-bit time axis (0 = start, 65535 = end), evaluated linearly in 8-bit
// fixed point, two colour channels per 32-bit operation. MergedGradient is a
// table that merges both key lists, so that a particle colour module finds a
// colour with one search and one multiplication.
//
// Key slot i holds colour key i in its red, green and blue bytes and alpha
// key i in its alpha byte. Key times are expected in ascending order; nothing
// sorts them. Evaluation only reads: any thread.
//
// Stored as "GradientNEW" (68 bytes): "key0".."key7" ("ColorRGBA", version 2,
// one "rgba" integer each), "ctime0".."ctime7", "atime0".."atime7" (UInt16),
// "m_NumColorKeys", "m_NumAlphaKeys" (UInt8), aligned to 4. Stored data is
// untrusted: every read repairs the key counts (RepairKeyCounts).

#include <cstdint>

#include "Runtime/Math/Color.h"

class GradientNEW
{
public:
    enum { kMaxKeys = 8 };

    // Two opaque white keys of each kind, at 0 and 65535.
    GradientNEW();

    // Colour at a 16-bit time.
    ColorRGBA32 Evaluate(uint32_t time16) const;
    // Time in [0, 1] (clamped; NaN counts as 0) converted to the 16-bit axis.
    ColorRGBA32 Evaluate(float time) const { return Evaluate(ConvertTime(time)); }
    static uint32_t ConvertTime(float time);

    ColorRGBA32& GetKey(int32_t index) { return m_Keys[index]; }
    const ColorRGBA32& GetKey(int32_t index) const { return m_Keys[index]; }
    uint16_t& GetColorTime(int32_t index) { return m_ColorTimes[index]; }
    uint16_t GetColorTime(int32_t index) const { return m_ColorTimes[index]; }
    uint16_t& GetAlphaTime(int32_t index) { return m_AlphaTimes[index]; }
    uint16_t GetAlphaTime(int32_t index) const { return m_AlphaTimes[index]; }
    // Counts as stored; evaluation never uses more than kMaxKeys.
    int32_t GetNumColorKeys() const { return m_NumColorKeys; }
    int32_t GetNumAlphaKeys() const { return m_NumAlphaKeys; }
    void SetNumColorKeys(int32_t count) { m_NumColorKeys = uint8_t(count); }
    void SetNumAlphaKeys(int32_t count) { m_NumAlphaKeys = uint8_t(count); }

    // After a read: counts above 8 become 8 (more would index past the key
    // slots); a kind with fewer than 2 keys gets two keys of its first
    // key's value at 0 and 65535.
    void RepairKeyCounts();

    static const char* GetTypeString() { return "GradientNEW"; }
    static constexpr size_t kMinimumStoredSize = 68;
    static constexpr bool kMightContainPPtr = false;
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer);

private:
    // "ColorRGBA" (version 2): the packed colour as one "rgba" integer.
    struct PackedColorField
    {
        ColorRGBA32& color;
        static const char* GetTypeString() { return "ColorRGBA"; }
        static constexpr size_t kMinimumStoredSize = 4;
        static constexpr bool kMightContainPPtr = false;
        template<class TransferFunction>
        void Transfer(TransferFunction& transfer)
        {
            transfer.SetVersion(2);
            uint32_t rgba = color.GetUInt32();
            transfer.Transfer(rgba, "rgba");
            if constexpr (TransferFunction::kIsReading)
                color = ColorRGBA32(rgba);
        }
    };

    ColorRGBA32 m_Keys[kMaxKeys];
    uint16_t m_ColorTimes[kMaxKeys];
    uint16_t m_AlphaTimes[kMaxKeys];
    uint8_t m_NumColorKeys;
    uint8_t m_NumAlphaKeys;
};

// The merged key times of a gradient with the colour at each (packed, r in
// bits 0-7) and the reciprocal of each step (2^24 / step + 1).
struct MergedGradient
{
    enum { kMaxKeys = 16 };

    uint32_t colors[kMaxKeys];
    uint32_t times[kMaxKeys];
    uint32_t reciprocals[kMaxKeys]; // entry 0 unused
    uint32_t count;

    static void Build(const GradientNEW& gradient, MergedGradient& out);
    // Fewer than 2 merged times give opaque white.
    static ColorRGBA32 Evaluate(const MergedGradient& table, uint32_t time16);
};

// Both packed colours interpolated with fraction f (0-256), two channels per
// operation: each channel is c0 + floor((c1 - c0) * f / 256).
inline uint32_t LerpPackedColor(uint32_t c0, uint32_t c1, uint32_t f)
{
    const uint32_t rb = ((c0 & 0xFF00FFu) + ((((c1 & 0xFF00FFu) - (c0 & 0xFF00FFu)) * f) >> 8)) & 0xFF00FFu;
    const uint32_t ga = ((c0 & 0xFF00FF00u) + f * (((c1 >> 8) & 0xFF00FFu) - ((c0 & 0xFF00FF00u) >> 8))) & 0xFF00FF00u;
    return rb | ga;
}

// Every member is hidden from editors (meta flag 1).
template<class TransferFunction>
void GradientNEW::Transfer(TransferFunction& transfer)
{
    static const char* const kKeyNames[kMaxKeys] = {"key0", "key1", "key2", "key3", "key4", "key5", "key6", "key7"};
    static const char* const kColorTimeNames[kMaxKeys] = {"ctime0", "ctime1", "ctime2", "ctime3",
                                                          "ctime4", "ctime5", "ctime6", "ctime7"};
    static const char* const kAlphaTimeNames[kMaxKeys] = {"atime0", "atime1", "atime2", "atime3",
                                                          "atime4", "atime5", "atime6", "atime7"};
    for (int i = 0; i < kMaxKeys; ++i)
    {
        PackedColorField field{m_Keys[i]};
        transfer.Transfer(field, kKeyNames[i], 1);
    }
    for (int i = 0; i < kMaxKeys; ++i)
        transfer.Transfer(m_ColorTimes[i], kColorTimeNames[i], 1);
    for (int i = 0; i < kMaxKeys; ++i)
        transfer.Transfer(m_AlphaTimes[i], kAlphaTimeNames[i], 1);
    transfer.Transfer(m_NumColorKeys, "m_NumColorKeys", 1);
    transfer.Transfer(m_NumAlphaKeys, "m_NumAlphaKeys", 1);
    transfer.Align();
    if constexpr (TransferFunction::kIsReading)
        RepairKeyCounts();
}
