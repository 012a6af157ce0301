/*
 * Tests the loading indicator: which style settings show one, that a second start changes nothing,
 * and how it is centred. The indicator and the bundle info are process-wide, so the fixture clears
 * both around each test.
 */
#include "Classes/UI/ActivityIndicator.h"

#include <gtest/gtest.h>

#include "Runtime/Utilities/BundleInfo.h"

namespace
{
class LoadingIndicator : public ::testing::Test
{
protected:
    void SetUp() override
    {
        StopLoadingIndicator();
        SetBundleInfo(BundleInfoEntries());
    }
    void TearDown() override
    {
        StopLoadingIndicator();
        SetBundleInfo(BundleInfoEntries());
    }
};
} // namespace

TEST_F(LoadingIndicator, TheInfoFilesStyleDecidesWhetherOneIsShown)
{
    struct Case
    {
        const char* value;  // null: the key is absent
        int32_t style;
        bool shown;
    };
    // An absent key reads as -1. Negative styles are returned unchanged, so -3 stays -3, and they
    // show nothing; 0 is the lowest style that shows an indicator.
    const Case cases[] = {{nullptr, -1, false}, {"-1", -1, false}, {"-3", -3, false}, {"0", 0, true}, {"2", 2, true}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.value != nullptr ? c.value : "absent");
        // Built anew for each case, so no key carries over into the absent one.
        BundleInfoEntries entries;
        if (c.value != nullptr)
            entries["Tavix_LoadingActivityIndicatorStyle"] = c.value;
        SetBundleInfo(entries);
        EXPECT_EQ(GetLoadingIndicatorStyleSetting(), c.style);
        StartLoadingIndicator(320.0f, 568.0f, GetLoadingIndicatorStyleSetting(), 2.0f);
        EXPECT_EQ(GetLoadingIndicator() != nullptr, c.shown);
        StopLoadingIndicator();
        EXPECT_EQ(GetLoadingIndicator(), nullptr);
    }
}

TEST_F(LoadingIndicator, OneIndicatorAtTheParentsCentre)
{
    StartLoadingIndicator(320.0f, 568.0f, 1, 2.0f);
    // Ignored because an indicator already exists: style, scale and centre below are all from the
    // first call.
    StartLoadingIndicator(100.0f, 100.0f, 0, 1.0f);
    const ActivityIndicator* indicator = GetLoadingIndicator();
    ASSERT_NE(indicator, nullptr);
    EXPECT_EQ(indicator->style, 1);
    EXPECT_EQ(indicator->contentScaleFactor, 2.0f);
    EXPECT_TRUE(indicator->animating);
    // Half of the parent: 320 / 2 = 160 and 568 / 2 = 284. The later layout swaps the two.
    EXPECT_EQ(indicator->centerX, 160.0f);
    EXPECT_EQ(indicator->centerY, 284.0f);
    LayoutLoadingIndicator(568.0f, 320.0f);
    EXPECT_EQ(indicator->centerX, 284.0f);
    EXPECT_EQ(indicator->centerY, 160.0f);
}
