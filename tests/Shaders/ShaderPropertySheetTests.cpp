/*
 * Exercises the property sheet, which keeps names, offsets and flags in arrays grouped by kind and
 * all values in one byte buffer. The tests set values by name, find them again through an entry
 * index or a byte offset, and compare stored numbers with those read back. Further groups cover
 * gamma conversion, the vectors that accompany a texture, the flat form with its copy on first
 * write, and hashing, copying and reference counting. Colour space and texture services are global
 * state, so a test that needs either sets it first and undoes it before it ends.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "Runtime/Shaders/ShaderPropertySheet.h"
#include "Runtime/Shaders/ShaderTextureServices.h"
#include "tests/Shaders/ShaderTestSupport.h"
#include "tests/Support/LogCapture.h"

namespace
{
// With the default tolerance of 0 the components must match exactly; tests pass a tolerance where
// a conversion rounds.
void ExpectVector(const Vector4f& v, float x, float y, float z, float w, float tolerance = 0.0f)
{
    EXPECT_NEAR(v.x, x, tolerance);
    EXPECT_NEAR(v.y, y, tolerance);
    EXPECT_NEAR(v.z, z, tolerance);
    EXPECT_NEAR(v.w, w, tolerance);
}

// Returns the stored value by its byte offset, with no conversion back from linear. The name must
// already be a vector of the sheet, since FindVectorIndex gives -1 otherwise.
const Vector4f& VectorOf(const ShaderPropertySheet& sheet, const char* name)
{
    return sheet.GetVectorValue(sheet.FindVectorIndex(Name(name)));
}

// The buffer is sized before the write because WriteFlattened gets only a pointer and cannot check
// the room behind it.
std::vector<uint8_t> Flatten(const ShaderPropertySheet& sheet)
{
    std::vector<uint8_t> block(sheet.GetFlattenedSize());
    sheet.WriteFlattened(block.data());
    return block;
}

// Each pair of related fields differs, so a mix-up shows: the unscaled ID is id + 100, the GL size
// is 256 by 128 and the data size 200 by 100. The texel size follows the data size.
ShaderTextureInfo MakeTexture(TextureID id, int32_t dimension)
{
    ShaderTextureInfo info;
    info.textureID = id;
    info.unscaledTextureID = id + 100;
    info.dimension = dimension;
    info.glWidth = 256;
    info.glHeight = 128;
    info.dataWidth = 200;
    info.dataHeight = 100;
    info.texelSizeX = 1.0f / 200.0f;
    info.texelSizeY = 1.0f / 100.0f;
    return info;
}

TEST(ShaderPropertySheet, EmptySheetHashesToZeroAndFlattensToHeaderAndHash)
{
    ShaderPropertySheet sheet(kMemMaterial);
    EXPECT_EQ(sheet.ComputeHash(), 0);
    // The header takes 24 bytes and the hash 4; without entries or values nothing else is added.
    ASSERT_EQ(sheet.GetFlattenedSize(), 28u);
    const std::vector<uint8_t> block = Flatten(sheet);
    EXPECT_EQ(block, std::vector<uint8_t>(28, 0));
}

TEST(ShaderPropertySheet, EntriesKeepKindRangesWhileValuesAppend)
{
    ShaderPropertySheet sheet(kMemMaterial);
    sheet.SetVector(Name("_A"), Vector4f(1, 2, 3, 4), false);
    sheet.SetMatrix(Name("_M"), Matrix4x4f::identity());
    sheet.SetVector(Name("_B"), Vector4f(5, 6, 7, 8), false);
    const int32_t a = sheet.FindVectorIndex(Name("_A"));
    const int32_t m = sheet.FindMatrixIndex(Name("_M"));
    const int32_t b = sheet.FindVectorIndex(Name("_B"));
    // FindVectorIndex and its siblings return byte offsets into the value buffer. "_A" fills bytes
    // 0 to 15, the 64-byte matrix 16 to 79, so "_B" starts at 80 although its entry stands before
    // the matrix.
    EXPECT_EQ(a, 0);
    EXPECT_EQ(m, 16);
    EXPECT_EQ(b, 80);

    sheet.SetFloat(Name("_F"), false, 0.25f);
    EXPECT_EQ(sheet.GetRangeEnd(kShaderPropertyFloat), 1);
    // The new float's entry goes in at the end of the float range, in front of the vectors, while
    // its value is appended at byte 96. Entries shift, but offsets handed out earlier stay valid.
    EXPECT_EQ(sheet.FindEntry(kShaderPropertyFloat, Name("_F")), sheet.GetRangeStart(kShaderPropertyVector) - 1);
    EXPECT_EQ(sheet.FindFloatIndex(Name("_F")), 96);
    EXPECT_EQ(sheet.GetValueBufferSize(), 100u);
    EXPECT_EQ(sheet.FindVectorIndex(Name("_A")), a);
    EXPECT_EQ(sheet.FindMatrixIndex(Name("_M")), m);
    EXPECT_EQ(sheet.FindVectorIndex(Name("_B")), b);
    // Vectors keep their order of addition after the float.
    EXPECT_EQ(sheet.GetNames()[1], Name("_A"));
    EXPECT_EQ(sheet.GetNames()[2], Name("_B"));
    ExpectVector(VectorOf(sheet, "_B"), 5, 6, 7, 8);

    // A name may appear once per kind.
    sheet.SetFloat(Name("_A"), false, 9.0f);
    sheet.SetFloat(Name("_A"), false, 10.0f);
    // Two floats, two vectors and a matrix: the float "_A" is an entry apart from the vector "_A",
    // and setting it a second time overwrites it.
    EXPECT_EQ(sheet.GetEntryCount(), 5);
    EXPECT_TRUE(sheet.HasProperty(Name("_M")));
    EXPECT_FALSE(sheet.HasProperty(Name("_Missing")));
    EXPECT_EQ(sheet.FindBufferIndex(Name("_A")), -1);
}

TEST(ShaderPropertySheet, ARememberedVectorEntryIsFoundAgainOnceItNoLongerHoldsTheName)
{
    ShaderPropertySheet sheet(kMemMaterial);
    sheet.SetVector(Name("_Other"), Vector4f(9, 9, 9, 9), false);
    // The caller keeps this index between calls. SetVector reads it as a hint and writes back the
    // entry it really used, so -1 is a fine start.
    int32_t entry = -1;
    sheet.SetVector(Name("_Pos"), Vector4f(1, 2, 3, 4), false, entry);
    EXPECT_EQ(entry, sheet.FindEntry(kShaderPropertyVector, Name("_Pos")));
    const int32_t first = entry;
    const uint64_t version = sheet.GetVersion();
    sheet.SetVector(Name("_Pos"), Vector4f(5, 6, 7, 8), false, entry);
    EXPECT_EQ(entry, first);
    EXPECT_NE(sheet.GetVersion(), version);  // a write through the entry is a write
    ExpectVector(VectorOf(sheet, "_Pos"), 5, 6, 7, 8);

    // A float added in front moves every vector entry up by one: the old
    // index now names _Other's neighbour, and must not be written.
    sheet.SetFloat(Name("_Scale"), false, 1.0f);
    // The entries are now "_Scale" 0, "_Other" 1 and "_Pos" 2. The remembered 1 is still a vector
    // but carries another name, so checking the range alone would overwrite "_Other"; the name has
    // to be compared too.
    sheet.SetVector(Name("_Pos"), Vector4f(10, 11, 12, 13), false, entry);
    EXPECT_EQ(entry, first + 1);
    ExpectVector(VectorOf(sheet, "_Pos"), 10, 11, 12, 13);
    ExpectVector(VectorOf(sheet, "_Other"), 9, 9, 9, 9);
    EXPECT_EQ(sheet.GetFloatValue(sheet.FindFloatIndex(Name("_Scale"))), 1.0f);

    // An entry remembered for another name, or past the vectors, is not used.
    int32_t wrong = sheet.FindEntry(kShaderPropertyVector, Name("_Other"));
    sheet.SetVector(Name("_Pos"), Vector4f(0, 0, 0, 1), false, wrong);
    EXPECT_EQ(wrong, entry);
    ExpectVector(VectorOf(sheet, "_Other"), 9, 9, 9, 9);
    // Three entries exist, so 3 lies just past the last one. "_New" is then appended as entry 3,
    // which is why the number stays the same although the hint could not be used.
    int32_t past = sheet.GetEntryCount();
    sheet.SetVector(Name("_New"), Vector4f(2, 2, 2, 2), false, past);
    EXPECT_EQ(past, sheet.FindEntry(kShaderPropertyVector, Name("_New")));
    ExpectVector(VectorOf(sheet, "_New"), 2, 2, 2, 2);

    // Through a remembered entry a view of a flat block is copied first:
    // the block is not written.
    const std::vector<uint8_t> block = Flatten(sheet);
    ShaderPropertySheet view(kMemMaterial);
    // The view reads straight from the block, so the block has to outlive it until the first write
    // makes a copy.
    ASSERT_TRUE(view.ReadFlattened(block.data(), block.size()));
    ASSERT_FALSE(view.OwnsStorage());
    int32_t viewEntry = view.FindEntry(kShaderPropertyVector, Name("_Pos"));
    view.SetVector(Name("_Pos"), Vector4f(7, 7, 7, 7), false, viewEntry);
    EXPECT_TRUE(view.OwnsStorage());
    ExpectVector(VectorOf(view, "_Pos"), 7, 7, 7, 7);
    EXPECT_EQ(block, Flatten(sheet));
}

TEST(ShaderPropertySheet, EveryEntryOfALongRangeIsFound)
{
    // Ranges are searched four names at a time, then one by one.
    ShaderPropertySheet sheet(kMemMaterial);
    sheet.SetVector(Name("_Before"), Vector4f(), false);
    std::vector<int32_t> names;
    // Eleven floats make two groups of four and three left over, so both ways of searching are
    // used. "_Before" is the entry right behind them, at index 11; a third group of four would
    // cover 8 to 11 and run into the vector range.
    for (int32_t i = 0; i < 11; ++i)
    {
        names.push_back(Name(("_Long" + std::to_string(i)).c_str()));
        sheet.SetFloat(names.back(), false, float(i));
    }
    for (int32_t i = 0; i < 11; ++i)
        EXPECT_EQ(sheet.GetFloatValue(sheet.FindFloatIndex(names[i])), float(i)) << i;
    // The name exists but as a vector, so the search for a float must stop at the end of its
    // range.
    EXPECT_EQ(sheet.FindFloatIndex(Name("_Before")), -1);
    EXPECT_EQ(sheet.FindFloatIndex(Name("_Long11")), -1);
}

TEST(ShaderPropertySheet, GammaColorsAreStoredLinearWhileRenderingLinear)
{
    // Constructed before the sheet is written, since conversion happens when a value is set. Its
    // destructor removes the colour space query again.
    ColorSpaceScope linear(true);
    ShaderPropertySheet sheet(kMemMaterial);
    sheet.SetVector(Name("_Color"), Vector4f(0.5f, 0.5f, 0.5f, 0.5f), true);
    // 0.5 in sRGB is about 0.214041 in linear light. Only x, y and z are converted; w is alpha and
    // keeps its 0.5.
    ExpectVector(VectorOf(sheet, "_Color"), 0.214041f, 0.214041f, 0.214041f, 0.5f, 1e-5f);
    // GetVectorAt takes an entry index and converts back to gamma, whereas VectorOf shows the
    // stored linear numbers.
    ExpectVector(sheet.GetVectorAt(sheet.FindEntry(kShaderPropertyVector, Name("_Color"))), 0.5f, 0.5f, 0.5f, 0.5f,
                 1e-5f);

    sheet.SetVector(Name("_Color"), Vector4f(1.0f, 2.0f, 0.0f, 2.0f), false);
    // The entry kept its gamma flag from the first call. Above 1 the conversion is a plain power
    // of 2.2, so 2 is stored as about 4.59, while the alpha of 2 is left alone.
    ExpectVector(VectorOf(sheet, "_Color"), 1.0f, std::pow(2.0f, 2.2f), 0.0f, 2.0f);
    ExpectVector(sheet.GetVectorAt(sheet.FindEntry(kShaderPropertyVector, Name("_Color"))), 1.0f, 2.0f, 0.0f, 2.0f,
                 1e-5f);

    // The flag once set stays: gamma false still converts.
    sheet.SetFloat(Name("_Gloss"), true, 0.5f);
    sheet.SetFloat(Name("_Gloss"), false, 0.5f);
    const int32_t gloss = sheet.FindEntry(kShaderPropertyFloat, Name("_Gloss"));
    EXPECT_NEAR(sheet.GetFloatValue(sheet.FindFloatIndex(Name("_Gloss"))), 0.214041f, 1e-5f);
    EXPECT_NEAR(sheet.GetFloatAt(gloss), 0.5f, 1e-5f);

    // Unflagged values are stored as given.
    sheet.SetFloat(Name("_Plain"), false, 0.5f);
    EXPECT_EQ(sheet.GetFloatValue(sheet.FindFloatIndex(Name("_Plain"))), 0.5f);
}

TEST(ShaderPropertySheet, GammaColorsAreStoredAsGivenWhileRenderingInGamma)
{
    // The same flagged colour as in the linear test, but now neither storing nor reading back
    // changes it, so both comparisons can be exact.
    ColorSpaceScope gamma(false);
    ShaderPropertySheet sheet(kMemMaterial);
    sheet.SetVector(Name("_Color"), Vector4f(0.5f, 0.5f, 0.5f, 0.5f), true);
    ExpectVector(VectorOf(sheet, "_Color"), 0.5f, 0.5f, 0.5f, 0.5f);
    ExpectVector(sheet.GetVectorAt(sheet.FindEntry(kShaderPropertyVector, Name("_Color"))), 0.5f, 0.5f, 0.5f, 0.5f);
}

TEST(ShaderPropertySheet, VectorComponentsConvertLikeSetVectorAndAlphaReadsBackUnchanged)
{
    ColorSpaceScope linear(true);
    ShaderPropertySheet sheet(kMemMaterial);
    // Absent: added from the default with the flag, x, y, z converted.
    sheet.SetVectorComponent(Name("_Tint"), 3, Vector4f(0.5f, 0.5f, 0.5f, 0.5f), true, 0.25f);
    const int32_t entry = sheet.FindEntry(kShaderPropertyVector, Name("_Tint"));
    ExpectVector(VectorOf(sheet, "_Tint"), 0.214041f, 0.214041f, 0.214041f, 0.25f, 1e-5f);
    ExpectVector(sheet.GetVectorAt(entry), 0.5f, 0.5f, 0.5f, 0.25f, 1e-5f);

    // The gamma argument is false here, yet y is converted because the entry already has the flag.
    // The default vector is not used once the property exists.
    sheet.SetVectorComponent(Name("_Tint"), 1, Vector4f(), false, 0.5f);
    EXPECT_NEAR(VectorOf(sheet, "_Tint").y, 0.214041f, 1e-5f);

    LogCapture log;
    // Component indices run from 0 to 3. Index 4 is logged, and the buffer stays at the 16 bytes
    // of the one vector.
    sheet.SetVectorComponent(Name("_Tint"), 4, Vector4f(), false, 9.0f);
    EXPECT_EQ(log.Messages().size(), 1u);
    EXPECT_EQ(sheet.GetValueBufferSize(), 16u);
}

TEST(ShaderPropertySheet, NewTextureComesWithThreeCompanionsBeforeItsRecord)
{
    ColorSpaceScope gamma(false);
    ShaderPropertySheet sheet(kMemMaterial);
    const ShaderTextureInfo texture = MakeTexture(7, kTexDim2D);
    sheet.SetTexture(Name("_MainTex"), &texture);

    // One texture property makes four entries: the vectors _ST, _TexelSize and _HDR, and the
    // texture record itself.
    EXPECT_EQ(sheet.GetEntryCount(), 4);
    EXPECT_EQ(sheet.GetRangeEnd(kShaderPropertyVector) - sheet.GetRangeStart(kShaderPropertyVector), 3);
    for (int32_t i = sheet.GetRangeStart(kShaderPropertyVector); i < sheet.GetRangeEnd(kShaderPropertyVector); ++i)
        EXPECT_EQ(sheet.GetFlags()[i], kShaderPropertyTextureCompanion);

    const TexturePropertyRecord& record = sheet.GetTextureRecord(sheet.FindPropertyOffset(Name("_MainTex")));
    // The companions' values are written first, 3 times 16 bytes, so the record starts at byte 48.
    EXPECT_EQ(sheet.FindPropertyOffset(Name("_MainTex")), 48);
    EXPECT_EQ(record.textureID, 7);
    EXPECT_EQ(record.dimension, kTexDim2D);
    EXPECT_EQ(record.requiredDimension, kTexDimAny);
    EXPECT_EQ(record.defaultName, -1);
    // The record stores the byte offsets of its companions, so later updates can reach them
    // without searching by name. This works because values never move within the buffer when
    // others are added.
    EXPECT_EQ(record.scaleOffsetOffset, sheet.FindVectorIndex(Name("_MainTex_ST")));
    EXPECT_EQ(record.texelSizeOffset, sheet.FindVectorIndex(Name("_MainTex_TexelSize")));
    EXPECT_EQ(record.hdrOffset, sheet.FindVectorIndex(Name("_MainTex_HDR")));
    ExpectVector(VectorOf(sheet, "_MainTex_ST"), 1, 1, 0, 0);
    // The texel size comes from the data size, 200 by 100, while z and w hold the GL size, 256 by
    // 128.
    ExpectVector(VectorOf(sheet, "_MainTex_TexelSize"), 1.0f / 200.0f, 1.0f / 100.0f, 256, 128);
    ExpectVector(VectorOf(sheet, "_MainTex_HDR"), 1, 0.01f, 0, 0);

    // The unscaled variant: the unscaled ID and the data size.
    sheet.SetUnscaledTextureWithScaleAndOffset(Name("_MainTex"), &texture, Vector2f(2, 3), Vector2f(0.5f, 0));
    EXPECT_EQ(sheet.GetTextureRecord(48).textureID, 107);
    ExpectVector(VectorOf(sheet, "_MainTex_TexelSize"), 1.0f / 200.0f, 1.0f / 100.0f, 200, 100);
    ExpectVector(VectorOf(sheet, "_MainTex_ST"), 2, 3, 0.5f, 0);

    // None: texel size and decode values back to their defaults.
    sheet.SetTexture(Name("_MainTex"), static_cast<const ShaderTextureInfo*>(nullptr));
    EXPECT_EQ(sheet.GetTextureRecord(48).textureID, 0);
    EXPECT_EQ(sheet.GetTextureRecord(48).dimension, 0);
    ExpectVector(VectorOf(sheet, "_MainTex_TexelSize"), 1, 1, 1, 1);
    EXPECT_EQ(sheet.GetEntryCount(), 4);
}

TEST(ShaderPropertySheet, DecodeValuesFollowTheTextureEncodingAndColorSpace)
{
    ColorSpaceScope linear(true);
    ShaderPropertySheet sheet(kMemMaterial);
    ShaderTextureInfo texture = MakeTexture(3, kTexDim2D);
    texture.usageMode = 2;
    texture.colorSpace = 1;
    sheet.SetTexture(Name("_Lightmap"), &texture);
    // 34.493244 is 5 raised to the power 2.2. With colorSpace 0 the same texture gives 5 and 1
    // below, so the pair depends on the texture's own colour space and not just on the active one.
    ExpectVector(VectorOf(sheet, "_Lightmap_HDR"), 34.493244f, 2.2f, 0, 0);
    texture.colorSpace = 0;
    // Setting the same name again has to rewrite the decode values too, or the companion would
    // still describe the earlier encoding.
    sheet.SetTexture(Name("_Lightmap"), &texture);
    ExpectVector(VectorOf(sheet, "_Lightmap_HDR"), 5, 1, 0, 0);
}

TEST(ShaderPropertySheet, TextureByIDHasNoCompanionsUntilATextureIsSet)
{
    ShaderPropertySheet sheet(kMemMaterial);
    sheet.SetTextureByID(Name("_Ramp"), 12, kTexDim2D);
    EXPECT_EQ(sheet.GetEntryCount(), 1);
    const int32_t offset = sheet.FindPropertyOffset(Name("_Ramp"));
    const TexturePropertyRecord expected{12, kTexDim2D, kTexDimAny, -1, -1, -1, -1};
    // Comparing the bytes covers each field at once, including the required dimension, the default
    // name and the three companion offsets, which are -1 while no companion exists.
    EXPECT_EQ(std::memcmp(&sheet.GetTextureRecord(offset), &expected, sizeof(expected)), 0);

    const ShaderTextureInfo texture = MakeTexture(13, kTexDim2D);
    sheet.SetTexture(Name("_Ramp"), &texture);
    // The record is updated in place, so the offset found before SetTexture still leads to it
    // after two vectors have been added.
    const TexturePropertyRecord& record = sheet.GetTextureRecord(offset);
    EXPECT_EQ(record.textureID, 13);
    // For a record that already exists only the texel size and decode vectors are added. No _ST
    // vector appears, and its offset stays -1.
    EXPECT_EQ(record.scaleOffsetOffset, -1);
    EXPECT_EQ(record.texelSizeOffset, sheet.FindVectorIndex(Name("_Ramp_TexelSize")));
    EXPECT_EQ(record.hdrOffset, sheet.FindVectorIndex(Name("_Ramp_HDR")));
    EXPECT_EQ(sheet.FindVectorIndex(Name("_Ramp_ST")), -1);
    ExpectVector(VectorOf(sheet, "_Ramp_TexelSize"), 1.0f / 200.0f, 1.0f / 100.0f, 256, 128);

    // A sized texture: (texel width, texel height, width, height); ID 0 all 1.
    sheet.SetTextureWithSize(Name("_Ramp"), 14, 64, 32, 0.5f, 0.25f);
    EXPECT_EQ(sheet.GetTextureRecord(offset).dimension, kTexDim2D);
    ExpectVector(VectorOf(sheet, "_Ramp_TexelSize"), 0.5f, 0.25f, 64, 32);
    // ID 0 means no texture, so the sizes passed with it are ignored.
    sheet.SetTextureWithSize(Name("_Ramp"), 0, 64, 32, 0.5f, 0.25f);
    ExpectVector(VectorOf(sheet, "_Ramp_TexelSize"), 1, 1, 1, 1);
}

TEST(ShaderPropertySheet, WrongDimensionIsLoggedAndStoredAllTheSame)
{
    ShaderPropertySheet sheet(kMemMaterial);
    // Adding the property first fixes 2D as its required dimension. A property created by
    // SetTexture itself would take kTexDimAny and accept the cube texture silently.
    const int32_t offset = sheet.AddTextureProperty(Name("_Cube"), -1, kTexDim2D);
    const ShaderTextureInfo texture = MakeTexture(5, kTexDimCube);
    LogCapture log;
    sheet.SetTexture(Name("_Cube"), &texture);
    ASSERT_EQ(log.Messages().size(), 1u);
    EXPECT_EQ(log.Messages()[0], "Error assigning cubemap texture to 2D texture property '_Cube': Dimensions must match");
    EXPECT_EQ(sheet.GetTextureRecord(offset).textureID, 5);
    EXPECT_EQ(sheet.GetTextureRecord(offset).dimension, kTexDimCube);
    // Clearing the texture is not a mismatch, so the message count stays at 1.
    sheet.SetTexture(Name("_Cube"), static_cast<const ShaderTextureInfo*>(nullptr));
    EXPECT_EQ(log.Messages().size(), 1u);
}

TEST(ShaderPropertySheet, ScaleAndOffsetSnapOnlyAsPairs)
{
    struct Case
    {
        Vector2f scale, offset;
        Vector4f stored;
    };
    // Scale snaps to 1 and offset to 0, each only if both of its components are close. In the
    // second case y is 1.5, so x keeps its 1.0000005; in the fourth 0.5 keeps 1e-7 from becoming
    // 0. Scale and offset are judged apart from each other.
    const Case cases[] = {
        {{1.0000005f, 1.0f}, {0.0f, 0.0f}, {1.0f, 1.0f, 0.0f, 0.0f}},
        {{1.0000005f, 1.5f}, {0.0f, 0.0f}, {1.0000005f, 1.5f, 0.0f, 0.0f}},
        {{2.0f, 2.0f}, {1e-7f, -1e-7f}, {2.0f, 2.0f, 0.0f, 0.0f}},
        {{2.0f, 2.0f}, {1e-7f, 0.5f}, {2.0f, 2.0f, 1e-7f, 0.5f}},
    };
    for (const Case& c : cases)
    {
        ShaderPropertySheet sheet(kMemMaterial);
        sheet.SetTextureScaleAndOffset(Name("_Detail"), c.scale, c.offset);
        EXPECT_EQ(VectorOf(sheet, "_Detail_ST"), c.stored) << c.scale.x << " " << c.offset.x;
    }
}

TEST(ShaderPropertySheet, CompanionOfAnExistingVectorMarksIt)
{
    ShaderPropertySheet sheet(kMemMaterial);
    sheet.SetVector(Name("_Bump_ST"), Vector4f(4, 4, 0, 0), false);
    // The vector was set before any texture named "_Bump" existed. It is adopted: its entry gets
    // the companion flag, its offset 0 is returned, and the value 4, 4, 0, 0 is not reset to a
    // default.
    const int32_t offset = sheet.AddTextureCompanion(Name("_Bump"), "_ST");
    EXPECT_EQ(offset, 0);
    EXPECT_EQ(sheet.GetEntryCount(), 1);
    EXPECT_EQ(sheet.GetFlags()[0], kShaderPropertyTextureCompanion);
    ExpectVector(VectorOf(sheet, "_Bump_ST"), 4, 4, 0, 0);
}

TEST(ShaderPropertySheet, ForeignCompanionOffsetsAreNotKept)
{
    ShaderPropertySheet sheet(kMemMaterial);
    sheet.SetVector(Name("_V"), Vector4f(), false);
    // The last three numbers are companion offsets for scale, texel size and decode values. Offset
    // 0 is where "_V" starts; 4 lies inside "_V" but starts no vector, and 4000 is past the
    // buffer.
    const TexturePropertyRecord foreign{9, kTexDim2D, kTexDimAny, -1, 0, 4, 4000};
    sheet.SetTextureRecord(Name("_T"), foreign);
    const TexturePropertyRecord& record = sheet.GetTextureRecord(sheet.FindPropertyOffset(Name("_T")));
    EXPECT_EQ(record.textureID, 9);
    EXPECT_EQ(record.scaleOffsetOffset, 0);  // "_V": a vector of this sheet
    EXPECT_EQ(record.texelSizeOffset, -1);
    EXPECT_EQ(record.hdrOffset, -1);
    // The texel size offset was dropped, so a proper companion is made here. Had the 4 been kept,
    // this write would have landed inside "_V" and run on into the record behind it.
    sheet.SetTextureWithSize(Name("_T"), 9, 8, 8, 0.125f, 0.125f);
    ExpectVector(VectorOf(sheet, "_T_TexelSize"), 0.125f, 0.125f, 8, 8);
}

TEST(ShaderPropertySheet, FlatFormReadsBackAsAViewOfTheBlock)
{
    ShaderPropertySheet sheet(kMemMaterial);
    // No colour space scope is active in this test, and the flagged 0.5 is expected back unchanged
    // at the end.
    sheet.SetFloat(Name("_F"), true, 0.5f);
    sheet.SetVector(Name("_V"), Vector4f(1, 2, 3, 4), false);
    sheet.SetMatrix(Name("_M"), Matrix4x4f::identity());
    const ShaderTextureInfo texture = MakeTexture(4, kTexDim2D);
    sheet.SetTexture(Name("_T"), &texture);
    sheet.SetBuffer(Name("_B"), 77);
    const int32_t hash = sheet.ComputeHash();
    EXPECT_NE(hash, 0);
    const std::vector<uint8_t> block = Flatten(sheet);
    // Eight entries: a float, a vector with three texture companions, a matrix, a texture and a
    // buffer. Each takes 4 bytes for its name, 4 for its offset and 1 for its flags, besides the
    // 28 fixed bytes and the values.
    EXPECT_EQ(block.size(), 28u + 8u * 8u + 8u + sheet.GetValueBufferSize());

    ShaderPropertySheet read(kMemMaterial);
    ASSERT_TRUE(read.ReadFlattened(block.data(), block.size()));
    EXPECT_FALSE(read.OwnsStorage());
    // Equal addresses show that nothing was copied: the names are read in place, right behind the
    // 24-byte header.
    EXPECT_EQ(read.GetNames(), reinterpret_cast<const int32_t*>(block.data() + 24));
    for (int32_t k = 0; k < kShaderPropertyKindCount; ++k)
        EXPECT_EQ(read.GetRangeEnd(ShaderPropertyKind(k)), sheet.GetRangeEnd(ShaderPropertyKind(k)));
    const int32_t count = sheet.GetEntryCount();
    EXPECT_EQ(std::memcmp(read.GetNames(), sheet.GetNames(), 4 * count), 0);
    EXPECT_EQ(std::memcmp(read.GetOffsets(), sheet.GetOffsets(), 4 * count), 0);
    EXPECT_EQ(std::memcmp(read.GetFlags(), sheet.GetFlags(), count), 0);
    ASSERT_EQ(read.GetValueBufferSize(), sheet.GetValueBufferSize());
    EXPECT_EQ(std::memcmp(read.GetValueBuffer(), sheet.GetValueBuffer(), sheet.GetValueBufferSize()), 0);
    // GetHash is checked before ComputeHash so that the value carried in the block is seen, and
    // then that recomputing it over the view agrees.
    EXPECT_EQ(read.GetHash(), hash);
    EXPECT_EQ(read.ComputeHash(), hash);
    EXPECT_EQ(read.GetBufferValue(read.FindBufferIndex(Name("_B"))), 77u);

    // Writing to a view copies first: the block stays as written.
    const std::vector<uint8_t> before = block;
    read.SetVector(Name("_V"), Vector4f(9, 9, 9, 9), false);
    read.SetFloat(Name("_G"), false, 1.0f);
    EXPECT_TRUE(read.OwnsStorage());
    EXPECT_EQ(block, before);
    ExpectVector(VectorOf(read, "_V"), 9, 9, 9, 9);
    // Values that were not written since must survive the move from the block into the sheet's own
    // storage.
    EXPECT_EQ(read.GetFloatValue(read.FindFloatIndex(Name("_F"))), 0.5f);
}

TEST(ShaderPropertySheet, MalformedFlatBlocksLeaveTheSheetEmpty)
{
    ShaderPropertySheet sheet(kMemMaterial);
    sheet.SetVector(Name("_V"), Vector4f(1, 2, 3, 4), false);
    sheet.SetFloat(Name("_F"), false, 1.0f);
    const std::vector<uint8_t> good = Flatten(sheet);

    std::vector<std::vector<uint8_t>> bad;
    // Each block breaks one rule of the flat form, so that none is refused for another block's
    // reason. The good one has two entries, "_F" then "_V", and 20 bytes of values.
    bad.emplace_back(good.begin(), good.end() - 1);  // short by one value byte
    // 20 bytes end within the 24-byte header, so not even the range bounds and sizes can be read
    // in full.
    bad.emplace_back(good.begin(), good.begin() + 20);
    std::vector<uint8_t> decreasing = good;
    // With just two entries a bound of 3 is above the one after it, and ranges must not run
    // backwards.
    decreasing[4] = 3;  // B1 above B2
    bad.push_back(decreasing);
    std::vector<uint8_t> farOffset = good;
    // 24 skips the header, 8 the two names and 4 the offset of "_F", which leads to the offset of
    // "_V". 200 is far beyond the 20 value bytes.
    farOffset[24 + 8 + 4] = 200;  // the vector's value past the buffer
    bad.push_back(farOffset);

    for (const std::vector<uint8_t>& block : bad)
    {
        ShaderPropertySheet read(kMemMaterial);
        // Old content is put in first, to show that a refused block empties the sheet and does not
        // leave the former values in place.
        read.SetFloat(Name("_Old"), false, 1.0f);
        LogCapture log;
        EXPECT_FALSE(read.ReadFlattened(block.data(), block.size()));
        EXPECT_EQ(read.GetEntryCount(), 0);
        EXPECT_EQ(read.GetValueBufferSize(), 0u);
        EXPECT_EQ(log.Messages().size(), 1u);
    }
}

TEST(ShaderPropertySheet, CopiesAreIndependentAndClearEmpties)
{
    ShaderPropertySheet sheet(kMemMaterial);
    sheet.SetVector(Name("_V"), Vector4f(1, 2, 3, 4), false);
    sheet.ComputeHash();
    ShaderPropertySheet copy(kMemShader, sheet);
    // The stored hash travels with the copy, without ComputeHash being called on it.
    EXPECT_EQ(copy.GetHash(), sheet.GetHash());
    copy.SetVector(Name("_V"), Vector4f(5, 5, 5, 5), false);
    ExpectVector(VectorOf(sheet, "_V"), 1, 2, 3, 4);
    EXPECT_NE(copy.ComputeHash(), sheet.GetHash());

    ShaderPropertySheet other(kMemMaterial);
    other.SetFloat(Name("_F"), false, 1.0f);
    other.CopyFrom(sheet);
    // CopyFrom replaces and does not merge: "_F" is gone and only "_V" is left.
    EXPECT_EQ(other.GetEntryCount(), 1);
    EXPECT_EQ(other.ComputeHash(), sheet.GetHash());

    other.Clear(true);
    EXPECT_EQ(other.GetEntryCount(), 0);
    EXPECT_EQ(other.GetHash(), 0);
    EXPECT_EQ(other.GetValueBufferSize(), 0u);
    other.SetFloat(Name("_F"), false, 2.0f);
    // The value buffer starts over after Clear, so the first new value lies at offset 0 again.
    EXPECT_EQ(other.FindFloatIndex(Name("_F")), 0);
}

TEST(ShaderPropertySheet, SharedSheetIsFreedByItsLastRelease)
{
    // Create hands out the sheet with one reference already counted. AddRef makes it 2 and the
    // first Release brings it back to 1, so the sheet is still alive for the check. After the
    // second Release the pointer must not be used.
    ShaderPropertySheet* sheet = ShaderPropertySheet::Create(kMemMaterial);
    sheet->SetFloat(Name("_F"), false, 1.0f);
    sheet->AddRef();
    sheet->Release();
    EXPECT_EQ(sheet->GetRefCount(), 1);
    sheet->Release();  // the last one frees it under the label it was made with
}

// Texture objects are read through the texture code's seam.
struct FakeTexture
{
    ShaderTextureInfo info;
};

void ReadFake(const Texture& texture, ShaderTextureInfo& info)
{
    info = reinterpret_cast<const FakeTexture&>(texture).info;
}

TEST(ShaderPropertySheet, TextureObjectsAreReadThroughTheTextureCode)
{
    FakeTexture fake{MakeTexture(21, kTexDim2D)};
    const Texture* texture = reinterpret_cast<const Texture*>(&fake);
    ShaderPropertySheet sheet(kMemMaterial);
    {
        // Without texture services the object cannot be read: the sheet logs once and stores ID 0.
        // The inner scope ends the capture before the second half of the test.
        LogCapture log;
        sheet.SetTexture(Name("_Tex"), texture);
        EXPECT_EQ(log.Messages().size(), 1u);
        EXPECT_EQ(sheet.GetTextureRecord(sheet.FindPropertyOffset(Name("_Tex"))).textureID, 0);
    }
    const ShaderTextureServices services{&ReadFake, nullptr, nullptr};
    SetShaderTextureServices(&services);
    sheet.SetTextureWithScaleAndOffset(Name("_Tex"), texture, Vector2f(2, 2), Vector2f(0, 0));
    // The services struct is local to this test, so the global pointer to it has to be cleared
    // before it goes out of scope.
    SetShaderTextureServices(nullptr);
    EXPECT_EQ(sheet.GetTextureRecord(sheet.FindPropertyOffset(Name("_Tex"))).textureID, 21);
    ExpectVector(VectorOf(sheet, "_Tex_ST"), 2, 2, 0, 0);
}
}
