/*
 * Looks up DejaVu Sans, which must be installed where the tests run, and three families that must
 * not be found there.
 */
#include <gtest/gtest.h>

#include <string>

#include "Runtime/TextRendering/SystemFontFile.h"

TEST(SystemFontFile, FindsTheInstalledFaceOfAFamilyAndNothingForAnAbsentOne)
{
    const SystemFontFile bold = FindSystemFontFile("DejaVu Sans", true, false);
    const std::string suffix = "/DejaVuSans-Bold.ttf";
    // Only the end of the path is compared, as the directory varies. The length comes first
    // because a shorter path would make the subtraction wrap and substr throw.
    ASSERT_GE(bold.path.size(), suffix.size());
    EXPECT_EQ(bold.path.substr(bold.path.size() - suffix.size()), suffix);
    EXPECT_EQ(bold.familyName, "DejaVu Sans");
    EXPECT_EQ(bold.postScriptName, "DejaVuSans-Bold");
    EXPECT_TRUE(bold.bold);
    EXPECT_FALSE(bold.italic);
    // The family name matches regardless of case.
    EXPECT_FALSE(FindSystemFontFile("dejavu sans", false, false).bold);

    for (const char* family : {"No Such Family Anywhere", "", "Helvetica Neue"})
    {
        // Bold and italic are both requested, so false flags in the result show that a miss does
        // not echo the request.
        const SystemFontFile none = FindSystemFontFile(family, true, true);
        EXPECT_TRUE(none.path.empty() && none.familyName.empty() && none.postScriptName.empty() &&
                    none.styleName.empty() && !none.bold && !none.italic)
            << family << " gave " << none.path;
    }
}
