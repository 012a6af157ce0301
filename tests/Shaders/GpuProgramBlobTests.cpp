/*
 * Checks how the bytes of a compiled GPU program are read into a record, and that damaged bytes
 * give no record at all. The tests write their input with GpuProgramBlobWriter in the order the
 * reader expects: header with keywords and program data, channel bindings, parameter groups, then
 * resources. Read passes the byte range to the reader and owns the result, which is null for
 * refused input. FullBlob is the good example, and damaged copies are made from it. Keywords are
 * registered globally and outlast a test, so the truncation test compares the count before and
 * after.
 */
#include <gtest/gtest.h>

#include "Runtime/Shaders/GpuProgramBlob.h"
#include "Runtime/Shaders/Vocabulary/ShaderPropertyName.h"
#include "tests/Shaders/GpuProgramBlobWriter.h"

namespace
{
// Records are released through their own delete function. A unique_ptr does not call its deleter
// for null, so a refused blob needs no special case.
struct RecordDeleter
{
    void operator()(GpuProgramBlobRecord* record) const { DeleteGpuProgramBlobRecord(record); }
};
typedef std::unique_ptr<GpuProgramBlobRecord, RecordDeleter> RecordPtr;

RecordPtr Read(const std::vector<uint8_t>& bytes)
{
    return RecordPtr(ReadGpuProgramBlob(bytes.data(), bytes.data() + bytes.size()));
}

// Every section used: two keywords, 5 bytes of program data, a source used
// without a slot, the program's own block and one constant buffer, and each
// resource kind (kind 7 is skipped).
std::vector<uint8_t> FullBlob()
{
    GpuProgramBlobWriter w;
    w.Header(5, {"SPOT", "BLOB_TEST_KEYWORD"}, "abcde");
    // Each binding is a channel followed by a slot, and -1 means no slot. The first argument is a
    // channel mask to which the bound channels are added.
    w.Bindings(0x100, 3).Binding(0, 0).Binding(3, 27).Binding(1, -1);
    // The first group is the program's own, so its name and its size of 999 reach no constant
    // buffer. A parameter is written as name, index, rows, columns, matrix flag and type.
    w.U32(2).Group("$Globals", 999, 2).Parameter("_Color", 4, 1, 4, false, 0).Parameter("_Matrix", 8, 4, 0, true, 2);
    w.Group("PerDrawValues", 64, 1).Parameter("_Scale", 16, 1, 2, false, 3);
    // A resource is written as name, kind, index and an extra value. Kind 0 is a texture, 1 gives
    // a constant buffer its bind point and 2 is a buffer.
    w.U32(4).Resource("_MainTex", 0, 1, 0x00000302).Resource("PerDrawValues", 1, 2, 0);
    w.Resource("_Data", 2, 6, 0).Resource("_Other", 7, 9, 0);
    return w.bytes;
}
}

