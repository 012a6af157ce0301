// Procedural textures: the stored form, the placeholder, baked data (checked
// against what it claims to hold), generated uploads with their CPU copy and
// read-back, and the re-pointing of the material at a texture of its own.
#include <gtest/gtest.h>

#include "Runtime/Image/ImageReference.h"
#include "Runtime/Materials/SharedMaterialData.h"
#include "tests/Materials/ProceduralTestSupport.h"
#include "tests/Serialize/SerializeTestUtilities.h"
#include "tests/Support/LogCapture.h"

namespace
{
// The record only borrows the pixels, so the vector must outlive the upload. A mip count of 0
// stands for the full chain: a side of 256 then gives 9 levels.
SubstanceGeneratedTexture ProceduralRecord(const std::vector<uint8_t>& pixels, uint16_t side, uint8_t mips)
{
    SubstanceGeneratedTexture record;
    record.pixels = pixels.data();
    record.width = side;
    record.height = side;
    record.mipCount = mips;
    return record;
}
}

TEST_F(ProceduralTest, StoredTexturesReadBackAndAnUnknownFormatBecomesZero)
{
    ProceduralPtr<ProceduralTexture> texture = Produce<ProceduralTexture>();
    // Outside the known formats 0 to 3, so reading must turn it into 0.
    texture->GetOutput().format = 7;
    texture->GetOutput().substanceTextureUID = 0x1122334455667788ull;
    texture->GetOutput().alphaSource = 3;
    texture->GetOutput().alphaSourceIsGrayscale = false;
    texture->GetBakedParameters() = TextureParameters{4, 4, 1, kTexFormatRGBA32};
    texture->GetBakedData().assign(64, 0x5a);
    texture->SetSubstanceMaterialID(1234);
    const std::vector<uint8_t> bytes = WriteBytes(*texture, "ProceduralTexture");
    for (MaterialRead kind : {MaterialRead::kBinary, MaterialRead::kSwapped, MaterialRead::kVersioned})
    {
        SCOPED_TRACE(int(kind));
        ProceduralPtr<ProceduralTexture> read = Produce<ProceduralTexture>();
        // Starts at a valid format other than 0, so the 0 expected below can only come from the
        // read, not from a value left in the object.
        read->GetOutput().format = 2;
        ReadProceduralObject(bytes, *read, kind);
        EXPECT_EQ(0, read->GetOutput().format);
        EXPECT_EQ(0x1122334455667788ull, read->GetOutput().substanceTextureUID);
        EXPECT_EQ(3, read->GetOutput().alphaSource);
        EXPECT_FALSE(read->GetOutput().alphaSourceIsGrayscale);
        EXPECT_EQ(64u, read->GetBakedData().size());
        EXPECT_EQ(4, read->GetBakedParameters().height);
        EXPECT_EQ(1234, read->GetSubstanceMaterialID());
        // 1234 was only a value to carry through the stored form; it is cleared so that waking the
        // texture does not depend on a material with that ID.
        read->SetSubstanceMaterialID(0);
        read->AwakeFromLoad(kDidLoadFromDisk | 0x2);
        // Waking derives the texture format from the output format, here the 0 that replaced 7.
        EXPECT_EQ(33, read->GetOutput().textureFormat);
    }
}

TEST_F(ProceduralTest, TextureFormatsFollowTheOutputFormat)
{
    // Indexed by output format: 1 and 3 share RGBA32, while 0 and 2 each have a format of their
    // own.
    const int32_t expected[] = {33, kTexFormatRGBA32, 32, kTexFormatRGBA32};
    for (int32_t format = 0; format < 4; ++format)
        EXPECT_EQ(expected[format], GetProceduralTextureFormat(format)) << format;
}

