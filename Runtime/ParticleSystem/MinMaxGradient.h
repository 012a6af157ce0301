#pragma once
// MinMaxGradient: a colour parameter of the particle modules, evaluated at a
// normalized time t and a byte weight w (0-255) on packed RGBA32 words (red
// in bits 0-7):
//   mode 0 colour                     maxColor
//   mode 1 gradient                   maxGradient(t)
//   mode 2 random between colours     lerp(minColor, maxColor, w)
//   mode 3 random between gradients   lerp(minGradient(t), maxGradient(t), w)
// The lerp is LerpPackedColor (two channels per operation, 8-bit fraction).
// Modules that colour many particles build MergedGradient tables once per
// pass (PrepareTables) and evaluate through them (EvaluateFromTables); the
// direct evaluation samples the gradients' keys. Both only read: any thread.
//
// Stored as "MinMaxGradient": "maxGradient", "minGradient" (GradientNEW),
// "minColor", "maxColor" ("ColorRGBA" version 2, one "rgba" integer each),
// "minMaxState" (SInt16) and an alignment. A stored "minMaxState" outside
// 0-3 is kept as read and evaluates as mode 0.

#include <cstdint>

#include "Runtime/Math/Color.h"
#include "Runtime/Math/Gradient.h"

// MergedGradient::Evaluate for the per-particle loops: the same colour, with
// the interval found by counting the key times below t (no data-dependent
// branch, so random times cost no mispredictions). Tables come from
// MergedGradient::Build (ascending distinct times).
inline uint32_t LookUpGradientTable(const MergedGradient& table, uint32_t time16)
{
    const uint32_t count = table.count < uint32_t(MergedGradient::kMaxKeys) ? table.count : uint32_t(MergedGradient::kMaxKeys);
    if (count < 2)
        return 0xFFFFFFFFu;
    const uint32_t first = table.times[0];
    const uint32_t last = table.times[count - 1];
    const uint32_t t = time16 < first ? first : (last < time16 ? last : time16);
    uint32_t i = 0;
    for (uint32_t k = 1; k + 1 < count; ++k)
        i += table.times[k] < t ? 1u : 0u;
    const uint32_t f = (table.reciprocals[i + 1] * (t - table.times[i])) >> 16;
    return LerpPackedColor(table.colors[i], table.colors[i + 1], f);
}

enum MinMaxGradientState : int16_t
{
    kMMGColor = 0,
    kMMGGradient = 1,
    kMMGTwoColors = 2,
    kMMGTwoGradients = 3,
};

class MinMaxGradient
{
public:
    MinMaxGradient();

    uint32_t Evaluate(float t, uint32_t weight) const
    {
        switch (minMaxState)
        {
            case kMMGGradient:
                return maxGradient.Evaluate(t).GetUInt32();
            case kMMGTwoColors:
                return LerpPackedColor(minColor.GetUInt32(), maxColor.GetUInt32(), weight);
            case kMMGTwoGradients:
                return LerpPackedColor(minGradient.Evaluate(t).GetUInt32(), maxGradient.Evaluate(t).GetUInt32(), weight);
            default:
                return maxColor.GetUInt32();
        }
    }

    // The table of maxGradient, and in mode 3 of minGradient (minTable is
    // left untouched otherwise).
    void PrepareTables(MergedGradient& maxTable, MergedGradient& minTable) const;
    // Evaluate with the gradients taken from tables PrepareTables built.
    uint32_t EvaluateFromTables(const MergedGradient& maxTable, const MergedGradient& minTable, float t,
                                uint32_t weight) const
    {
        switch (minMaxState)
        {
            case kMMGGradient:
                return LookUpGradientTable(maxTable, GradientNEW::ConvertTime(t));
            case kMMGTwoColors:
                return LerpPackedColor(minColor.GetUInt32(), maxColor.GetUInt32(), weight);
            case kMMGTwoGradients:
            {
                const uint32_t time16 = GradientNEW::ConvertTime(t);
                return LerpPackedColor(LookUpGradientTable(minTable, time16), LookUpGradientTable(maxTable, time16), weight);
            }
            default:
                return maxColor.GetUInt32();
        }
    }

    MinMaxGradientState GetEffectiveState() const
    {
        return minMaxState >= kMMGColor && minMaxState <= kMMGTwoGradients ? MinMaxGradientState(minMaxState) : kMMGColor;
    }

    int16_t GetMinMaxState() const { return minMaxState; }
    void SetMinMaxState(int16_t state) { minMaxState = state; }
    GradientNEW& GetMaxGradient() { return maxGradient; }
    const GradientNEW& GetMaxGradient() const { return maxGradient; }
    GradientNEW& GetMinGradient() { return minGradient; }
    const GradientNEW& GetMinGradient() const { return minGradient; }
    ColorRGBA32 GetMinColor() const { return minColor; }
    ColorRGBA32 GetMaxColor() const { return maxColor; }
    void SetMinColor(ColorRGBA32 color) { minColor = color; }
    void SetMaxColor(ColorRGBA32 color) { maxColor = color; }

    static const char* GetTypeString() { return "MinMaxGradient"; }
    static constexpr bool kMightContainPPtr = false;
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(maxGradient, "maxGradient");
        transfer.Transfer(minGradient, "minGradient");
        StoredColor storedMin{minColor};
        transfer.Transfer(storedMin, "minColor");
        StoredColor storedMax{maxColor};
        transfer.Transfer(storedMax, "maxColor");
        transfer.Transfer(minMaxState, "minMaxState");
        transfer.Align();
    }

private:
    // "ColorRGBA" (version 2): the packed colour as one "rgba" integer.
    struct StoredColor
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

    GradientNEW maxGradient;
    GradientNEW minGradient;
    ColorRGBA32 minColor;
    ColorRGBA32 maxColor;
    int16_t minMaxState;
};
