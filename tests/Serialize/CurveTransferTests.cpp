// Curves and gradients are stored as fields of their owners; the owner here
// holds one of each, with an int after them to show nothing is misaligned.

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "Runtime/Math/AnimationCurve.h"
#include "Runtime/Math/Gradient.h"
#include "tests/Serialize/SerializeFixtures.h"
#include "tests/Serialize/SerializeTestUtilities.h"

namespace
{
// One Transfer serves writing, reading and building the type tree, so the order of its calls is
// the order of the stored bytes. Swapping two of them changes the layout that the tests below
// count out.
struct CurveOwner
{
    AnimationCurve m_Curve;
    GradientNEW m_Gradient;
    int32_t m_After = 0;

    static const char* GetTypeString() { return "CurveOwner"; }
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        TRANSFER(m_Curve);
        TRANSFER(m_Gradient);
        TRANSFER(m_After);
    }

    // Sets values that differ from each other, so that a field read from the wrong place shows up
    // in ExpectSame.
    static CurveOwner Sample()
    {
        CurveOwner o;
        Keyframe a(0.0f, 1.0f), b(0.5f, -2.0f), c(2.0f, 4.0f);
        a.outSlope = 3.0f;
        b.inSlope = -1.5f;
        b.outSlope = 0.25f;
        o.m_Curve.AddKey(a);
        o.m_Curve.AddKey(b);
        o.m_Curve.AddKey(c);
        o.m_Curve.SetPreInfinity(kCurveWrapPingPong);
        o.m_Curve.SetPostInfinity(kCurveWrapRepeat);
        o.m_Curve.SetRotationOrder(2);
        o.m_Gradient.GetKey(0) = ColorRGBA32(1, 2, 3, 4);
        o.m_Gradient.GetKey(2) = ColorRGBA32(5, 6, 7, 8);
        o.m_Gradient.GetColorTime(1) = 30000;
        o.m_Gradient.GetColorTime(2) = 65535;
        o.m_Gradient.SetNumColorKeys(3);
        // Four different bytes, so a missed or doubled byte swap changes the value.
        o.m_After = 0x11223344;
        return o;
    }
};

void ExpectSame(const CurveOwner& a, const CurveOwner& b)
{
    ASSERT_EQ(a.m_Curve.GetKeyCount(), b.m_Curve.GetKeyCount());
    for (int32_t i = 0; i < a.m_Curve.GetKeyCount(); ++i)
        EXPECT_EQ(0, std::memcmp(&a.m_Curve.GetKey(i), &b.m_Curve.GetKey(i), sizeof(Keyframe))) << i;
    EXPECT_EQ(a.m_Curve.GetPreInfinity(), b.m_Curve.GetPreInfinity());
    EXPECT_EQ(a.m_Curve.GetPostInfinity(), b.m_Curve.GetPostInfinity());
    EXPECT_EQ(a.m_Curve.GetRotationOrder(), b.m_Curve.GetRotationOrder());
    EXPECT_EQ(0, std::memcmp(&a.m_Gradient, &b.m_Gradient, sizeof(GradientNEW)));
    EXPECT_EQ(a.m_After, b.m_After);
}

// Looks at direct children only and gives a null iterator when no name matches, so a nested field
// takes one call per level.
TypeTreeIterator Child(TypeTreeIterator node, const char* name)
{
    for (TypeTreeIterator child = node.Children(); !child.IsNull(); child = child.Next())
        if (std::string(child.GetName()) == name)
            return child;
    return TypeTreeIterator();
}
} // namespace

TEST(CurveTransfer, StoredLayoutNamesVersionsAndSizes)
{
    CurveOwner owner = CurveOwner::Sample();
    const std::vector<uint8_t> bytes = WriteBytes(owner);
    // Count, three 16-byte keys, three ints; the 68-byte gradient; the int.
    EXPECT_EQ(bytes.size(), 4u + 48u + 12u + 68u + 4u);

    TypeTree tree;
    GenerateTypeTree(owner, "CurveOwner", tree, 0);
    TypeTreeIterator curve = Child(tree.Root(), "m_Curve");
    ASSERT_FALSE(curve.IsNull());
    EXPECT_STREQ(curve.GetType(), "AnimationCurve");
    EXPECT_EQ(curve->m_Version, 2);
    TypeTreeIterator keys = Child(curve, "m_Curve");
    EXPECT_STREQ(keys.GetType(), "vector");
    // A vector node holds an array node, whose first child is the element count and whose second
    // is the element itself.
    TypeTreeIterator key = keys.Children().Children().Next();
    EXPECT_STREQ(key.GetType(), "Keyframe");
    EXPECT_EQ(key->m_ByteSize, 16);
    EXPECT_STREQ(Child(key, "outSlope").GetType(), "float");
    EXPECT_STREQ(Child(curve, "m_RotationOrder").GetType(), "int");

    TypeTreeIterator gradient = Child(tree.Root(), "m_Gradient");
    EXPECT_STREQ(gradient.GetType(), "GradientNEW");
    // Eight 4-byte colours, sixteen 2-byte times and two 1-byte counts: 32 + 32 + 2 = 66.
    EXPECT_EQ(gradient->m_ByteSize, 66); // 68 with the closing alignment
    TypeTreeIterator key7 = Child(gradient, "key7");
    EXPECT_STREQ(key7.GetType(), "ColorRGBA");
    EXPECT_EQ(key7->m_Version, 2);
    EXPECT_STREQ(Child(key7, "rgba").GetType(), "unsigned int");
    EXPECT_STREQ(Child(gradient, "atime3").GetType(), "UInt16");
    EXPECT_STREQ(Child(gradient, "m_NumAlphaKeys").GetType(), "UInt8");
}

