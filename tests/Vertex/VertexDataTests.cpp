// VertexData: layouts from masks and formats, copies with conversion,
// resizing, the byte-order swap and the stored form (the three reads,
// old channel-record counts and corrupt stored layouts).

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <vector>

#include "Runtime/Serialize/BinaryRead.h"
#include "Runtime/Serialize/BinaryWrite.h"
#include "Runtime/Serialize/TypeTreeGenerate.h"
#include "Runtime/Serialize/VersionedRead.h"
#include "Runtime/Vertex/VertexData.h"
#include "tests/Serialize/SerializeTestUtilities.h"

namespace
{
constexpr uint32_t kNoRemove = 0;

float FloatAt(const uint8_t* p)
{
    // Copying the bytes avoids any alignment demand on the address and any aliasing problem.
    float f;
    std::memcpy(&f, p, 4);
    return f;
}

// A vertex data of count vertices in one stream with default formats.
void MakeDefault(VertexData& data, uint32_t count, uint32_t mask)
{
    // A failed ASSERT returns only from this helper; the calling test carries on.
    ASSERT_TRUE(data.Resize(count, mask, kNoRemove, kSingleStreamMasks, kDefaultChannelFormats));
}

// Stored bytes of a vertex data, written by hand so that any channel-record
// count and any data size can be stored.
std::vector<uint8_t> StoredBytes(uint32_t channels, uint32_t vertexCount, const std::vector<ChannelInfo>& records,
                                 const std::vector<uint8_t>& data, int32_t storedSize = -1)
{
    std::vector<uint8_t> bytes;
    // Writes the value in the host's byte order, which is what the unswapped reader expects.
    auto put = [&](uint32_t value) { bytes.insert(bytes.end(), (uint8_t*)&value, (uint8_t*)&value + 4); };
    put(channels);
    put(vertexCount);
    put(uint32_t(records.size()));
    for (const ChannelInfo& record : records)
        bytes.insert(bytes.end(), (const uint8_t*)&record, (const uint8_t*)&record + 4);
    // A size of zero or more is written as given, even if it disagrees with the bytes that follow.
    // A negative one stands for the real size of the data.
    put(uint32_t(storedSize < 0 ? int32_t(data.size()) : storedSize));
    bytes.insert(bytes.end(), data.begin(), data.end());
    // Pads the stream to a multiple of 4. With 8 records the header takes 48 bytes, so 35 data
    // bytes end at 83 and one zero is added.
    while (bytes.size() % 4 != 0)
        bytes.push_back(0);
    return bytes;
}

ChannelInfo Record(uint8_t stream, uint8_t offset, uint8_t format, uint8_t dimension)
{
    ChannelInfo c;
    c.stream = stream;
    c.offset = offset;
    c.format = format;
    c.dimension = dimension;
    return c;
}
} // namespace

TEST(VertexLayout, StridesOffsetsAndStreams)
{
    uint32_t offsets[8] = {};
    // Mask 0x8D has bits 0, 2, 3 and 7 set: position 12, colour 4, texture coordinates 8 and
    // tangent 16 bytes, in bit order. Each offset is the sum of the sizes before it, so the
    // tangent starts at 24 and the stride is 40.
    EXPECT_EQ(40u, CalculateVertexStride(0x8D, kDefaultChannelFormats, offsets));
    EXPECT_EQ(0u, offsets[0]);
    EXPECT_EQ(12u, offsets[2]);
    EXPECT_EQ(16u, offsets[3]);
    EXPECT_EQ(24u, offsets[7]);

    ChannelInfo infos[8] = {};
    EXPECT_EQ(40u, BuildDefaultChannelInfos(0x8D, kDefaultChannelFormats, infos));
    EXPECT_EQ(24, infos[7].offset);
    EXPECT_EQ(4, infos[7].dimension);
    EXPECT_FALSE(infos[1].IsValid());
    EXPECT_EQ(0u, BuildDefaultChannelInfos(0, kDefaultChannelFormats, infos));

    VertexData single;
    MakeDefault(single, 2, 0x8D);
    EXPECT_EQ(40, single.GetStream(0).stride);
    EXPECT_EQ(80u, single.GetDataSize());
    EXPECT_EQ(0x8Du, single.GetChannelMask());

    // Two streams of 3 vertices: stream 0 ends at 36, stream 1 starts at 48.
    VertexData split;
    ASSERT_TRUE(split.Resize(3, 0x0D, kNoRemove, kSplitStreamMasks, kDefaultChannelFormats));
    EXPECT_EQ(12, split.GetStream(0).stride);
    EXPECT_EQ(48u, split.GetStream(1).offset);
    EXPECT_EQ(12, split.GetStream(1).stride);
    // Stream 1 packs colour and texture coordinates, 4 + 8 = 12 bytes a vertex. The padding sits
    // only between the streams: nothing is added after the last one, so the total is 84.
    EXPECT_EQ(48u + 36u, split.GetDataSize());
    EXPECT_EQ(1, split.GetChannel(kShaderChannelColor).stream);

    // A channel in no stream mask is dropped, and its record cleared.
    const uint32_t onlyPosition[4] = {0x01, 0, 0, 0};
    VertexData dropped;
    // Mask 0x03 asks for position and normal, but no stream takes the normal. Resize still
    // succeeds, so a caller has to look at the resulting mask to learn what it got.
    ASSERT_TRUE(dropped.Resize(3, 0x03, kNoRemove, onlyPosition, kDefaultChannelFormats));
    EXPECT_EQ(0x01u, dropped.GetChannelMask());
    EXPECT_FALSE(dropped.GetChannel(kShaderChannelNormal).IsValid());
}