TEST_F(ProceduralTest, BakedDataShowsAfterLoadAndIsReleasedOrAPlaceholderShows)
{
    ProceduralPtr<ProceduralTexture> baked = Produce<ProceduralTexture>();
    baked->GetBakedParameters() = TextureParameters{4, 4, 3, kTexFormatRGBA32};
    // Three RGBA32 levels of a 4x4 image take 64 + 16 + 4 = 84 bytes, the size expected in the
    // upload line below.
    baked->GetBakedData().assign(CalculateImageMipMapSize(4, 4, kTexFormatRGBA32, 3), 0x11);
    baked->AwakeFromLoad(kDidLoadFromDisk);
    EXPECT_EQ(kProceduralUploadBaked, baked->GetOutput().uploadState);
    // The CPU bytes are dropped once the device has them, yet the size and mip count still
    // describe the baked image.
    EXPECT_TRUE(baked->GetBakedData().empty());
    EXPECT_EQ(4, baked->GetDataWidth());
    EXPECT_EQ(3, baked->GetMipmapCount());
    EXPECT_TRUE(baked->HasMipMap());
    EXPECT_EQ((std::vector<std::string>{FormatString("UploadTexture2D(%d, 2, 84, 4, 4, 4, 3, 2, 0, 0)",
                                                     baked->GetTextureID())}),
              Logged(FormatString("UploadTexture2D(%d,", baked->GetTextureID())));
    // The bytes went: a texture without a file has nothing to read them from.
    device.ClearLog();
    baked->UploadToGfxDevice();
    EXPECT_TRUE(Logged("UploadTexture2D").empty());

    ProceduralPtr<ProceduralTexture> empty = Produce<ProceduralTexture>();
    empty->AwakeFromLoad(kDidLoadFromDisk);
    EXPECT_EQ(kProceduralUploadPlaceholder, empty->GetOutput().uploadState);
    // The device holds a 1x1 placeholder of 4 bytes, but the texture itself goes on reporting no
    // size.
    EXPECT_EQ(0, empty->GetDataWidth());
    EXPECT_EQ((std::vector<std::string>{FormatString("UploadTexture2D(%d, 2, 4, 1, 1, 5, 1, 1, 0, 0)",
                                                     empty->GetTextureID())}),
              Logged(FormatString("UploadTexture2D(%d,", empty->GetTextureID())));
    // The log was cleared after the baked texture's upload and that texture is still alive, so the
    // single delete belongs to this one.
    empty.reset();
    EXPECT_EQ(1u, Logged("DeleteTexture").size());
}

TEST_F(ProceduralTest, BakedDataThatCannotHoldItsParametersShowsThePlaceholder)
{
    // Each case is set against the same 80 bytes. The first needs 84; the second, at 0x7fffffff *
    // 4 * 4 bytes, does not fit in 32 bits; the fourth asks for 9 levels where a 4x4 chain ends
    // after 3 (4, 2, 1).
    const TextureParameters cases[] = {
        {4, 4, 3, kTexFormatRGBA32},   // one level short
        {0x7fffffff, 4, 1, kTexFormatRGBA32},
        {4, 4, 1, 999},
        {4, 4, 9, kTexFormatRGBA32},   // more levels than the chain
        {4, -4, 1, kTexFormatRGBA32},
    };
    for (const TextureParameters& parameters : cases)
    {
        SCOPED_TRACE(FormatString("%d %d %d %d", parameters.width, parameters.height, parameters.mipLevels,
                                  parameters.textureFormat));
        LogCapture log;
        ProceduralPtr<ProceduralTexture> texture = Produce<ProceduralTexture>();
        texture->GetBakedParameters() = parameters;
        // Two levels, 64 + 16 = 80 bytes, whatever the parameters claim.
        texture->GetBakedData().assign(CalculateImageMipMapSize(4, 4, kTexFormatRGBA32, 2), 0x11);
        texture->AwakeFromLoad(kDidLoadFromDisk);
        EXPECT_EQ(kProceduralUploadPlaceholder, texture->GetOutput().uploadState);
        // Falling back to the placeholder is reported exactly once per texture.
        EXPECT_EQ(1, log.Count("has baked data that does not match its baked parameters"));
    }
}

TEST_F(ProceduralTest, GeneratedOutputsOfAReadableMaterialKeepACopyForReadBack)
{
    for (bool readable : {true, false})
    {
        SCOPED_TRACE(readable);
        ProceduralPtr<ProceduralMaterial> material = MaterialWithOutput("Readable");
        material->SetFlags(readable ? uint32_t(kSubstanceReadable) : 0u);
        ProceduralTexture* texture = material->GetTextures()[0];
        texture->UpdateTextureFormat();
        std::vector<uint8_t> pixels(CalculateMipMapChainSize(256, 256, kTexFormatRGBA32), 0x80);
        // Marks the first byte against the 0x80 fill, so a successful read-back can be told from a
        // buffer that was never written.
        pixels[0] = 7;
        device.ClearLog();
        texture->UploadGeneratedData(ProceduralRecord(pixels, 256, 0));
        EXPECT_EQ(kProceduralUploadGenerated, texture->GetOutput().uploadState);
        EXPECT_EQ(9, texture->GetMipmapCount());
        // The copy holds the top level only, 256 * 256 * 4 = 262144 bytes, though the whole chain
        // was uploaded. Without the readable flag nothing is kept.
        EXPECT_EQ(readable ? 262144u : 0u, texture->GetBakedData().size());
        // The device gets its upload in both cases; the flag decides only about the CPU copy.
        ASSERT_EQ(1u, Logged(FormatString("UploadTexture2D(%d,", texture->GetTextureID())).size());

        LogCapture log;
        std::vector<uint8_t> read(256 * 256 * 4);
        ImageReference destination(256, 256, 256 * 4, kTexFormatRGBA32, read.data());
        EXPECT_EQ(readable, texture->ExtractImage(destination, 0, 0));
        // A refused read leaves the destination as it was, here the zeros the vector began with.
        EXPECT_EQ(readable ? 7 : 0, read[0]);
        // A refusal logs two messages: one naming the material, which is called Readable here, and
        // a general one about the texture data.
        EXPECT_EQ(readable ? 0 : 1,
                  log.Count("The isReadable property of Substance Readable should be set to true in order to use "
                            "GetPixels32 on its texture outputs."));
        EXPECT_EQ(readable ? 0 : 1, log.Count("Texture data not accessible."));
    }
}

