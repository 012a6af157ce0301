/*
 * Keeps one static indicator record and a shown flag: starting fills and lays out the record,
 * stopping clears the flag, and the getter hands out the record only while the flag is set.
 */
#include "Classes/UI/ActivityIndicator.h"

#include "Runtime/Utilities/BundleInfo.h"

namespace
{
ActivityIndicator s_Indicator;
bool s_Shown = false;
} // namespace

int32_t GetLoadingIndicatorStyleSetting()
{
    return GetBundleInfoInt("Tavix_LoadingActivityIndicatorStyle", -1);
}

void StartLoadingIndicator(float parentWidth, float parentHeight, int32_t style, float screenScale)
{
    if (s_Shown || style < 0)
        return;
    s_Indicator = ActivityIndicator();
    s_Indicator.style = style;
    s_Indicator.contentScaleFactor = screenScale;
    s_Indicator.animating = true;
    // Has to be set before the layout call, which returns at once while nothing is shown.
    s_Shown = true;
    LayoutLoadingIndicator(parentWidth, parentHeight);
}

void LayoutLoadingIndicator(float parentWidth, float parentHeight)
{
    if (!s_Shown)
        return;
    s_Indicator.parentWidth = parentWidth;
    s_Indicator.parentHeight = parentHeight;
    s_Indicator.centerX = parentWidth * 0.5f;
    s_Indicator.centerY = parentHeight * 0.5f;
}

void StopLoadingIndicator()
{
    s_Indicator.animating = false;
    s_Shown = false;
}

const ActivityIndicator* GetLoadingIndicator()
{
    return s_Shown ? &s_Indicator : nullptr;
}