TEST(VertexCopy, ConversionsBetweenFormats)
{
    struct Case
    {
        int32_t channel;
        uint8_t srcFormat, srcDimension;
        std::vector<float> src;     // Float sources
        uint8_t dstFormat, dstDimension;
        // Wide enough to hold both the unsigned colour bytes and the signed ones in one table.
        std::vector<int32_t> expected; // bytes for 8-bit destinations
    };
    const float nan = std::nanf("");
    // Colour scales by 255 and rounds: 0.5 gives 127.5, then 128, and 0.25 gives 63.75, then 64.
    // Values out of range are clamped and NaN becomes 0. Signed bytes scale by 127, so -1 and -3
    // both give -127, not -128. A missing fourth component depends on the channel: the position
    // gets one (255 or 127), the colour gets 0.
    const Case cases[] = {
        {kShaderChannelColor, kChannelFormatFloat, 4, {0.5f, -0.2f, 1.7f, nan}, kChannelFormatColor, 4, {128, 0, 255, 0}},
        {kShaderChannelColor, kChannelFormatFloat, 3, {1.0f, 0.0f, 0.25f}, kChannelFormatColor, 4, {255, 0, 64, 0}},
        {kShaderChannelVertex, kChannelFormatFloat, 2, {0.5f, 1.0f}, kChannelFormatColor, 4, {128, 255, 0, 255}},
        {kShaderChannelNormal, kChannelFormatFloat, 4, {-1.0f, 1.0f, -3.0f, nan}, kChannelFormatByte, 4,
         {-127, 127, -127, 0}},
        {kShaderChannelVertex, kChannelFormatFloat, 3, {0.0f, 0.0f, 0.0f}, kChannelFormatByte, 4, {0, 0, 0, 127}},
    };
    for (const Case& c : cases)
    {
        ChannelInfo src[8] = {}, dst[8] = {};
        src[c.channel] = Record(0, 0, c.srcFormat, c.srcDimension);
        dst[c.channel] = Record(0, 0, c.dstFormat, c.dstDimension);
        StreamInfo srcStream[4] = {}, dstStream[4] = {};
        // With a single channel at offset 0, the stride is just the size of that channel.
        srcStream[0].stride = uint8_t(src[c.channel].GetSize());
        dstStream[0].stride = uint8_t(dst[c.channel].GetSize());
        // The filler differs from every expected value, so a component the copy skipped would
        // fail.
        uint8_t out[4] = {0xAA, 0xAA, 0xAA, 0xAA};
        CopyVertexChannels(1, 1u << c.channel, srcStream, src, reinterpret_cast<const uint8_t*>(c.src.data()),
                           dstStream, dst, out);
        for (size_t i = 0; i < c.expected.size(); ++i)
        {
            // A signed byte has to be reinterpreted before widening: 0x81 is 129 as unsigned but
            // -127 as signed.
            const int32_t value = c.dstFormat == kChannelFormatByte ? int32_t(int8_t(out[i])) : int32_t(out[i]);
            EXPECT_EQ(c.expected[i], value) << "case " << (&c - cases) << " component " << i;
        }
    }
}

