/*
 * Checks how GpuProgramParameters collects parameters and packs their values into a byte stream,
 * with patches for values that can change later. Expected streams are built by hand with Bytes and
 * compared byte for byte with the packed buffer. The base fixture makes a recording device
 * current, because buffer placement depends on the renderer and built-in values are read from the
 * device. PackingTest adds texture services, one fixed parameter set and two property sheets, so
 * its tests differ in which sheets they pass and what they set. The last test takes the opposite
 * direction: it feeds a packed texture block to the device and reads the device's log.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/recording/RecordingGfxDevice.h"
#include "Runtime/Shaders/GpuProgramParameters.h"
#include "Runtime/Shaders/ShaderPropertySheet.h"
#include "Runtime/Shaders/ShaderTextureServices.h"
#include "tests/Shaders/ShaderTestSupport.h"
#include "tests/Support/LogCapture.h"

namespace
{
// Expected parameter buffers, written out by hand.
struct Bytes
{
    std::vector<uint8_t> data;

    // Int and Float append the value's own four bytes, so the expected data is in host byte order.
    Bytes& Int(int32_t v) { return Raw(&v, 4); }
    Bytes& Float(float v) { return Raw(&v, 4); }
    Bytes& Floats(std::initializer_list<float> values)
    {
        for (float v : values)
            Float(v);
        return *this;
    }
    // The other appenders all end here. The size is in bytes and no padding is added, so a test
    // has to spell out padding itself.
    Bytes& Raw(const void* p, size_t size)
    {
        const uint8_t* bytes = static_cast<const uint8_t*>(p);
        data.insert(data.end(), bytes, bytes + size);
        return *this;
    }
};

// Turns the engine's array into a std::vector, so that one EXPECT_EQ can compare it with
// Bytes::data.
std::vector<uint8_t> ToVector(const dynamic_array<uint8_t>& buffer)
{
    return std::vector<uint8_t>(buffer.begin(), buffer.end());
}

// Gives each dimension its own ID, so a packed default texture shows which dimension was asked
// for.
TextureID DefaultTexture(int32_t dimension) { return 50 + dimension; }

class GpuProgramParametersTest : public testing::Test
{
protected:
    void SetUp() override { SetGfxDevice(&m_Device); }
    // The device is registered by address and is a member of the fixture, so the registration is
    // dropped before the member is destroyed. The services are cleared here for PackingTest as
    // well, which sets them but has no TearDown of its own.
    void TearDown() override
    {
        SetGfxDevice(nullptr);
        SetShaderTextureServices(nullptr);
    }
    RecordingGfxDevice m_Device;
};

TEST_F(GpuProgramParametersTest, InstanceMatricesFillTheirSlotsOnly)
{
    GpuProgramParameters p;
    p.AddMatrixParam(3, 0, "glstate_matrix_mvp", 4, 4);
    const int32_t buffer = p.AddConstantBuffer("PerDraw", 20);
    p.AddMatrixParam(64, 0, "glstate_matrix_modelview0", 4, 3, buffer);
    // Instance matrices go to fixed slots instead of the value list, so two added matrices still
    // leave the status empty.
    EXPECT_TRUE(p.GetValueParams().empty());
    EXPECT_EQ(p.GetStatus(), GpuProgramParameters::kStatusEmpty);

    const GpuProgramParameters::BuiltinMatrixParam& mvp = p.GetBuiltinMatrixParam(kShaderInstanceMatMVP);
    EXPECT_EQ(mvp.index, 3);
    EXPECT_EQ(mvp.rowCount, 4);
    // A key of 0 stands for the default block, since this matrix was added without a constant
    // buffer.
    EXPECT_EQ(mvp.constantBufferKey, 0u);
    const GpuProgramParameters::BuiltinMatrixParam& mv = p.GetBuiltinMatrixParam(kShaderInstanceMatMV);
    EXPECT_EQ(mv.index, 64);
    EXPECT_EQ(mv.columnCount, 3);
    // The 20 bytes asked for are expected as 32, which fits rounding up to a multiple of 16. The
    // key below uses the rounded size: 32 in the upper half, the buffer's name ID in the lower.
    EXPECT_EQ(p.GetConstantBuffers()[0].size, 32);
    EXPECT_EQ(mv.constantBufferKey, uint32_t(Name("PerDraw")) | (32u << 16));
    // An index of -1 marks a slot that no parameter has filled.
    EXPECT_EQ(p.GetBuiltinMatrixParam(kShaderInstanceMatM).index, -1);
}

TEST_F(GpuProgramParametersTest, MakeReadySortsEachListByNameAndKeepsUsedNames)
{
    const int32_t first = Name("_ReadyFirst");
    const int32_t second = Name("_ReadySecond");
    // The lists are sorted by name ID, not by spelling, and the expectations below rely on these
    // two IDs rising in this order.
    ASSERT_LT(first, second);

    GpuProgramParameters p;
    dynamic_array<int32_t> used;
    // The names are added against their ID order, so the sort has something to move.
    // "_ReadySecond" is added twice, as a vector and as a texture, and must appear once in the
    // used names.
    p.AddVectorParam(0, 0, 4, "_ReadySecond", -1, &used);
    p.AddVectorParam(16, 0, 4, "_Time", -1, &used);  // built-in: not a used name
    p.AddVectorParam(32, 0, 4, "_ReadyFirst", -1, &used);
    p.AddTextureParam(0, 0, "_ReadySecond", kTexDim2D, &used);
    EXPECT_EQ(p.GetStatus(), GpuProgramParameters::kStatusDirty);
    EXPECT_EQ(std::vector<int32_t>(used.begin(), used.end()), (std::vector<int32_t>{first, second}));

    p.MakeReady();
    EXPECT_EQ(p.GetStatus(), GpuProgramParameters::kStatusReady);
    EXPECT_EQ(p.GetValueParams()[0].name, first);
    EXPECT_EQ(p.GetValueParams()[1].name, second);
    EXPECT_EQ(p.GetValueParams()[2].name, Name("_Time"));
    int32_t list = 0;
    const GpuProgramParameters::ValueParameter* found = p.FindValueParam(second, &list);
    ASSERT_NE(found, nullptr);
    // The index is the offset given to AddVectorParam, not the position in the sorted list, which
    // is 1 for this entry.
    EXPECT_EQ(found->index, 0);
    // A list of -1 means the parameter was found in the default block and not in a constant
    // buffer.
    EXPECT_EQ(list, -1);
    EXPECT_EQ(p.FindValueParam(Name("_ReadyAbsent"), nullptr), nullptr);

    // An addition after MakeReady sets the status back to dirty, even when it is a texture and no
    // value was touched.
    p.AddTextureParam(1, 1, "_Other", kTexDim2D);
    EXPECT_EQ(p.GetStatus(), GpuProgramParameters::kStatusDirty);
}

TEST_F(GpuProgramParametersTest, BufferBindingsArePositionsOnOpenGLAndCapped)
{
    // On the fixture's default device the buffer is simply appended: one entry, although its index
    // is 3.
    GpuProgramParameters appended;
    appended.AddBufferParam(3, "_Data");
    ASSERT_EQ(appended.GetBufferParams().size(), 1u);

    RecordingGfxDevice gles(kGfxRendererOpenGLES3x);
    SetGfxDevice(&gles);
    GpuProgramParameters p;
    // On OpenGL ES the index is the position in the list. Index 3 therefore gives four entries,
    // with fillers at 0 to 2 that carry name -1.
    p.AddBufferParam(3, "_Data", nullptr, 1, 2);
    ASSERT_EQ(p.GetBufferParams().size(), 4u);
    for (int32_t i = 0; i < 3; ++i)
    {
        const GpuProgramParameters::BufferParameter& filler = p.GetBufferParams()[i];
        EXPECT_EQ(filler.name, -1);
        EXPECT_EQ(filler.index, 0);
        EXPECT_EQ(filler.value0, -1);
        EXPECT_EQ(filler.value1, -1);
    }
    EXPECT_EQ(p.GetBufferParams()[3].name, Name("_Data"));
    EXPECT_EQ(p.GetBufferParams()[3].value1, 2);
    // Four buffer entries still leave the status empty.
    EXPECT_EQ(p.GetStatus(), GpuProgramParameters::kStatusEmpty);

    LogCapture log;
    // Three additions that must be refused: an index past the cap, a negative index, and a vector
    // for constant buffer 5 when none was added. They log three messages in total and leave both
    // lists as they were.
    p.AddBufferParam(64, "_Far");
    p.AddBufferParam(-1, "_Negative");
    p.AddVectorParam(0, 0, 4, "_InBuffer", 5);
    EXPECT_EQ(log.Messages().size(), 3u);
    EXPECT_EQ(p.GetBufferParams().size(), 4u);
    EXPECT_TRUE(p.GetValueParams().empty());
}

// The program reads a scalar, a vector, a built-in vector and a matrix in
// its default block, a vector in a constant buffer, two textures and a
// buffer. The local sheet holds the scalar, the buffer's vector, the first
// texture and the buffer; the global sheet the vector and the matrix; the
// second texture is nowhere.
class PackingTest : public GpuProgramParametersTest
{
protected:
    void SetUp() override
    {
        GpuProgramParametersTest::SetUp();
        // Static because the address is handed over and has to outlive this call. Only the default
        // texture lookup is filled in.
        static const ShaderTextureServices services{nullptr, &DefaultTexture, nullptr};
        SetShaderTextureServices(&services);

        m_Params.AddVectorParam(0, 0, 1, "_PackScalar");
        m_Params.AddVectorParam(16, 0, 4, "_PackVector");
        m_Params.AddVectorParam(32, 0, 4, "_Time");
        m_Params.AddMatrixParam(48, 0, "_PackMatrix", 4, 4);
        const int32_t buffer = m_Params.AddConstantBuffer("PackBuffer", 16);
        // Offsets count from the start of their own block, so offset 0 here does not collide with
        // "_PackScalar".
        m_Params.AddVectorParam(0, 0, 4, "_PackInBuffer", buffer);
        m_Params.AddTextureParam(0, -1, "_PackTex", kTexDim2D);
        m_Params.AddTextureParam(1, 2, "_PackMissing", kTexDimCube);
        m_Params.AddBufferParam(0, "_PackData");

        m_Local.SetFloat(Name("_PackScalar"), false, 0.5f);
        m_Local.SetVector(Name("_PackInBuffer"), Vector4f(5, 6, 7, 8), false);
        m_Local.SetTextureByID(Name("_PackTex"), 7, kTexDim2D);
        m_Local.SetBuffer(Name("_PackData"), 99);
        m_Global.SetVector(Name("_PackVector"), Vector4f(1, 2, 3, 4), false);
        m_Matrix.SetIdentity();
        // One element off the diagonal makes the matrix differ from its transpose and from the
        // identity, so either would fail the byte comparison.
        m_Matrix[12] = 9.0f;
        m_Global.SetMatrix(Name("_PackMatrix"), m_Matrix);
        m_Device.GetBuiltinParamValues().SetVectorParam(kShaderVecTime, Vector4f(0.1f, 2, 4, 6));
    }

    GpuProgramParameters m_Params;
    ShaderPropertySheet m_Local{kMemMaterial};
    ShaderPropertySheet m_Global{kMemShader};
    Matrix4x4f m_Matrix;
};

TEST_F(PackingTest, PrepareValuesPacksEachKindWithPatchesForValuesNotLocal)
{
    dynamic_array<uint8_t> buffer;
    buffer.resize_initialized(8, 0xAB);  // an earlier stage's bytes
    ParameterPatchList patches;
    bool missing = false;
    // The 1000 is a base that is added to patch positions. It does not appear in the packed bytes.
    m_Params.PrepareValues(&m_Local, &m_Global, buffer, 1000, &patches, &missing);

    // Interned in order of addition, so the default block stays in that
    // order; the built-in "_Time" sorts after the ordinary names.
    Bytes expected;
    expected.Raw(std::vector<uint8_t>(8, 0xAB).data(), 8);
    // A value record is a four-byte position in the sorted list followed by the value. The
    // positions run 0, 1, 2, 3 and are not the offsets 0, 16, 32, 48. A scalar is widened to four
    // floats, so this record takes 20 bytes, as a vector's does.
    expected.Int(0).Floats({0.5f, 0, 0, 0});
    expected.Int(1).Floats({1, 2, 3, 4});
    expected.Int(2).Raw(&m_Matrix, 64);
    expected.Int(3).Floats({0.1f, 2, 4, 6});
    // -1 closes the default block. The constant buffer's records follow, numbered from 0 again and
    // closed by their own -1.
    expected.Int(-1);
    expected.Int(0).Floats({5, 6, 7, 8}).Int(-1);
    // Textures start with a count instead of ending with -1. Each record holds index, sampler and
    // ID, and the texture that is in neither sheet gets the default ID for a cube map.
    expected.Int(2).Int(0).Int(-1).Int(7).Int(1).Int(2).Int(DefaultTexture(kTexDimCube));
    expected.Int(0).Int(99);
    expected.Int(-1);
    EXPECT_EQ(ToVector(buffer), expected.data);
    EXPECT_TRUE(missing);

    // Vector from the global sheet, built-in from the device, matrix from
    // the global sheet; the missing texture gets no patch.
    ASSERT_EQ(patches.patches[ParameterPatchList::kVectors].size(), 2u);
    const ParameterPatch& vector = patches.patches[ParameterPatchList::kVectors][0];
    EXPECT_EQ(vector.sourceIndex, m_Global.FindVectorIndex(Name("_PackVector")));
    EXPECT_EQ(vector.name, Name("_PackVector"));
    // A position points at the value, past the record's leading int: 1000 base, 8 earlier bytes,
    // 20 for the scalar's record and 4 for the int give 1032.
    EXPECT_EQ(vector.position, 1000u + 8 + 20 + 4);
    const ParameterPatch& time = patches.patches[ParameterPatchList::kVectors][1];
    // For a built-in the source index is the built-in's own number, not a place in a sheet.
    EXPECT_EQ(time.sourceIndex, kShaderVecTime);
    EXPECT_EQ(time.name, Name("_Time"));
    EXPECT_EQ(time.position, 1000u + 8 + 20 + 20 + 68 + 4);
    ASSERT_EQ(patches.patches[ParameterPatchList::kMatrices].size(), 1u);
    EXPECT_EQ(patches.patches[ParameterPatchList::kMatrices][0].position, 1000u + 8 + 20 + 20 + 4);
    EXPECT_TRUE(patches.patches[ParameterPatchList::kFloats].empty());
    EXPECT_TRUE(patches.patches[ParameterPatchList::kTextures].empty());
    EXPECT_TRUE(patches.patches[ParameterPatchList::kBuffers].empty());

    // Without a patch list the flag stays clear and the bytes are the same.
    dynamic_array<uint8_t> again;
    again.resize_initialized(8, 0xAB);
    // The flag is still true from the first call, so this call has to write false itself.
    m_Params.PrepareValues(&m_Local, &m_Global, again, 0, nullptr, &missing);
    EXPECT_FALSE(missing);
    EXPECT_EQ(ToVector(again), expected.data);
}

TEST_F(PackingTest, GlobalAndBuiltinTexturesArePatchedAndMissingValuesPackDefaults)
{
    m_Global.SetTextureByID(Name("_PackMissing"), 31, kTexDimCube);
    ParameterPatchList patches;
    bool missing = true;
    dynamic_array<uint8_t> buffer;
    m_Params.PrepareValues(nullptr, &m_Global, buffer, 0, &patches, &missing);
    EXPECT_TRUE(missing);  // "_PackTex" is set only in the absent local sheet

    ASSERT_EQ(patches.patches[ParameterPatchList::kTextures].size(), 1u);
    const ParameterPatch& texture = patches.patches[ParameterPatchList::kTextures][0];
    EXPECT_EQ(texture.name, Name("_PackMissing"));
    // The two words repeat the index and sampler that the texture was added with.
    EXPECT_EQ(texture.word0, 1);
    EXPECT_EQ(texture.word1, 2);
    int32_t id;
    // A texture patch points at the start of the record, so the ID lies 8 bytes on, after index
    // and sampler. With a base of 0 the position indexes the buffer directly.
    std::memcpy(&id, buffer.data() + texture.position + 8, 4);
    EXPECT_EQ(id, 31);
    // The scalar is missing: 0 with a not-found patch; the buffer too.
    ASSERT_EQ(patches.patches[ParameterPatchList::kFloats].size(), 1u);
    EXPECT_EQ(patches.patches[ParameterPatchList::kFloats][0].sourceIndex, -1);
    float scalar;
    std::memcpy(&scalar, buffer.data() + 4, 4);
    EXPECT_EQ(scalar, 0.0f);
    EXPECT_EQ(patches.patches[ParameterPatchList::kBuffers].size(), 1u);
}

TEST_F(PackingTest, OverrideValuesHoldOnlyWhatTheSheetHas)
{
    ShaderPropertySheet sheet(kMemMaterial);
    sheet.SetVector(Name("_PackVector"), Vector4f(1, 1, 1, 1), false);
    sheet.SetTextureByID(Name("_PackTex"), 8, kTexDim2D);
    sheet.SetTextureByID(Name("_PackMissing"), 9, kTexDim2D);  // not a cube map
    dynamic_array<uint8_t> buffer;
    m_Params.PrepareOverrideValues(sheet, buffer);

    Bytes expected;
    // Overrides have no defaults: the scalar, "_Time" and the matrix are absent from the sheet and
    // leave no record. The constant buffer's list is just its -1, and the texture count is 1
    // because the one of the wrong dimension is left out.
    expected.Int(1).Floats({1, 1, 1, 1}).Int(-1);
    expected.Int(-1);
    expected.Int(1).Int(0).Int(-1).Int(8);
    expected.Int(-1);
    EXPECT_EQ(ToVector(buffer), expected.data);
}

TEST_F(GpuProgramParametersTest, TextureBlockGoesToTheDevice)
{
    Bytes block;
    block.Int(2).Int(0).Int(-1).Int(7).Int(1).Int(2).Int(52).Int(-1);
    const uint8_t* after = ApplyTextureBlock(block.data.data(), m_Device, kShaderFragment);
    // The block ends after the count and two records of three ints, 4 + 2 * 12 = 28 bytes. The
    // trailing -1 belongs to what follows and is not consumed.
    EXPECT_EQ(after, block.data.data() + 28);
    ASSERT_FALSE(m_Device.GetLog().empty());
    EXPECT_EQ(m_Device.GetLog().back(), "SetTextures(2, 2, {0 -1 7} {1 2 52})");

    const size_t calls = m_Device.GetLog().size();
    Bytes empty;
    empty.Int(0).Int(-1);
    // A count of 0 consumes just the count and makes no device call.
    EXPECT_EQ(ApplyTextureBlock(empty.data.data(), m_Device, kShaderVertex), empty.data.data() + 4);
    EXPECT_EQ(m_Device.GetLog().size(), calls);
}
}