TEST(GpuProgramBlobTest, FullBlobParsesIntoTheRecord)
{
    const std::vector<uint8_t> bytes = FullBlob();
    EXPECT_EQ(GetGpuProgramBlobType(bytes.data(), bytes.data() + bytes.size()), 5u);
    RecordPtr record = Read(bytes);
    ASSERT_NE(record, nullptr);
    EXPECT_EQ(record->programType, 5u);

    EXPECT_EQ(record->keywords.Count(), 2);
    EXPECT_TRUE(record->keywords.IsEnabled(kKeywordSpot));
    EXPECT_TRUE(record->keywords.IsEnabled(GetOrCreateShaderKeyword("BLOB_TEST_KEYWORD")));
    EXPECT_EQ(std::string(record->programData.begin(), record->programData.end()), "abcde");

    const VertexChannelBindings& bindings = record->channelBindings;
    EXPECT_EQ(bindings.slotMask, (1u << 0) | (1u << 27));
    // Channel 1 is in this mask although it has no slot, which is why slotMask above has only two
    // bits for three bindings.
    EXPECT_EQ(bindings.channelMask, 0x100u | 1u | (1u << 3) | (1u << 1));
    EXPECT_EQ(bindings.GetChannel(0), kShaderChannelVertex);
    EXPECT_EQ(bindings.GetChannel(27), kShaderChannelTexCoord0);
    EXPECT_EQ(bindings.GetChannel(1), kShaderChannelNone);

    // Value A is the value type, B the rows, C the columns.
    const GpuProgramParameters& p = record->parameters;
    ASSERT_EQ(p.GetValueParams().size(), 2u);
    const GpuProgramParameters::ValueParameter& color = p.GetValueParams()[0];
    EXPECT_EQ(color.name, InternShaderPropertyName("_Color"));
    EXPECT_EQ(color.index, 4);
    EXPECT_EQ(color.type, 0);
    EXPECT_EQ(color.columnCount, 4);
    EXPECT_EQ(color.isMatrix, 0);
    const GpuProgramParameters::ValueParameter& matrix = p.GetValueParams()[1];
    EXPECT_EQ(matrix.name, InternShaderPropertyName("_Matrix"));
    EXPECT_EQ(matrix.index, 8);
    EXPECT_EQ(matrix.type, 2);
    EXPECT_EQ(matrix.rowCount, 4);
    EXPECT_EQ(matrix.isMatrix, 1);

    ASSERT_EQ(p.GetConstantBuffers().size(), 1u);
    const GpuProgramParameters::ConstantBuffer& buffer = p.GetConstantBuffers()[0];
    EXPECT_EQ(buffer.name, InternShaderPropertyName("PerDrawValues"));
    EXPECT_EQ(buffer.size, 64);
    // The bind point does not come from the group but from the kind 1 resource, which is matched
    // to the buffer by its name.
    EXPECT_EQ(buffer.bindPoint, 2);
    ASSERT_EQ(buffer.values.size(), 1u);
    EXPECT_EQ(buffer.values[0].name, InternShaderPropertyName("_Scale"));
    EXPECT_EQ(buffer.values[0].type, 3);
    EXPECT_EQ(buffer.values[0].columnCount, 2);

    // Of the four resources only _MainTex is a texture. Its extra value 0x302 splits into
    // dimension 2 and sampler 3.
    ASSERT_EQ(p.GetTextureParams().size(), 1u);
    EXPECT_EQ(p.GetTextureParams()[0].name, InternShaderPropertyName("_MainTex"));
    EXPECT_EQ(p.GetTextureParams()[0].dimension, 2);
    EXPECT_EQ(p.GetTextureParams()[0].samplerIndex, 3);
    ASSERT_EQ(p.GetBufferParams().size(), 1u);
    EXPECT_EQ(p.GetBufferParams()[0].name, InternShaderPropertyName("_Data"));
    EXPECT_EQ(p.GetBufferParams()[0].index, 6);
}

TEST(GpuProgramBlobTest, ShortOrForeignBlobHasTypeZeroAndNoRecord)
{
    const std::vector<uint8_t> bytes = FullBlob();
    // The leading number and the type take four bytes each, so seven bytes are one short of a
    // readable type.
    const std::vector<uint8_t> seven(bytes.begin(), bytes.begin() + 7);
    EXPECT_EQ(GetGpuProgramBlobType(seven.data(), seven.data() + seven.size()), 0u);
    EXPECT_EQ(Read(seven), nullptr);

    std::vector<uint8_t> foreign = bytes;
    // One changed bit in the leading number is enough to refuse the blob; the rest of the bytes
    // stay good.
    foreign[0] ^= 1;
    EXPECT_EQ(GetGpuProgramBlobType(foreign.data(), foreign.data() + foreign.size()), 0u);
    EXPECT_EQ(Read(foreign), nullptr);
}

TEST(GpuProgramBlobTest, OneParameterGroupFillsOnlyTheProgramsOwnLists)
{
    GpuProgramBlobWriter w;
    w.Header(4, {}, "").Bindings(0, 0);
    w.U32(1).Group("$Globals", 32, 2).Parameter("_A", 0, 1, 4, false, 0).Parameter("_M", 1, 4, 4, true, 0);
    // The resource count is written even when it is zero, because a blob that ends before it is
    // malformed.
    w.U32(0);
    RecordPtr record = Read(w.bytes);
    ASSERT_NE(record, nullptr);
    EXPECT_TRUE(record->parameters.GetConstantBuffers().empty());
    EXPECT_EQ(record->parameters.GetValueParams().size(), 2u);
    EXPECT_TRUE(record->keywords.IsEmpty());
}