TEST(VertexCopy, WideningFillsAndUnsupportedPairsKeepTheDestination)
{
    // Float16 x 2 position into Float x 4: (x, y, 0, 1); same-format Float x 2
    // into Float x 4: zeros after the copy.
    ChannelInfo src[8] = {}, dst[8] = {};
    src[0] = Record(0, 0, kChannelFormatFloat16, 2);
    src[3] = Record(0, 4, kChannelFormatFloat, 2);
    dst[0] = Record(0, 0, kChannelFormatFloat, 4);
    dst[3] = Record(0, 16, kChannelFormatFloat, 4);
    StreamInfo srcStream[4] = {}, dstStream[4] = {};
    // The source vertex is two halves (4 bytes) and two floats (8 bytes), 12 in all; the
    // destination is two groups of four floats, 32.
    srcStream[0].stride = 12;
    dstStream[0].stride = 32;
    uint8_t in[12];
    const uint16_t halves[2] = {0x3C00, 0xC100}; // 1.0, -2.5
    const float uv[2] = {0.25f, 0.75f};
    std::memcpy(in, halves, 4);
    std::memcpy(in + 4, uv, 8);
    uint8_t out[32];
    // Four 0xFF bytes form a NaN, which equals nothing, so a component left unwritten fails the
    // comparison below.
    std::memset(out, 0xFF, sizeof(out));
    CopyVertexChannels(1, 0x09, srcStream, src, in, dstStream, dst, out);
    const float expected[8] = {1.0f, -2.5f, 0.0f, 1.0f, 0.25f, 0.75f, 0.0f, 0.0f};
    for (int i = 0; i < 8; ++i)
        EXPECT_EQ(expected[i], FloatAt(out + i * 4)) << i;

    // Float16 subnormal, infinity and signed zero convert exactly.
    src[0] = Record(0, 0, kChannelFormatFloat16, 3);
    dst[0] = Record(0, 0, kChannelFormatFloat, 3);
    // The smallest subnormal, 2 to the power -24, then positive infinity, then negative zero. The
    // first has no implicit leading one, so a conversion that only rebiases the exponent gets it
    // wrong.
    const uint16_t special[3] = {0x0001, 0x7C00, 0x8000};
    std::memcpy(in, special, 6);
    CopyVertexChannels(1, 0x01, srcStream, src, in, dstStream, dst, out);
    EXPECT_EQ(std::ldexp(1.0f, -24), FloatAt(out));
    EXPECT_TRUE(std::isinf(FloatAt(out + 4)));
    // Compared by sign bit, because -0.0 == 0.0 holds and an equality check would miss a lost
    // sign.
    EXPECT_TRUE(std::signbit(FloatAt(out + 8)));

    // UInt32 into Float: not converted, logged once for the channel of the
    // two vertices, the destination kept.
    src[0] = Record(0, 0, kChannelFormatUInt32, 1);
    dst[0] = Record(0, 0, kChannelFormatFloat, 1);
    srcStream[0].stride = 4;
    dstStream[0].stride = 4;
    const uint32_t ints[2] = {7, 8};
    float kept[2] = {3.0f, 4.0f};
    // Created just before the call, after the conversions above, so the count covers this copy
    // alone.
    LogCapture log;
    CopyVertexChannels(2, 0x01, srcStream, src, reinterpret_cast<const uint8_t*>(ints), dstStream, dst,
                       reinterpret_cast<uint8_t*>(kept));
    EXPECT_EQ(1, log.Count("Unsupported conversion of vertex formats"));
    EXPECT_EQ(3.0f, kept[0]);
    EXPECT_EQ(4.0f, kept[1]);
}