TEST(CurveTransfer, EveryReadGivesBackTheValuesAndResetsTheCache)
{
    CurveOwner written = CurveOwner::Sample();
    const std::vector<uint8_t> bytes = WriteBytes(written);
    TypeTree tree;
    GenerateTypeTree(written, "CurveOwner", tree, 0);
    std::vector<uint8_t> swapped = bytes;
    // Swaps the bytes in place, field by field as the tree describes them. The returned end must
    // be the full size, or part of the data would still be in the old byte order.
    ASSERT_EQ(bytes.size(), SwapStreamByTree(swapped, tree.Root(), 0));

    // The four kinds are the plain and the versioned reader, each on native and on swapped bytes.
    // The versioned one learns of the swap from a flag, the plain one from its type.
    for (int kind = 0; kind < 4; ++kind)
    {
        CurveOwner read;
        // Uses the curve before the read, so the reset checked below is that of a curve already
        // evaluated.
        read.m_Curve.Evaluate(0.0f);
        if (kind == 0)
            EXPECT_EQ(bytes.size(), ReadBytes<BinaryRead>(bytes, read));
        else if (kind == 1)
            EXPECT_EQ(bytes.size(), ReadBytes<BinaryReadSwapped>(swapped, read));
        else if (kind == 2)
            ReadVersioned(bytes, tree, read, "CurveOwner");
        else
            ReadVersioned(swapped, tree, read, "CurveOwner", kSwapEndianess);
        ExpectSame(written, read);
        // An infinite time matches no finite time asked for. This has to be checked before the
        // next line, since evaluating may fill the cache again.
        EXPECT_EQ(read.m_Curve.GetCache().time, std::numeric_limits<float>::infinity()) << kind;
        EXPECT_EQ(read.m_Curve.Evaluate(0.25f), written.m_Curve.Evaluate(0.25f)) << kind;
    }
}

TEST(CurveTransfer, KeyCountsBeyondTheStoredBytesAreRejected)
{
    CurveOwner owner = CurveOwner::Sample();
    std::vector<uint8_t> bytes = WriteBytes(owner);
    TypeTree tree;
    GenerateTypeTree(owner, "CurveOwner", tree, 0);
    // 132 bytes follow the count: room for 132 one-byte elements but only 8 keys.
    for (int32_t count : {0x7FFFFFFF, -1, 9, 100})
    {
        // The curve is the owner's first field and its key count comes first in it, so the count
        // is the first four bytes of the stream.
        std::memcpy(bytes.data(), &count, 4);
        for (bool versioned : {false, true})
        {
            LogCapture log;
            CurveOwner read;
            // A key that is there beforehand shows that a rejected count empties the curve instead
            // of leaving its old keys.
            read.m_Curve.AddKey(Keyframe(9.0f, 9.0f));
            if (versioned)
                ReadVersioned(bytes, tree, read, "CurveOwner");
            else
                ReadBytes<BinaryRead>(bytes, read);
            const int logged = log.Count(kOutOfBoundsText);
            EXPECT_EQ(read.m_Curve.GetKeyCount(), 0) << count << versioned;
            // One report per read: the fields after the rejected array must not add more.
            EXPECT_EQ(logged, 1) << count << versioned;
        }
    }
}

TEST(CurveTransfer, StoredGradientCountsAreRepairedAfterEveryRead)
{
    struct Case
    {
        uint8_t colorCount, alphaCount, expectedColor, expectedAlpha;
    };
    // Counts are brought into the range 2 to 8: 0 and 1 become 2, 200 and 255 become 8, and 8 and
    // 3 stay as they are.
    const Case cases[] = {{1, 2, 2, 2}, {200, 255, 8, 8}, {0, 0, 2, 2}, {8, 3, 8, 3}};
    for (const Case& c : cases)
    {
        CurveOwner owner = CurveOwner::Sample();
        owner.m_Gradient.GetKey(0) = ColorRGBA32(10, 20, 30, 40);
        owner.m_Gradient.GetColorTime(0) = 0;
        owner.m_Gradient.SetNumColorKeys(c.colorCount);
        owner.m_Gradient.SetNumAlphaKeys(c.alphaCount);
        const std::vector<uint8_t> bytes = WriteBytes(owner);
        TypeTree tree;
        GenerateTypeTree(owner, "CurveOwner", tree, 0);
        for (bool versioned : {false, true})
        {
            CurveOwner read;
            if (versioned)
                ReadVersioned(bytes, tree, read, "CurveOwner");
            else
                ReadBytes<BinaryRead>(bytes, read);
            EXPECT_EQ(read.m_Gradient.GetNumColorKeys(), c.expectedColor) << int(c.colorCount) << versioned;
            EXPECT_EQ(read.m_Gradient.GetNumAlphaKeys(), c.expectedAlpha) << int(c.alphaCount) << versioned;
            if (c.colorCount == 1)
            {
                // One stored colour key reads back as two of its colour at 0 and 65535.
                EXPECT_EQ(read.m_Gradient.GetColorTime(1), 65535);
                for (uint32_t t : {0u, 40000u, 65535u})
                {
                    // Both keys have the same colour, so any time between them must give it too.
                    // Alpha is set to 0 on both sides, as this compares the colour keys alone.
                    const ColorRGBA32 color = read.m_Gradient.Evaluate(t);
                    EXPECT_EQ(ColorRGBA32(color.r, color.g, color.b, 0), ColorRGBA32(10, 20, 30, 0)) << t;
                }
            }
            MergedGradient merged;
            MergedGradient::Build(read.m_Gradient, merged);
            // At most eight colour and eight alpha keys can be merged, so 16 is the limit once the
            // counts are repaired.
            EXPECT_LE(merged.count, 16u);
        }
    }
}