TEST_F(ProceduralTest, ReadBackOfAnOutputThatIsNotRawWarns)
{
    ProceduralPtr<ProceduralMaterial> material = MaterialWithOutput("Compressed");
    material->SetFlags(kSubstanceReadable);
    ProceduralTexture* texture = material->GetTextures()[0];
    // The helper made this output RAW (1). With the readable flag set, the format is the one thing
    // left that can refuse the read.
    texture->GetOutput().format = 0;
    LogCapture log;
    std::vector<uint8_t> read(4);
    ImageReference destination(1, 1, 4, kTexFormatRGBA32, read.data());
    EXPECT_FALSE(texture->CopyReadablePixels(destination));
    EXPECT_EQ(1, log.Count("Substance Compressed should be set to RAW in order to use GetPixels32 on its texture "
                           "outputs."));
}

TEST_F(ProceduralTest, AnOutputOfTheSameShapeUpdatesTheDeviceCopyInPlace)
{
    ProceduralPtr<ProceduralMaterial> material = MaterialWithOutput("Same");
    ProceduralTexture* texture = material->GetTextures()[0];
    // Output format 1 gives RGBA32, which the pixel size below relies on: 1024 + 256 = 1280 bytes
    // for two levels of 16x16.
    texture->UpdateTextureFormat();
    std::vector<uint8_t> pixels(CalculateImageMipMapSize(16, 16, kTexFormatRGBA32, 2), 0x10);
    const std::string upload = FormatString("UploadTexture2D(%d, 2, %zu, 16, 16, 4, 2, ", texture->GetTextureID(),
                                            pixels.size());
    // Drops the placeholder upload made when the helper woke the texture, so only the generated
    // uploads are compared.
    device.ClearLog();
    texture->UploadGeneratedData(ProceduralRecord(pixels, 16, 2));
    texture->UploadGeneratedData(ProceduralRecord(pixels, 16, 2));
    // The two lines differ only in the field after the mip count: 2 for the first upload, 0 for
    // the repeat that reuses the existing device texture.
    EXPECT_EQ((std::vector<std::string>{upload + "2, 0, 0)", upload + "0, 0, 0)"}), Logged("UploadTexture2D"));
    // Only the placeholder went from the device.
    EXPECT_EQ(1u, Logged("DeleteTexture").size());
}

TEST_F(ProceduralTest, TheFirstUploadOfACreatedTexturePointsTheMaterialAtIt)
{
    ProceduralPtr<ProceduralMaterial> material = MaterialWithOutput("Rebind");
    material->SetShader(shader.get());
    ProceduralTexture* prototype = material->GetTextures()[0];
    // The material starts out bound to the prototype, so the change seen at the end must come from
    // the upload.
    material->SetTexture(Name("_MainTex"), prototype, prototype->GetInstanceID());
    material->AwakeFromLoad(kDidLoadFromDisk);
    material->SetFlags(material->GetFlags() | kSubstanceCreateTextures);
    // With the create flag set, regeneration replaces the entry in the material's texture list by
    // a new texture instead of filling the prototype.
    material->RequestRegeneration();
    ProceduralTexture* own = material->GetTextures()[0];
    ASSERT_NE(prototype, own);
    // The fixture must destroy the new texture. The assertion above has to come first: the
    // prototype is already owned, and adding it again would destroy it twice.
    owned.emplace_back(own);

    std::vector<uint8_t> pixels(CalculateMipMapChainSize(8, 8, kTexFormatRGBA32), 0x20);
    own->UploadGeneratedData(ProceduralRecord(pixels, 8, 0));
    // The rebind flag is spent by the first upload, which moves both the stored instance ID and
    // the texture ID in the property sheet to the new texture.
    EXPECT_EQ(0u, own->GetOutput().flags & kSubstanceOutputRebind);
    EXPECT_EQ(own->GetInstanceID(), material->GetTextureInstanceID(Name("_MainTex")));
    const ShaderPropertySheet& sheet = material->GetSharedMaterialData().properties;
    EXPECT_EQ(own->GetTextureID(), sheet.GetTextureRecord(sheet.FindPropertyOffset(Name("_MainTex"))).textureID);
}