TEST(VertexData, ResizeKeepsSurvivingValuesAndZeroesNewOnes)
{
    VertexData data;
    MakeDefault(data, 2, 0x05);
    VertexChannelIterator position = data.GetChannelIterator(kShaderChannelVertex);
    const float p[3] = {1.0f, 2.0f, 3.0f};
    // Fills the position of vertex 1 only, one stride past the first.
    std::memcpy(position.address + position.stride, p, 12);
    // Gives both vertices the default colour, whose bytes are 0xFF, so kept colours can be told
    // from zeroed new ones.
    data.SetChannelsToDefault(0, 2, 0x04);

    // Same layout, more vertices: the block is kept, new vertices zero.
    ASSERT_TRUE(data.Resize(4, 0, kNoRemove, kSingleStreamMasks, kDefaultChannelFormats));
    // The iterator is fetched again because an address taken before a Resize may no longer point
    // into the data. The mask of 0 passed above added no channel, yet position and colour are
    // still there.
    position = data.GetChannelIterator(kShaderChannelVertex, 1);
    EXPECT_EQ(2.0f, FloatAt(position.address + 4));
    EXPECT_EQ(0xFF, data.GetChannelIterator(kShaderChannelColor, 1).address[3]);
    EXPECT_EQ(0, data.GetChannelIterator(kShaderChannelColor, 3).address[0]);

    // Another layout: channels copied across, new channel zero.
    ASSERT_TRUE(data.Resize(3, 0x08, kNoRemove, kSplitStreamMasks, kDefaultChannelFormats));
    // Going from 4 to 3 vertices while colour moves to the second stream, vertex 1 keeps its z of
    // 3.
    EXPECT_EQ(3.0f, FloatAt(data.GetChannelIterator(kShaderChannelVertex, 1).address + 8));
    EXPECT_EQ(0xFF, data.GetChannelIterator(kShaderChannelColor, 0).address[0]);
    EXPECT_EQ(0.0f, FloatAt(data.GetChannelIterator(kShaderChannelTexCoord0, 2).address));

    // A subset copy holds only the channels asked for.
    VertexData subset(data, 0x01);
    // The copy has the position alone, while the source still holds colour and texture coordinates
    // as well.
    EXPECT_EQ(0x01u, subset.GetChannelMask());
    EXPECT_EQ(2.0f, FloatAt(subset.GetChannelIterator(kShaderChannelVertex, 1).address + 4));

    ASSERT_TRUE(data.Resize(0, 0, kNoRemove, kSplitStreamMasks, kDefaultChannelFormats));
    // With no vertices there is no block, and iterators give a null address, so callers must check
    // it before they read or write.
    EXPECT_EQ(nullptr, data.GetData());
    EXPECT_EQ(nullptr, data.GetChannelIterator(kShaderChannelVertex).address);
}

TEST(VertexData, SwapEndiannessReversesFloatsOnly)
{
    VertexData data;
    MakeDefault(data, 2, 0x05);
    uint8_t* bytes = data.GetData();
    // Every byte gets a different value, 0 to 31, so any misplaced byte shows up.
    for (uint32_t i = 0; i < data.GetDataSize(); ++i)
        bytes[i] = uint8_t(i);
    // The swap works in place, so the original order has to be saved first.
    std::vector<uint8_t> before(bytes, bytes + data.GetDataSize());
    data.SwapEndianness();
    for (uint32_t v = 0; v < 2; ++v)
    {
        const uint8_t* vertex = bytes + v * 16;
        const uint8_t* original = before.data() + v * 16;
        // Each of the three position floats is reversed on its own: bytes 0, 1, 2, 3 of the first
        // one become 3, 2, 1, 0.
        for (int w = 0; w < 3; ++w)
            for (int b = 0; b < 4; ++b)
                EXPECT_EQ(original[w * 4 + 3 - b], vertex[w * 4 + b]);
        EXPECT_EQ(0, std::memcmp(original + 12, vertex + 12, 4)); // colour untouched
    }
}

