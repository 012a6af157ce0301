// Interned vertex channel layouts, the declarations derived from them (on
// the recording device, whose declarations keep their channel records) and
// the default streams a draw appends for channels its data lacks.

#include <gtest/gtest.h>

#include "Runtime/GfxDevice/VertexChannelLayout.h"
#include "tests/GfxDevice/GfxDeviceTestSupport.h"

namespace
{
class VertexChannelLayoutTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        GetGraphicsCaps().alwaysPresentVertexChannels = 0x86; // normal, colour, tangent
        SetGfxDevice(&device);
    }
    void TearDown() override { SetGfxDevice(nullptr); }

    // The records of a declaration made for the mask.
    ChannelLayoutKey Declared(VertexChannelLayout& layout, uint32_t mask, const VertexChannelLayout* second = nullptr)
    {
        EXPECT_NE(nullptr, layout.GetVertexDeclaration(mask, second));
        return layout.MakeDeclarationKey(mask & (layout.GetChannelMask() | 0x86 | kTexCoordChannelsMask), second);
    }

    CapsRestorer caps;
    RecordingGfxDevice device;
};

ChannelInfo Info(uint8_t stream, uint8_t offset, uint8_t format, uint8_t dimension)
{
    return ChannelInfo{stream, offset, format, dimension};
}
} // namespace

TEST_F(VertexChannelLayoutTest, EqualRecordsShareALayoutAndAChangedByteMakesTheNext)
{
    // The cache lives as long as the process: records no earlier test made.
    VertexChannelLayoutCache& cache = GetVertexChannelLayoutCache();
    const uint8_t offset = uint8_t(cache.GetLayoutCount() * 2 % 250);
    ChannelLayoutKey key{};
    key.channels[kShaderChannelVertex] = Info(1, 0, kChannelFormatFloat, 3);
    key.channels[kShaderChannelTexCoord0] = Info(1, offset, kChannelFormatFloat, 2);
    VertexChannelLayout* first = cache.GetLayout(key);
    EXPECT_EQ(first, cache.GetLayout(key));
    EXPECT_EQ(0x09u, first->GetChannelMask());

    const uint32_t count = cache.GetLayoutCount();
    key.channels[kShaderChannelTexCoord0].offset = uint8_t(offset + 1);
    VertexChannelLayout* changed = cache.GetLayout(key);
    EXPECT_NE(first, changed);
    EXPECT_EQ(count + 1, changed->GetID());

    // The default layout of a mask: one stream, default formats packed.
    StaticVertexLayout sprite(0x0D);
    VertexChannelLayout& layout = sprite.Get();
    EXPECT_EQ(&layout, &sprite.Get());
    EXPECT_EQ(&layout, cache.GetDefaultLayout(0x0D));
    EXPECT_EQ(16, layout.GetChannels()[kShaderChannelTexCoord0].offset);
}

TEST_F(VertexChannelLayoutTest, MissingChannelsReadDefaultStreamsAndEarlierTextureSets)
{
    VertexChannelLayout& layout = *GetVertexChannelLayoutCache().GetDefaultLayout(0x0D); // position, colour, uv0

    // Normals on position-and-colour data: stream kind 1 at the first free
    // stream, (0, 0, 1, 0) from offset 0; the tangent shares it at offset 4.
    ChannelLayoutKey declared = Declared(layout, 0x83);
    EXPECT_EQ(0x83u, declared.GetChannelMask());
    EXPECT_EQ(1, declared.channels[kShaderChannelNormal].stream);
    EXPECT_EQ(0, declared.channels[kShaderChannelNormal].offset);
    EXPECT_EQ(kChannelFormatColor, declared.channels[kShaderChannelNormal].format);
    EXPECT_EQ(4, declared.channels[kShaderChannelNormal].dimension);
    EXPECT_EQ(1, declared.channels[kShaderChannelTangent].stream);
    EXPECT_EQ(4, declared.channels[kShaderChannelTangent].offset);

    // Texture set 2 on data with only set 0 reads set 0's record (and set 1).
    declared = Declared(layout, 0x39);
    EXPECT_EQ(0, std::memcmp(&declared.channels[kShaderChannelTexCoord2],
                             &layout.GetChannels()[kShaderChannelTexCoord0], sizeof(ChannelInfo)));
    EXPECT_EQ(0, std::memcmp(&declared.channels[kShaderChannelTexCoord1],
                             &layout.GetChannels()[kShaderChannelTexCoord0], sizeof(ChannelInfo)));

    // Position-only data read for normal and colour: kind 1 first, then
    // kind 0 after it (colour (1, 1, 1, 1) from offset 0).
    VertexChannelLayout& positions = *GetVertexChannelLayoutCache().GetDefaultLayout(0x01);
    declared = Declared(positions, 0x07);
    EXPECT_EQ(1, declared.channels[kShaderChannelNormal].stream);
    EXPECT_EQ(2, declared.channels[kShaderChannelColor].stream);
    EXPECT_EQ(0, declared.channels[kShaderChannelColor].offset);

    // A bit outside the layout, the required channels and the texture sets
    // is dropped before the lookup: the same declaration as without it.
    VertexChannelLayout& colours = *GetVertexChannelLayoutCache().GetDefaultLayout(0x04);
    EXPECT_EQ(colours.GetVertexDeclaration(0x04), colours.GetVertexDeclaration(0x05));
    EXPECT_EQ(1u, colours.GetDeclarationCount());

    // With a second layout: another declaration, the second's streams after.
    VertexDeclaration* alone = positions.GetVertexDeclaration(0x09);
    VertexDeclaration* withSecond = positions.GetVertexDeclaration(0x09, &layout);
    EXPECT_NE(alone, withSecond);
    declared = Declared(positions, 0x09, &layout);
    EXPECT_EQ(1, declared.channels[kShaderChannelTexCoord0].stream);
}

TEST_F(VertexChannelLayoutTest, DefaultStreamsAreAppendedInTheOrderKindsAreMet)
{
    VertexStreamSource streams[6];
    streams[0].stride = 12;
    int32_t count = 1;
    // Wanted: normal, colour, tangent; present: position only.
    AddDefaultStreamsToMeshBuffers(device, streams, count, 6, 10, 0x87, 0x01);
    ASSERT_EQ(3, count);
    EXPECT_EQ(device.GetDefaultVertexBuffer(1, 10, nullptr), streams[1].buffer);
    EXPECT_EQ(device.GetDefaultVertexBuffer(0, 10, nullptr), streams[2].buffer);
    EXPECT_EQ(8u, streams[1].stride);

    // Nothing for channels present, or not required.
    count = 1;
    AddDefaultStreamsToMeshBuffers(device, streams, count, 6, 10, 0x0F, 0x07);
    EXPECT_EQ(1, count);
}
