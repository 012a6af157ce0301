#pragma once
// The loading indicator that spins over the splash until the first frame,
// when the application's info file asks for one
// ("Tavix_LoadingActivityIndicatorStyle", an activity indicator style;
// absent or negative: none). At most one exists; it sits at the centre of
// its parent.
//
// Main thread only.

#include <cstdint>

struct ActivityIndicator
{
    int32_t style = 0;
    float contentScaleFactor = 1.0f;
    // Its parent's bounds in points and its centre in them.
    float parentWidth = 0.0f;
    float parentHeight = 0.0f;
    float centerX = 0.0f;
    float centerY = 0.0f;
    bool animating = false;
};

// The style the info file asks for; -1 when it names none.
int32_t GetLoadingIndicatorStyleSetting();
// Starts an indicator over a parent of that size, unless one exists or the
// style is negative.
void StartLoadingIndicator(float parentWidth, float parentHeight, int32_t style, float screenScale);
// The parent was laid out again: the indicator stays at its centre.
void LayoutLoadingIndicator(float parentWidth, float parentHeight);
void StopLoadingIndicator();
// The indicator on show, or null.
const ActivityIndicator* GetLoadingIndicator();