namespace
{
VertexData* SampleData()
{
    // The caller owns the returned object and has to delete it.
    VertexData* data = new VertexData();
    // EXPECT rather than ASSERT, because a fatal assertion can only be used in a function
    // returning void.
    EXPECT_TRUE(data->Resize(3, 0x0F, kNoRemove, kSplitStreamMasks, kDefaultChannelFormats));
    // As 7 is odd, the byte pattern repeats only after 256 bytes, so shifted data does not match.
    for (uint32_t i = 0; i < data->GetDataSize(); ++i)
        data->GetData()[i] = uint8_t(i * 7 + 1);
    return data;
}

void ExpectSameData(const VertexData& a, const VertexData& b)
{
    EXPECT_EQ(a.GetChannelMask(), b.GetChannelMask());
    EXPECT_EQ(a.GetVertexCount(), b.GetVertexCount());
    EXPECT_EQ(0, std::memcmp(a.GetChannels(), b.GetChannels(), sizeof(ChannelInfo) * 8));
    // Field by field: a stream record's padding bytes hold whatever was there.
    for (int s = 0; s < 4; ++s)
    {
        EXPECT_EQ(a.GetStreams()[s].channelMask, b.GetStreams()[s].channelMask) << "stream " << s;
        EXPECT_EQ(a.GetStreams()[s].offset, b.GetStreams()[s].offset) << "stream " << s;
        EXPECT_EQ(a.GetStreams()[s].stride, b.GetStreams()[s].stride) << "stream " << s;
    }
    // Fatal on purpose: the comparison below reads this many bytes from both blocks.
    ASSERT_EQ(a.GetDataSize(), b.GetDataSize());
    EXPECT_EQ(0, std::memcmp(a.GetData(), b.GetData(), a.GetDataSize()));
}

// The stream of a vertex data in the other byte order: the scalars and
// counts reversed, channel records and data bytes as they are.
std::vector<uint8_t> Swapped(std::vector<uint8_t> bytes)
{
    auto reverse = [&](size_t at) { std::reverse(bytes.begin() + at, bytes.begin() + at + 4); };
    uint32_t records;
    // The record count must be read before it is reversed, since it locates the data size: with 8
    // records that field is at 12 + 32 = 44. The vector is passed by value, so the caller's bytes
    // stay as they were.
    std::memcpy(&records, bytes.data() + 8, 4);
    for (size_t at : {size_t(0), size_t(4), size_t(8), size_t(12 + records * 4)})
        reverse(at);
    return bytes;
}
} // namespace

TEST(VertexDataTransfer, EveryReadGivesBackTheWrittenData)
{
    std::unique_ptr<VertexData> written(SampleData());
    const std::vector<uint8_t> bytes = WriteBytes(*written);
    // Channel mask, vertex count, record count, 8 records of 4 bytes and the data size come before
    // the data. The sum leaves no room for padding, so the data itself ends on a 4-byte boundary.
    EXPECT_EQ(4u + 4u + 4u + 32u + 4u + written->GetDataSize(), bytes.size());
    TypeTree tree;
    // The versioned reads below are given this tree as the description of the stored layout.
    GenerateTypeTree(*written, "VertexData", tree, 0);

    VertexData binary, swapped, versioned, versionedSwapped;
    ReadBytes<BinaryRead>(bytes, binary);
    ReadBytes<BinaryReadSwapped>(Swapped(bytes), swapped);
    ReadVersioned(bytes, tree, versioned, "VertexData");
    ReadVersioned(Swapped(bytes), tree, versionedSwapped, "VertexData", kSwapEndianess);
    // Even the reads from swapped streams must match here, because reading fixes the counts but
    // leaves the vertex bytes in their stored order. Turning the floats round is a separate step
    // for the caller.
    for (VertexData* read : {&binary, &swapped, &versioned, &versionedSwapped})
        ExpectSameData(*written, *read);

    // A swapped stream's floats are then reversed, its colours untouched.
    swapped.SwapEndianness();
    const uint8_t* p = written->GetData();
    const uint8_t* q = swapped.GetData();
    EXPECT_EQ(p[3], q[0]);
    // Colour is the first channel of stream 1, so that stream's offset is also the address of
    // vertex 0's colour.
    const uint32_t colour = written->GetStream(1).offset;
    EXPECT_EQ(0, std::memcmp(p + colour, q + colour, 4));
}