TEST(GpuProgramBlobTest, TextureExtraGivesDimensionAndSampler)
{
    struct Case { uint32_t extra; int32_t dimension, sampler; };
    // The low byte is the dimension and the upper 24 bits are the sampler: 1292 = 5 * 256 + 12
    // gives 12 and 5. Only the upper value 0xFFFFFF turns into -1; 0xFFFFFE stays a plain positive
    // number.
    const Case cases[] = {{0xFFFFFF02u, 2, -1}, {1292, 12, 5}, {0, 0, 0}, {0xFFFFFE05u, 5, 0xFFFFFE}};
    for (const Case& c : cases)
    {
        GpuProgramBlobWriter w;
        w.Header(4, {}, "").Bindings(0, 0).U32(0).U32(1).Resource("_T", 0, 3, c.extra);
        RecordPtr record = Read(w.bytes);
        ASSERT_NE(record, nullptr);
        ASSERT_EQ(record->parameters.GetTextureParams().size(), 1u);
        EXPECT_EQ(record->parameters.GetTextureParams()[0].dimension, c.dimension) << c.extra;
        EXPECT_EQ(record->parameters.GetTextureParams()[0].samplerIndex, c.sampler) << c.extra;
    }
}

TEST(GpuProgramBlobTest, EveryTruncationIsMalformedAndRegistersNoKeyword)
{
    GpuProgramBlobWriter w;
    // No other code in the process may register this keyword first, or the count at the end would
    // not rise by one.
    w.Header(5, {"TRUNCATED_ONLY_KEYWORD"}, "abcde");
    w.Bindings(0, 1).Binding(2, 3).U32(1).Group("", 0, 0).U32(1).Resource("_T", 0, 1, 2);
    const std::vector<uint8_t>& bytes = w.bytes;
    const int32_t keywordsBefore = GetShaderKeywordCount();
    // Every shorter length is tried, starting with the empty range. Many cuts fall after the
    // keyword's text, so a reader that registered keywords as it met them would raise the count
    // here.
    for (size_t length = 0; length < bytes.size(); ++length)
    {
        const std::vector<uint8_t> cut(bytes.begin(), bytes.begin() + length);
        EXPECT_EQ(Read(cut), nullptr) << length;
    }
    EXPECT_EQ(GetShaderKeywordCount(), keywordsBefore);
    // The uncut bytes are read last, to show that the nulls above came from the cuts. Only this
    // read registers the keyword.
    EXPECT_NE(Read(bytes), nullptr);
    EXPECT_EQ(GetShaderKeywordCount(), keywordsBefore + 1);
}

TEST(GpuProgramBlobTest, BadBindingsAndOversizedCountsAreMalformed)
{
    struct Case { const char* what; std::vector<uint8_t> bytes; };
    std::vector<Case> cases;
    // Slots run from -1 to 27 and channels from 0 to 31, since each channel is a bit in a 32-bit
    // mask. The four pairs lie just outside: slot 28, slot -2, and channel 32 with and without a
    // slot.
    for (auto binding : {std::pair<uint32_t, int32_t>{0, 28}, {0, -2}, {32, 0}, {32, -1}})
    {
        GpuProgramBlobWriter w;
        w.Header(4, {}, "").Bindings(0, 1).Binding(binding.first, binding.second).U32(0).U32(0);
        cases.push_back({"binding", w.bytes});
    }
    {
        GpuProgramBlobWriter w;
        // Written word by word in place of Header, so that the count can promise keywords that do
        // not follow. The counts below do the same for their own sections, and the reader has to
        // refuse them by the bytes that are left.
        w.U32(0xC02C8A6u).U32(4).U32(0).U32(0).U32(0).U32(0x40000000u);  // keywords
        cases.push_back({"keyword count", w.bytes});
    }
    {
        GpuProgramBlobWriter w;
        w.Header(4, {}, "").U32(0).U32(0x20000000u);  // binding pairs
        cases.push_back({"binding count", w.bytes});
    }
    {
        GpuProgramBlobWriter w;
        w.Header(4, {}, "").Bindings(0, 0).U32(1).Group("", 0, 0x10000000u);  // parameters
        cases.push_back({"parameter count", w.bytes});
    }
    {
        GpuProgramBlobWriter w;
        w.Header(4, {}, "").Bindings(0, 0).U32(0).U32(0xFFFFFFFFu);  // resources
        cases.push_back({"resource count", w.bytes});
    }
    {
        GpuProgramBlobWriter w;
        // These seven words take 28 bytes. Added in 32 bits, 28 + 0xFFFFFFF0 wraps round to 12,
        // which would look like a position inside the blob, so the length has to be checked
        // without such a sum.
        w.U32(0xC02C8A6u).U32(4).U32(0).U32(0).U32(0).U32(0).U32(0xFFFFFFF0u);  // program data length
        cases.push_back({"data length", w.bytes});
    }
    for (const Case& c : cases)
        EXPECT_EQ(Read(c.bytes), nullptr) << c.what;
}
