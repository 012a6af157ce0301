/*
 * Computes the screen's memory from its stored parameters and adds up the time between paired
 * timing calls.
 */
#include "Runtime/GfxDevice/GfxDeviceStats.h"

#include <algorithm>

#include "Runtime/Time/TimeSinceStartup.h"

void GfxDeviceStats::SetScreenParams(int32_t width, int32_t height, int32_t sizeA, int32_t sizeB, int32_t sizeC,
                                     int32_t samples)
{
    m_ScreenWidth = width;
    m_ScreenHeight = height;
    if (sizeA >= 0)
        m_ScreenSizeA = sizeA;
    if (sizeB >= 0)
        m_ScreenSizeB = sizeB;
    if (sizeC >= 0)
        m_ScreenSizeC = sizeC;
    if (samples >= 0)
        m_ScreenSamples = samples;
    // The defaults give 64 * 64 * (4 + 1 * (4 + 4)) = 49152 bytes; the first cast keeps the
    // product in 64 bits.
    m_ScreenBytes = int64_t(m_ScreenWidth) * m_ScreenHeight *
                    (m_ScreenSizeB + int64_t(std::max(m_ScreenSamples, 1)) * (m_ScreenSizeA + m_ScreenSizeC));
}

void GfxDeviceStats::BeginTiming()
{
    m_Timing = true;
    m_TimingStart = GetTimeSinceStartup();
}

void GfxDeviceStats::EndTiming()
{
    // An end without a begin adds nothing, nor does a second end.
    if (!m_Timing)
        return;
    m_Timing = false;
    m_Draw.renderTime += float(GetTimeSinceStartup() - m_TimingStart);
}