TEST(VertexDataTransfer, OldChannelRecordCounts)
{
    // Three vertices of 12 position bytes and 4 colour bytes.
    const std::vector<uint8_t> data(3 * 16, 0x11);
    // Six records: the sixth is the tangent; a UNorm8 colour of dimension 3
    // is read as 4.
    std::vector<ChannelInfo> six = {Record(0, 0, kChannelFormatFloat, 3), {}, Record(0, 12, kChannelFormatColor, 3), {},
                                    {}, {}};
    VertexData fromSix;
    ReadBytes<BinaryRead>(StoredBytes(0x05, 3, six, data), fromSix);
    EXPECT_EQ(0x05u, fromSix.GetChannelMask());
    EXPECT_EQ(4, fromSix.GetChannel(kShaderChannelColor).dimension);
    // Widening the colour to four components makes the stride 12 + 4 = 16 and the total 3 x 16 =
    // 48, exactly the bytes stored. With three components the stride would be 15.
    EXPECT_EQ(16, fromSix.GetStream(0).stride);
    EXPECT_EQ(48u, fromSix.GetDataSize());

    // No records: the six-channel mask (old bit 5 is the tangent), one
    // stream of default formats.
    VertexData fromNone;
    // Mask 0x21 has bits 0 and 5. Old bit 5 moves to bit 7, which gives 0x81. Position and tangent
    // take 12 + 16 = 28 bytes, so two vertices fill the 56 bytes supplied.
    ReadBytes<BinaryRead>(StoredBytes(0x21, 2, {}, std::vector<uint8_t>(56, 1)), fromNone);
    EXPECT_EQ(0x81u, fromNone.GetChannelMask());
    EXPECT_EQ(28, fromNone.GetStream(0).stride);

    // Seven: unknown, no channels; the bytes are still read.
    LogCapture log;
    VertexData fromSeven;
    ReadBytes<BinaryRead>(StoredBytes(0x01, 3, std::vector<ChannelInfo>(7), data), fromSeven);
    EXPECT_EQ(1, log.Count("Unknown shader channel count"));
    // The stored mask asked for the position, but with an unknown record count it is not kept.
    EXPECT_EQ(0u, fromSeven.GetChannelMask());
}

TEST(VertexDataTransfer, CorruptStoredLayoutsLeaveTheDataEmpty)
{
    const std::vector<uint8_t> data(3 * 12, 0x22);
    struct Case
    {
        ChannelInfo position;
        int32_t storedSize;
    };
    const Case cases[] = {
        {Record(0, 0, 5, 3), -1},                     // format above 4
        {Record(0, 0, kChannelFormatFloat, 5), -1},   // dimension above 4
        {Record(4, 0, kChannelFormatFloat, 3), -1},   // stream above 3
        {Record(0, 0, kChannelFormatFloat, 3), 35},   // fewer bytes than 3 x 12
    };
    for (const Case& c : cases)
    {
        // A full set of eight records, so the old-count handling plays no part; all but the first
        // stay zeroed.
        std::vector<ChannelInfo> records(8);
        records[0] = c.position;
        std::vector<uint8_t> stored = data;
        // The data is cut along with its stored size, so the stream agrees with itself. What fails
        // is the layout, which needs 36 bytes and finds 35.
        if (c.storedSize >= 0)
            stored.resize(size_t(c.storedSize));
        LogCapture log;
        VertexData read;
        // The target starts with one vertex, so the checks below prove that a refused read clears
        // earlier contents instead of keeping them.
        MakeDefault(read, 1, 0x01);
        ReadBytes<BinaryRead>(StoredBytes(0x01, 3, records, stored), read);
        EXPECT_EQ(1, log.Count("it is left empty")) << (&c - cases);
        EXPECT_EQ(nullptr, read.GetData());
        EXPECT_EQ(0u, read.GetChannelMask());
        EXPECT_EQ(0u, read.GetVertexCount());
        EXPECT_EQ(nullptr, read.GetChannelIterator(kShaderChannelVertex).address);
    }

    // A vertex count whose layout passes 32 bits is refused the same way.
    std::vector<ChannelInfo> records(8);
    // Four floats make 16 bytes a vertex, and 0x40000000 x 16 is 2 to the power 34. In 32 bits
    // that product wraps to 0, which would seem to fit the 36 stored bytes, so the size must be
    // worked out in a wider type or checked for overflow before it is compared.
    records[0] = Record(0, 0, kChannelFormatFloat, 4);
    LogCapture log;
    VertexData huge;
    ReadBytes<BinaryRead>(StoredBytes(0x01, 0x40000000, records, data), huge);
    EXPECT_EQ(nullptr, huge.GetData());
    EXPECT_EQ(0u, huge.GetVertexCount());
}
