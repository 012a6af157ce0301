#pragma once
// FormatConverter: converts rows of pixels from one image format to another,
// in one step when a direct row converter exists, else in two steps through
// a four-byte intermediate format (ARGB32) kept in a row buffer of its own.
//
// MakeFormatConverter covers every pair of distinct image formats that the
// converter tables reach: integer to integer (direct or through ARGB32),
// float to float, float to integer (float to ARGB32, then to the
// destination) and integer to float (to ARGB32 first unless the source is
// ARGB32). It fails for equal formats and for formats with no converters
// (Packed16, for one).
//
// A converter is used by one thread at a time (its row buffer is its own).

#include "Runtime/Image/PixelFormatConversion.h"

class FormatConverter
{
public:
    FormatConverter() = default;
    ~FormatConverter();
    FormatConverter(const FormatConverter&) = delete;
    FormatConverter& operator=(const FormatConverter&) = delete;

    bool IsValid() const { return m_First != nullptr; }
    bool IsOneStep() const { return m_Second == nullptr; }

    void SetOneStep(ScanlineFunction converter);
    void SetTwoStep(ScanlineFunction first, ScanlineFunction second, int32_t intermediateBytesPerPixel);

    // Converts count pixels. The row buffer of a two-step converter grows
    // to (count + 1) pixels (label NewDelete) when a longer row arrives.
    void Convert(uint8_t* dst, const uint8_t* src, int32_t count);

private:
    ScanlineFunction m_First = nullptr;
    ScanlineFunction m_Second = nullptr;
    uint8_t* m_Buffer = nullptr;
    int32_t m_Capacity = 0;
    int32_t m_IntermediateBytes = 0;
};

// Sets `converter` up for src -> dst; false (converter left unset) when
// the pair has no conversion.
bool MakeFormatConverter(int32_t srcFormat, int32_t dstFormat, FormatConverter& converter);
