/*
 * Checks the arithmetic that links the interface orientations 1 to 4 with rotations: which
 * orientation a turn leads to, which turn joins two orientations, and how a view's size follows.
 * Both directions are tested against each other and against a fixed table, and values outside the
 * range are covered too.
 */
#include "Classes/UI/OrientationSupport.h"

#include <gtest/gtest.h>

#include <cmath>

#include "Runtime/Logging/LogAssert.h"
#include "tests/Support/LogCapture.h"

TEST(OrientationSupport, TransformsLeadFromEveryOrientationToEveryOther)
{
    // The rotation between two orientations reaches the second from the
    // first, whichever pair it is.
    for (int32_t from = 1; from <= 4; ++from)
        for (int32_t to = 1; to <= 4; ++to)
            EXPECT_EQ(OrientationAfterTransform(from, TransformBetweenOrientations(from, to)), to)
                << from << " -> " << to;
}

// after[o - 1] is where a turn takes orientation o. Repeated quarter turns by M_PI_2 run 1, 3, 2,
// 4 and back to 1; the negative angle runs the same ring backwards. Sines and cosines of these
// angles are not exact in floating point, so the match has to allow for rounding.
TEST(OrientationSupport, QuarterAndHalfTurnsFollowTheTable)
{
    struct Case
    {
        double angle;
        int32_t after[4];
    };
    const Case cases[] = {
        {M_PI_2, {3, 4, 2, 1}},
        {-M_PI_2, {4, 3, 1, 2}},
        {M_PI, {2, 1, 4, 3}},
        {-M_PI, {2, 1, 4, 3}},
        {0.0, {1, 2, 3, 4}},
    };
    for (const Case& c : cases)
        for (int32_t o = 1; o <= 4; ++o)
            EXPECT_EQ(OrientationAfterTransform(o, AffineTransformMakeRotation(c.angle)), c.after[o - 1])
                << c.angle << " from " << o;
    // Unknown orientations are kept through any turn.
    EXPECT_EQ(OrientationAfterTransform(0, AffineTransformMakeRotation(M_PI_2)), 0);
    EXPECT_EQ(OrientationAfterTransform(5, AffineTransformMakeRotation(M_PI)), 5);
}

TEST(OrientationSupport, ATurnThatIsNoQuarterIsRefusedAndAnUnknownOrientationSaysSo)
{
    // Created before the calls, so that it catches their messages. An eighth turn leaves
    // orientation 1 as it is and logs once; an unknown orientation is also kept, and its message
    // gives the angle in degrees.
    LogCapture capture;
    EXPECT_EQ(OrientationAfterTransform(1, AffineTransformMakeRotation(M_PI / 4.0)), 1);
    EXPECT_EQ(capture.CountMessages("OrientationAfterTransform: not a rotation by a quarter turn"), 1);
    EXPECT_EQ(OrientationAfterTransform(0, AffineTransformMakeRotation(M_PI_2)), 0);
    EXPECT_EQ(capture.Count("rotation unhandled: 90\n"), 1);
}

TEST(OrientationSupport, AQuarterTurnSwapsTheViewsSizeAndAHalfTurnKeepsIt)
{
    const ViewSize portrait{768.0, 1024.0};
    const AffineTransform upright = TransformForOrientation(1);
    const ViewSize turned = OrientedViewSize(portrait, upright, TransformForOrientation(3));
    EXPECT_NEAR(turned.width, 1024.0, 1e-9);
    EXPECT_NEAR(turned.height, 768.0, 1e-9);
    // From 3 to 4 is a half turn, so the size stays 1024 x 768 although neither orientation is
    // upright. Only the turn between the two transforms counts.
    const ViewSize back = OrientedViewSize(turned, TransformForOrientation(3), TransformForOrientation(4));
    EXPECT_NEAR(back.width, 1024.0, 1e-9);
    EXPECT_NEAR(back.height, 768.0, 1e-9);
    const ViewSize upsideDown = OrientedViewSize(portrait, upright, TransformForOrientation(2));
    EXPECT_NEAR(upsideDown.width, 768.0, 1e-9);
    EXPECT_NEAR(upsideDown.height, 1024.0, 1e-9);
}

TEST(OrientationSupport, ConversionsKeepKnownValuesAndMapTheRestToPortrait)
{
    // Zero, the unknown orientation, passes through unchanged, while -1 and 5 lie outside the
    // range and become 1. Both conversions share the one table.
    const int32_t values[] = {-1, 0, 1, 2, 3, 4, 5};
    const int32_t expected[] = {1, 0, 1, 2, 3, 4, 1};
    for (size_t i = 0; i < sizeof(values) / sizeof(values[0]); ++i)
    {
        EXPECT_EQ(ConvertToInterfaceOrientation(values[i]), expected[i]) << values[i];
        EXPECT_EQ(ConvertToScreenOrientation(values[i]), expected[i]) << values[i];
    }
}
