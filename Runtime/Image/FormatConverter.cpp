/*
 * Looks up row converter functions for a pair of formats and runs them over rows of pixels.
 * MakeFormatConverter stores one or two functions in the converter, and Convert then calls them
 * through a ScanlineJob. With two, the first fills m_Buffer and the second reads it back into the
 * destination.
 */
#include "Runtime/Image/FormatConverter.h"

#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/Image/TextureFormat.h"

FormatConverter::~FormatConverter()
{
    if (m_Buffer != nullptr)
        TAVIX_FREE(kMemNewDelete, m_Buffer);
}

void FormatConverter::SetOneStep(ScanlineFunction converter)
{
    m_First = converter;
    m_Second = nullptr;
}

void FormatConverter::SetTwoStep(ScanlineFunction first, ScanlineFunction second, int32_t intermediateBytesPerPixel)
{
    m_First = first;
    m_Second = second;
    m_IntermediateBytes = intermediateBytesPerPixel;
}

void FormatConverter::Convert(uint8_t* dst, const uint8_t* src, int32_t count)
{
    // An unset converter or an empty row returns here, with nothing written to dst.
    if (m_First == nullptr || count <= 0)
        return;
    ScanlineJob job;
    job.count = count;
    if (m_Second == nullptr)
    {
        job.dst = dst;
        job.src = src;
        m_First(job);
        return;
    }
    // The capacity counts pixels and only grows. Old contents need no copying because the first
    // step refills the buffer on every call: rows of 100, 80 and 120 pixels allocate, reuse and
    // reallocate.
    if (count > m_Capacity)
    {
        if (m_Buffer != nullptr)
            TAVIX_FREE(kMemNewDelete, m_Buffer);
        m_Buffer = static_cast<uint8_t*>(TAVIX_MALLOC(kMemNewDelete, (uint64_t(count) + 1) * m_IntermediateBytes));
        m_Capacity = count;
    }
    job.dst = m_Buffer;
    job.src = src;
    m_First(job);
    job.dst = dst;
    job.src = m_Buffer;
    m_Second(job);
}

bool MakeFormatConverter(int32_t srcFormat, int32_t dstFormat, FormatConverter& converter)
{
    if (srcFormat == dstFormat)
        return false;
    const bool srcFloat = GetFloatFormatIndex(srcFormat) >= 0;
    const bool dstFloat = GetFloatFormatIndex(dstFormat) >= 0;
    const bool srcInteger = GetIntegerFormatIndex(srcFormat) != kIntegerFormatNone;
    const bool dstInteger = GetIntegerFormatIndex(dstFormat) != kIntegerFormatNone;
    if (srcFloat && dstFloat)
    {
        converter.SetOneStep(GetFloatConverter(srcFormat, dstFormat));
        return true;
    }
    // Float pairs have returned by now, so at least one side must be an integer format.
    if ((!srcFloat && !srcInteger) || (!dstFloat && !dstInteger))
        return false;

    // Into and out of the four-byte intermediate format.
    ScanlineFunction toBytes = srcFloat ? GetFloatToBytesConverter(srcFormat)
                                        : GetIntegerConverter(srcFormat, kTexFormatARGB32);
    ScanlineFunction fromBytes = dstFloat ? GetBytesToFloatConverter(dstFormat)
                                          : GetIntegerConverter(kTexFormatARGB32, dstFormat);
    if (srcInteger && dstInteger)
    {
        // A direct integer converter is preferred because it saves the second pass and the row
        // buffer.
        if (ScanlineFunction direct = GetIntegerConverter(srcFormat, dstFormat))
        {
            converter.SetOneStep(direct);
            return true;
        }
    }
    // When one end already is ARGB32, a single lookup covers the whole conversion.
    if (srcFormat == kTexFormatARGB32)
        converter.SetOneStep(fromBytes);
    else if (dstFormat == kTexFormatARGB32)
        converter.SetOneStep(toBytes);
    else
        converter.SetTwoStep(toBytes, fromBytes, 4);
    return true;
}
