// Texture2D, Cubemap and Texture3D on the recording device: initialisation
// checks, uploads at device sizes, pixel access and readability, read-back
// clipping, and the stored forms (untrusted bytes included).
#include "TextureTestSupport.h"

#include <cstdio>
#include <cstring>
#include <string>

#include <unistd.h>

#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/Files/AsyncReadManager.h"
#include "Runtime/GfxDevice/AsyncUploadManager.h"
#include "Runtime/Jobs/Jobs.h"
#include "Runtime/Textures/TextureIDMap.h"
#include "Runtime/Image/TextureFormat.h"
#include "Runtime/PersistentManager/PersistentManager.h"
#include "Runtime/Utilities/StringUtilities.h"
#include "Runtime/VirtualFileSystem/FileSystem.h"
#include "Runtime/VirtualFileSystem/FileUtilities.h"
#include "tests/Settings/SettingsTestSupport.h"
#include "tools/DataBuilder/PlayerDataBuilder.h"
#include "tools/DataBuilder/PlayerDataContent.h"

namespace
{
using Texture2DTest = TextureDeviceTest;

// Passes -1 as the level count: with the mip flag that yields the full chain, without it one
// level, so a 4x4 texture gets 3 levels or 1. The check is EXPECT_TRUE because GoogleTest's ASSERT
// macros return void and cannot be used in a function that returns a value.
ObjectPtr<Texture2D> MakeTestTexture2D(int32_t width, int32_t height, int32_t format, bool mips)
{
    ObjectPtr<Texture2D> texture = MakeObject<Texture2D>();
    EXPECT_TRUE(texture->InitTexture(width, height, format, mips ? kTextureCreateMipMap : 0, 1, -1, 0));
    return texture;
}

// Each refused call must log its own message once and leave the earlier state whole. The texture
// therefore starts as a valid 8x8 one, and its width and 256-byte image size are checked again
// after both failures.
TEST_F(Texture2DTest, InitialisationRefusesOutOfRangeSidesAndInvalidFormatsLeavingTheTextureAlone)
{
    ObjectPtr<Texture2D> texture = MakeTestTexture2D(8, 8, kTexFormatRGBA32, false);
    LogCapture log;
    // 16385 is one past the largest side, 16384, while the other side is valid, so the range check
    // alone can cause this refusal.
    EXPECT_FALSE(texture->InitTexture(16385, 4, kTexFormatRGBA32, 0, 1, 1, 0));
    EXPECT_EQ(1, log.Count("Texture has out of range width / height"));
    EXPECT_FALSE(texture->InitTexture(4, 4, 99, 0, 1, 1, 0));
    EXPECT_EQ(1, log.Count("TextureFormat is invalid!"));
    EXPECT_EQ(8, texture->GetDataWidth());
    ASSERT_NE(nullptr, texture->GetTextureData());
    EXPECT_EQ(8 * 8 * 4, texture->GetTextureData()->GetImageSize());
}

TEST_F(Texture2DTest, CubemapFacesMustBeSquarePowersOfTwoAndUploadAsSixImages)
{
    ObjectPtr<Cubemap> cube = MakeObject<Cubemap>();
    LogCapture log;
    EXPECT_FALSE(cube->InitTexture(128, 64, kTexFormatRGBA32, 0, 6, 1, 0));
    EXPECT_EQ(1, log.Count("Cubemap faces must be square"));
    // 96x96 passes the square check and so reaches the power-of-two check, which the 128x64 call
    // above does not get to.
    EXPECT_FALSE(cube->InitTexture(96, 96, kTexFormatRGBA32, 0, 6, 1, 0));
    EXPECT_EQ(1, log.Count("Texture has non-power of two size"));

    // One image is asked for, yet the cube ends up with six, as GetImageCount confirms below. The
    // faces are a property of the type, not of this argument.
    ASSERT_TRUE(cube->InitTexture(64, 64, kTexFormatRGBA32, kTextureCreateMipMap, 1, -1, 0));
    // One face with its whole chain: 64x64 down to 1x1 is 4096 + 1024 + 256 + 64 + 16 + 4 + 1 =
    // 5461 pixels, times 4 bytes is 21844. The upload carries six of these, 131064 bytes, and 7
    // levels.
    EXPECT_EQ(21844, cube->GetTextureData()->GetImageSize());
    EXPECT_EQ(6, cube->GetImageCount());
    cube->UploadTexture(false);
    EXPECT_EQ(FormatString("UploadTextureCube(%d, %d, 21844, 64, 4, 7, 3, 0)", cube->GetTextureID(), 6 * 21844),
              Logged("UploadTextureCube").at(0));
    EXPECT_EQ(1, cube->GetSettings().m_WrapMode);
    EXPECT_EQ(4, cube->GetDimension());
}

TEST_F(Texture2DTest, VolumesCountTheirLevelsAndSkipUploadWithoutVolumeSupport)
{
    ObjectPtr<Texture3D> volume = MakeObject<Texture3D>();
    LogCapture log;
    EXPECT_FALSE(volume->InitTexture(4096, 1, 1, kTexFormatRGBA32, false));
    EXPECT_EQ(1, log.Count("Texture3D has out of range width / height / depth"));
    // Each side is a power of two and within the side limit, but 2048 * 2048 * 128 pixels at 16
    // bytes each come to 2^33 bytes, more than a 32-bit size can hold. This reaches the total-size
    // check rather than the range check.
    EXPECT_FALSE(volume->InitTexture(2048, 2048, 128, kTexFormatARGBFloat, false));
    EXPECT_EQ(1, log.Count("Texture3D is too large"));
    EXPECT_FALSE(volume->InitTexture(12, 4, 4, kTexFormatRGBA32, false));
    EXPECT_EQ(1, log.Count("Texture3D has non-power of two size"));
    EXPECT_FALSE(volume->InitTexture(4, 4, 4, kTexFormatDXT1, false));
    EXPECT_EQ(1, log.Count("Invalid texture format for Texture3D"));

    ASSERT_TRUE(volume->InitTexture(32, 16, 8, kTexFormatRGBA32, true));
    // The largest side sets the level count: 32, 16, 8, 4, 2, 1 gives 6, although the depth of 8
    // reaches 1 after 4 levels.
    EXPECT_EQ(6, volume->GetMipmapCount());
    EXPECT_EQ(CalculateVolumeMipMapSize(32, 16, 8, kTexFormatRGBA32, 6), volume->GetDataSize());

    // Without the capability, Apply must leave the volume not uploaded but still holding its
    // pixels. The second Apply, after the capability is back, uploads those same pixels without
    // another InitTexture.
    GetGraphicsCaps().has3DTexture = false;
    volume->Apply(true);
    EXPECT_FALSE(volume->IsUploaded());
    EXPECT_TRUE(Logged("UploadTexture3D").empty());
    GetGraphicsCaps().has3DTexture = true;
    volume->Apply(false);
    EXPECT_TRUE(volume->IsUploaded());
    EXPECT_EQ(FormatString("UploadTexture3D(%d, %u, 32, 16, 8, 4, 6, 2)", volume->GetTextureID(),
                           volume->GetDataSize()),
              Logged("UploadTexture3D").at(0));
}

// Once the pixels are freed, every access has to cope with a null buffer: GetPixels32 returns
// false and logs, and GetPixelBilinear answers opaque white.
TEST_F(Texture2DTest, ANonReadableTextureFreesItsPixelsAfterUploadAndRefusesPixelAccess)
{
    ObjectPtr<Texture2D> texture = MakeTestTexture2D(4, 4, kTexFormatRGBA32, false);
    texture->SetIsReadable(false);
    texture->UploadTexture(false);
    EXPECT_EQ(nullptr, texture->GetTextureData());
    EXPECT_TRUE(texture->IsUploaded());

    LogCapture log;
    ColorRGBA32 colors[4];
    EXPECT_FALSE(texture->GetPixels32(0, 0, 2, 2, 0, colors, 0));
    // The repeated call is deliberate input for the count below: two refusals on the same texture
    // produce a single message, so a script reading each frame does not flood the log.
    EXPECT_FALSE(texture->GetPixels32(0, 0, 2, 2, 0, colors, 0));
    EXPECT_EQ(1, log.Count("is not readable, the texture memory can not be accessed from scripts"));
    const ColorRGBAf white = texture->GetPixelBilinear(0, 0.5f, 0.5f);
    EXPECT_EQ(1.0f, white.r);
    EXPECT_EQ(1.0f, white.a);
}

// After Apply drops the pixels, the device holds the remaining copy of the image. An unforced
// unload must therefore do nothing, since there would be nothing in memory to upload again; a
// forced one deletes the device texture all the same.
TEST_F(Texture2DTest, ApplyMakingATextureNonReadableKeepsItsDeviceTextureThroughUnforcedUnloads)
{
    ObjectPtr<Texture2D> texture = MakeTestTexture2D(4, 4, kTexFormatRGBA32, true);
    texture->Apply(true, true);
    EXPECT_TRUE(texture->IsUploaded());
    EXPECT_EQ(nullptr, texture->GetTextureData());
    // Clears the calls made by Apply, so that an empty log proves neither the unforced unload nor
    // the following upload reached the device.
    device.ClearLog();
    texture->UnloadFromGfxDevice(false);
    texture->UploadToGfxDevice();
    EXPECT_TRUE(device.GetLog().empty());
    texture->UnloadFromGfxDevice(true);
    EXPECT_EQ(FormatString("DeleteTexture(%d)", texture->GetTextureID()), device.GetLog().at(0));
}

// Only level 0 is written. The smaller levels can turn red solely through the rebuild that Apply's
// first argument asks for, which is why the 1x1 level is the one read back.
TEST_F(Texture2DTest, PixelsWrittenAndReadBackRebuildTheirMipsAndReachTheDevice)
{
    ObjectPtr<Texture2D> texture = MakeTestTexture2D(4, 4, kTexFormatRGBA32, true);
    std::vector<ColorRGBA32> red(16, ColorRGBA32(255, 0, 0, 255));
    texture->SetPixels32(0, red.data(), 16);
    texture->Apply(true, false);
    ColorRGBA32 smallest;
    ASSERT_TRUE(texture->GetPixels32(0, 0, 1, 1, 2, &smallest, 0));
    EXPECT_EQ(255, smallest.r);
    EXPECT_EQ(0, smallest.g);
    const std::vector<uint8_t>& uploaded = device.uploaded[texture->GetTextureID()];
    // The three levels lie one after another: 4x4 is 64 bytes, 2x2 is 16 and 1x1 is 4. The last
    // level thus starts at byte 64 + 16 = 80, where its red channel is, with green at 81.
    ASSERT_EQ(size_t(64 + 16 + 4), uploaded.size());
    EXPECT_EQ(255, uploaded[80]);
    EXPECT_EQ(0, uploaded[81]);

    LogCapture log;
    // Levels 0 to 2 exist, so 3 is the first invalid index. Likewise image 1 is the first invalid
    // image below, as a plain texture has just image 0.
    EXPECT_FALSE(texture->GetPixels32(0, 0, 1, 1, 3, &smallest, 0));
    EXPECT_EQ(1, log.Count("Invalid mip level"));
    EXPECT_FALSE(texture->GetPixels32(0, 0, 1, 1, 0, &smallest, 1));
    EXPECT_EQ(1, log.Count("GetPixels called on an undefined image (valid values are 0 - 0"));
}

// Checks copy on write. A second reference stands in for an upload still using the buffer, so
// writing a pixel must move the texture to a new buffer and leave the held one unchanged.
TEST_F(Texture2DTest, PixelDataSharedWithAnUploadIsCopiedBeforeItIsWritten)
{
    ObjectPtr<Texture2D> texture = MakeTestTexture2D(2, 2, kTexFormatRGBA32, false);
    SharedTextureData* held = const_cast<SharedTextureData*>(texture->GetTextureData());
    // The extra reference is what makes the buffer shared. It also keeps the old buffer alive
    // after the texture lets go of it, so it can still be inspected, and it must be matched by the
    // Release at the end, after the last use of the pointer.
    held->AddRef();
    const ColorRGBAf green(0.0f, 1.0f, 0.0f, 1.0f);
    texture->SetPixels(0, 0, 1, 1, 1, &green, 0, 0);
    EXPECT_NE(held, texture->GetTextureData());
    // Byte 1 is the green channel of the first pixel. The held buffer still shows the 0xCD a new
    // texture is filled with, while the texture's own copy shows the written 255.
    EXPECT_EQ(0xCD, held->GetData()[1]);
    EXPECT_EQ(255, texture->GetTextureData()->GetData()[1]);
    held->Release();
}

// With restricted support a mipmapped 100x60 texture goes to the device twice, both times at
// 128x64: scaled under its main ID, and padded under its unscaled ID. Without mips it is uploaded
// once at its own size, and both IDs are the same.
TEST_F(Texture2DTest, RestrictedNonPowerOfTwoSupportUploadsScaledAndPaddedCopiesWhenMipMapped)
{
    GetGraphicsCaps().npotTextures = kNPOTRestricted;
    ObjectPtr<Texture2D> mipped = MakeTestTexture2D(100, 60, kTexFormatRGBA32, true);
    EXPECT_EQ(128, mipped->GetGLWidth());
    EXPECT_EQ(64, mipped->GetGLHeight());
    mipped->UploadTexture(false);
    const std::vector<std::string> uploads = Logged("UploadTexture2D");
    ASSERT_EQ(2u, uploads.size());
    EXPECT_NE(std::string::npos, uploads[0].find(FormatString("(%d, 2, ", mipped->GetTextureID())));
    // Eight levels belong to the rounded size: 128 halves to 1 in seven steps. The order matters
    // here, as the scaled copy is expected before the padded one.
    EXPECT_NE(std::string::npos, uploads[0].find(", 128, 64, 4, 8, 19, 0, 0)")) << uploads[0];
    EXPECT_NE(std::string::npos, uploads[1].find(FormatString("(%d, 2, ", mipped->GetUnscaledTextureIDValue())));
    EXPECT_NE(std::string::npos, uploads[1].find(", 128, 64, 4, 8, 3, 0, 0)")) << uploads[1];
    EXPECT_EQ(mipped->GetUnscaledTextureIDValue(), mipped->GetUnscaledTextureID());
    // The padded copy repeats the last column past the data.
    const std::vector<uint8_t>& padded = device.uploaded[mipped->GetUnscaledTextureIDValue()];
    // In the first row, column 99 is the last real pixel and column 100 the first padded one.
    // Comparing their 4 bytes shows that the padding repeats the edge, so filtering there does not
    // blend in foreign colours.
    EXPECT_EQ(0, std::memcmp(&padded[99 * 4], &padded[100 * 4], 4));

    device.ClearLog();
    ObjectPtr<Texture2D> plain = MakeTestTexture2D(100, 60, kTexFormatRGBA32, false);
    EXPECT_EQ(1, plain->GetSettings().m_WrapMode);
    plain->UploadTexture(false);
    ASSERT_EQ(1u, Logged("UploadTexture2D").size());
    EXPECT_NE(std::string::npos, Logged("UploadTexture2D")[0].find(", 100, 60, 4, 1, 19, 0, 0)"));
    EXPECT_EQ(plain->GetTextureID(), plain->GetUnscaledTextureID());
}

// The arguments after the image index are the source left, bottom, width and height, then the
// destination x and y. Clipping happens on both ends: against the source's edges and against the
// texture's.
TEST_F(Texture2DTest, ReadPixelsClipsToTheSourceAndTheTextureAndStopsWhenNothingIsLeft)
{
    ObjectPtr<Texture2D> texture = MakeTestTexture2D(100, 20, kTexFormatARGB32, false);
    device.BeginFrame();
    // The source starts 10 columns left of the edge, so 50 columns shrink to 40 and the read
    // starts at 0. The destination stays at 0.
    texture->ReadPixels(0, -10, 0, 50, 5, 0, 0, false, false);
    // The texture is 100 wide and the destination starts at 90, so 10 of the 40 columns fit.
    texture->ReadPixels(0, 0, 0, 40, 5, 90, 0, false, false);
    // Columns -60 to -10 lie wholly outside the source. Nothing is left after clipping, so no read
    // reaches the device, which is why two reads are expected from three calls.
    texture->ReadPixels(0, -60, 0, 50, 5, 0, 0, false, false);
    const std::vector<std::string> reads = Logged("ReadbackImage");
    ASSERT_EQ(2u, reads.size());
    EXPECT_NE(std::string::npos, reads[0].find(", 0, 0, 40, 5, 0, 0)")) << reads[0];
    EXPECT_NE(std::string::npos, reads[1].find(", 0, 0, 10, 5, 90, 0)")) << reads[1];

    LogCapture log;
    // Destination x of 100 is the first column past the texture. Unlike the clipped rectangles
    // above, a destination outside the texture is an error with a message.
    texture->ReadPixels(0, 0, 0, 10, 10, 100, 0, false, false);
    EXPECT_EQ(1, log.Count("Trying to read pixels out of bounds"));
    texture->ReadPixels(0, 0, 0, -1, 10, 0, 0, false, false);
    EXPECT_EQ(1, log.Count("Negative read pixels rectangle width|height"));
    texture->ReadPixels(2, 0, 0, 1, 1, 0, 0, false, false);
    EXPECT_EQ(1, log.Count("ReadPixels called on undefined image 2 (valid values are 0 - 0"));
    ObjectPtr<Texture2D> rgba = MakeTestTexture2D(4, 4, kTexFormatRGBA32, false);
    rgba->ReadPixels(0, 0, 0, 1, 1, 0, 0, false, false);
    EXPECT_EQ(1, log.Count("Unsupported texture format for ReadPixels"));
    // The log was not cleared, so the count still being two shows that none of the four refused
    // calls touched the device.
    EXPECT_EQ(2u, Logged("ReadbackImage").size());
}

// The flag outranks the count: without it the requested 3 becomes 1. With it a count within the
// chain is kept.
TEST_F(Texture2DTest, WithoutTheMipFlagATextureHasOneLevelWhateverCountWasAsked)
{
    ObjectPtr<Texture2D> texture = MakeObject<Texture2D>();
    ASSERT_TRUE(texture->InitTexture(8, 8, kTexFormatRGBA32, 0, 1, 3, 0));
    EXPECT_EQ(1, texture->GetMipmapCount());
    ASSERT_TRUE(texture->InitTexture(8, 8, kTexFormatRGBA32, kTextureCreateMipMap, 1, 3, 0));
    EXPECT_EQ(3, texture->GetMipmapCount());
    // An 8x8 chain has 4 levels (8, 4, 2, 1). A request for 9 is not cut down to 4 but falls back
    // to a single level.
    ASSERT_TRUE(texture->InitTexture(8, 8, kTexFormatRGBA32, kTextureCreateMipMap, 1, 9, 0));
    EXPECT_EQ(1, texture->GetMipmapCount());
}

// The buffer must be sized by the level count the texture reports, not by the chain of its own
// sides. A 100x60 texture rounded up to 128x64 counts 8 levels, while 100 itself halves to 1 in 7
// (100, 50, 25, 12, 6, 3, 1). A buffer sized for 7 would be overrun by code that walks 8.
TEST_F(Texture2DTest, PixelsHoldEveryLevelTheTextureCountsWhateverTheDeviceRoundsItsSidesTo)
{
    // Sides that are not powers of two round up on devices without full
    // support, so the level count can pass the data's own chain.
    struct Case
    {
        int32_t npot, width, height, format;
    };
    const Case cases[] = {
        {kNPOTNone, 33, 17, kTexFormatDXT5},   {kNPOTNone, 33, 17, kTexFormatDXT1},
        {kNPOTNone, 100, 60, kTexFormatRGBA32}, {kNPOTNone, 5, 3, kTexFormatRGB24},
        {kNPOTRestricted, 100, 60, kTexFormatRGBA32}, {kNPOTRestricted, 33, 17, kTexFormatDXT5},
        {kNPOTFull, 33, 17, kTexFormatDXT5},   {kNPOTNone, 64, 64, kTexFormatDXT5},
        {kNPOTNone, 1, 1, kTexFormatARGB32},
    };
    for (const Case& c : cases)
    {
        // Set before InitTexture, since the level count depends on the device's support at the
        // time of initialisation.
        GetGraphicsCaps().npotTextures = c.npot;
        for (int32_t images : {1, 6})
        {
            ObjectPtr<Texture2D> texture = MakeObject<Texture2D>();
            ASSERT_TRUE(texture->InitTexture(c.width, c.height, c.format, kTextureCreateMipMap, images, -1, 0));
            const std::string what = FormatString("%dx%d format %d npot %d, %d images, %d levels", c.width, c.height,
                                                  c.format, c.npot, images, texture->GetMipmapCount());
            ASSERT_NE(nullptr, texture->GetTextureData()) << what;
            // Computed in 64 bits so that the product with the image count below cannot wrap. The
            // comparisons are "at least", because a buffer larger than its levels is allowed.
            const uint64_t levels =
                CalculateImageMipMapSize(c.width, c.height, c.format, texture->GetMipmapCount());
            EXPECT_GE(uint64_t(texture->GetTextureData()->GetImageSize()), levels) << what;
            EXPECT_GE(texture->GetTextureData()->GetData().size(), levels * uint64_t(images)) << what;
            // Uploading walks every level of the data.
            texture->UploadTexture(false);
        }
    }
}

TEST_F(Texture2DTest, StreamedPixelsAreReadFromTheirFileUploadedAndReleased)
{
    // The file system is a global that another test or the runner may already have created. The
    // flag makes this test create it when absent and destroy only what it created.
    const bool ownFileSystem = GetFileSystem() == nullptr;
    if (ownFileSystem)
        CreateFileSystem();
    const char* const kFile = "texture_stream_test.bytes";
    // Each byte holds its own position, so the uploaded bytes show where the read began. The
    // stream below covers bytes 16 to 79: 16 to skip plus 4 * 4 * 4 = 64 for the pixels, exactly
    // to the end of the file.
    std::vector<uint8_t> file(80);
    for (size_t i = 0; i < file.size(); ++i)
        file[i] = uint8_t(i);
    FILE* out = std::fopen(kFile, "wb");
    ASSERT_NE(nullptr, out);
    std::fwrite(file.data(), 1, file.size(), out);
    std::fclose(out);

    ObjectPtr<Texture2D> texture = MakeTestTexture2D(4, 4, kTexFormatRGBA32, false);
    StreamingInfo stream;
    stream.offset = 16;
    stream.size = 64;
    stream.path = kFile;
    texture->SetStreamData(stream);
    texture->AwakeFromLoad(kDidLoadFromDisk);
    EXPECT_EQ(std::vector<uint8_t>(file.begin() + 16, file.end()), device.uploaded[texture->GetTextureID()]);
    // The pixels passed through memory just for the upload and are released afterwards; the file
    // remains the source for any later read.
    EXPECT_EQ(nullptr, texture->GetTextureData());

    struct Refused
    {
        const char* path;
        uint32_t offset;
        const char* message;
    };
    // Three paths leave the data directory: an absolute one, one that starts by climbing, and one
    // that climbs out after first descending. The last entry has a good path but asks for bytes 17
    // to 80 of an 80-byte file, one too many, so it fails at the read with another message.
    const Refused refused[] = {{"/etc/hostname", 0, "refused streamed data path"},
                               {"../texture_stream_test.bytes", 0, "refused streamed data path"},
                               {"a/../../b", 0, "refused streamed data path"},
                               {kFile, 17, "cannot read its streamed data"}};
    for (const Refused& r : refused)
    {
        ObjectPtr<Texture2D> other = MakeTestTexture2D(4, 4, kTexFormatRGBA32, false);
        // The stream is reused, so its size remains 64 and only the path and offset vary between
        // the cases.
        stream.path = r.path;
        stream.offset = r.offset;
        other->SetStreamData(stream);
        LogCapture log;
        other->AwakeFromLoad(kDidLoadFromDisk);
        EXPECT_EQ(1, log.Count(r.message)) << r.path;
        EXPECT_FALSE(other->IsUploaded()) << r.path;
    }
    std::remove(kFile);
    if (ownFileSystem)
        DestroyFileSystem();
}

// A texture whose pixels were freed after upload can be uploaded again only by reading its object
// from the file. The test writes a real assets file, loads the texture from it, then changes the
// quality limit and looks at what the device receives.
TEST_F(Texture2DTest, ANonReadableTextureIsReadAgainFromItsFileWhenTheQualityLimitReloadsTextures)
{
    const bool ownFileSystem = GetFileSystem() == nullptr;
    if (ownFileSystem)
        CreateFileSystem();
    CreatePersistentManager();
    const std::string path = ToAbsolutePath("texture_reload_test.assets");
    {
        // The tool's checker texture, stored not readable.
        PlayerDataBuilder builder;
        ASSERT_TRUE(PlayerData::AddTextures(builder));
        static_cast<Texture2D*>(builder.FindPlaced(PlayerData::kFirstSharedAssetsFile,
                                                   PlayerData::kCheckerTextureIdentifier))
            ->SetIsReadable(false);
        std::vector<uint8_t> bytes;
        ASSERT_TRUE(builder.WriteFile(PlayerData::kFirstSharedAssetsFile, bytes));
        FILE* out = std::fopen(path.c_str(), "wb");
        ASSERT_NE(nullptr, out);
        std::fwrite(bytes.data(), 1, bytes.size(), out);
        std::fclose(out);
    }
    // The lookup turns the file path and the identifier inside it into an instance ID, and
    // following the PPtr loads the object. The texture arrives uploaded and without pixels, which
    // is the state the reload has to cope with.
    Texture2D* texture = PPtr<Texture2D>::FromInstanceID(
        GetPersistentManager().LookupInstanceID(path, PlayerData::kCheckerTextureIdentifier));
    ASSERT_NE(nullptr, texture);
    EXPECT_TRUE(texture->IsUploaded());
    EXPECT_EQ(nullptr, texture->GetTextureData());

    // A change made at run time, not stored in the file. Reading the file again must bring back
    // the pixels without overwriting this setting, which is checked after the reload.
    texture->SetFilterMode(0);
    device.ClearLog();
    Texture::SetMasterTextureLimit(1, true);
    // The trailing comma and space make the ID match whole, so that ID 1 does not also match 12.
    // DeleteTexture has a single argument, so the last two characters are cut off and replaced by
    // the closing bracket.
    const std::string id = FormatString("(%d, ", texture->GetTextureID());
    EXPECT_EQ(1u, Logged("DeleteTexture" + id.substr(0, id.size() - 2) + ")").size());
    ASSERT_EQ(1u, Logged("UploadTexture2D" + id).size());
    // The upload still carries the full 8x8 image with its 4 levels (8, 4, 2, 1), although the
    // limit is now 1.
    EXPECT_NE(std::string::npos, Logged("UploadTexture2D" + id)[0].find(", 8, 8, 4, 4, 3, 0, 0)"));
    EXPECT_EQ(0, texture->GetSettings().m_FilterMode);
    // Takes the last call, because that one decides the parameters the device is left with.
    EXPECT_EQ(FormatString("SetTextureParams(%d, 2, 0, 0, 1, true, 0, 0, 2)", texture->GetTextureID()),
              Logged("SetTextureParams" + id).back());
    EXPECT_EQ(nullptr, texture->GetTextureData());

    // The object goes first and the managers after it, in the reverse order of their creation, so
    // nothing is destroyed while something built on it still exists.
    Object::DestroySingleObject(texture);
    CleanupPersistentManager();
    std::remove(path.c_str());
    if (ownFileSystem)
        DestroyFileSystem();
}

// --- Stored forms -----------------------------------------------------------------------

TEST_F(Texture2DTest, StoredTexturesReadBackTheSameThroughEveryReader)
{
    // The four round trips differ in shape: a named texture with a chain, a cube with six images
    // and no mips, a volume with three dimensions, and a texture that was never initialised and so
    // has no image to store.
    ObjectPtr<Texture2D> texture = MakeTestTexture2D(8, 4, kTexFormatRGBA32, true);
    texture->SetName("t");
    texture->GetSettings().m_Aniso = 3;
    ExpectReadsReproduceWrite(*texture);

    ObjectPtr<Cubemap> cube = MakeObject<Cubemap>();
    ASSERT_TRUE(cube->InitTexture(4, 4, kTexFormatAlpha8, 0, 6, 1, 0));
    ExpectReadsReproduceWrite(*cube);

    ObjectPtr<Texture3D> volume = MakeObject<Texture3D>();
    ASSERT_TRUE(volume->InitTexture(4, 2, 2, kTexFormatRGB24, true));
    ExpectReadsReproduceWrite(*volume);

    ObjectPtr<Texture2D> empty = MakeObject<Texture2D>();
    ExpectReadsReproduceWrite(*empty);
}

// For each format the stream is turned to the other byte order and read with the swapping reader.
// A 16-bit pixel is a number and must come out swapped, so 0x12 0x34 becomes 0x34 0x12. RGBA32 is
// four separate bytes per pixel and must keep its order.
TEST_F(Texture2DTest, ByteSwappedReadsSwapSixteenBitPixelsOnly)
{
    for (const int32_t format : {kTexFormatRGB565, kTexFormatRGBA32})
    {
        ObjectPtr<Texture2D> texture = MakeTestTexture2D(2, 1, format, false);
        uint8_t* pixels = const_cast<SharedTextureData*>(texture->GetTextureData())->GetData().data();
        const uint8_t stored[8] = {0x12, 0x34, 0x56, 0x78, 0x9a, 0xbc, 0xde, 0xf0};
        // Two pixels take 4 bytes in RGB565 and 8 in RGBA32. Copying all 8 for both formats would
        // run past the smaller buffer.
        std::memcpy(pixels, stored, format == kTexFormatRGB565 ? 4 : 8);
        std::vector<uint8_t> bytes = WriteObject(*texture);
        // The type tree tells the swap where each field lies and how wide it is; the bytes alone
        // do not show that.
        TypeTree tree;
        GenerateTypeTree(*texture, tree, 0);
        SwapStreamByTree(bytes, tree.Root(), 0);
        ObjectPtr<Texture2D> read = MakeObject<Texture2D>();
        ReadBytes<BinaryReadSwapped>(bytes, *read);
        ASSERT_NE(nullptr, read->GetTextureData());
        const uint8_t* got = read->GetTextureData()->GetData().data();
        if (format == kTexFormatRGB565)
            EXPECT_EQ((std::vector<uint8_t>{0x34, 0x12, 0x78, 0x56}), std::vector<uint8_t>(got, got + 4));
        else
            EXPECT_EQ(std::vector<uint8_t>(stored, stored + 8), std::vector<uint8_t>(got, got + 8));
    }
}

// A 4x4 RGBA32 texture with three levels, unnamed: the fields sit at fixed
// offsets after the empty name.
struct FieldPatch
{
    const char* what;
    // Counted from the start of the written bytes. The value overwrites the four bytes there, so
    // the offset must be that of a 32-bit field.
    size_t offset;
    int32_t value;
};

// Each patch breaks one field and leaves the rest valid, so a failure points to one check. The
// empty name takes 4 bytes, its length; then come width at 4, height at 8, image size at 12,
// format at 16, level count at 20, the flags from 24, image count at 28 and dimension at 32.
TEST_F(Texture2DTest, StoredTexturesWithInconsistentFieldsAreKeptWithoutPixels)
{
    ObjectPtr<Texture2D> source = MakeTestTexture2D(4, 4, kTexFormatRGBA32, true);
    const std::vector<uint8_t> bytes = WriteObject(*source);
    const int32_t imageSize = source->GetTextureData()->GetImageSize();
    // The three levels need 64 + 16 + 4 = 84 bytes, so 83 is the largest size that is too small. A
    // 4x4 chain ends at 3 levels, so 4 is the smallest count that is too large. 0x7ffffff0 lies 15
    // below the largest signed 32-bit value, where further size arithmetic could overflow.
    const FieldPatch patches[] = {
        {"width past 16384", 4, 16385},
        {"negative height", 8, -4},
        {"image size below its levels", 12, imageSize - 1},
        {"image size near the 32-bit limit", 12, 0x7ffffff0},
        {"invalid format", 16, 23},
        {"no mip level", 20, 0},
        {"more levels than the chain", 20, 4},
        {"two images", 28, 2},
        {"no image", 28, 0},
    };
    for (const FieldPatch& patch : patches)
    {
        std::vector<uint8_t> patched = bytes;
        std::memcpy(&patched[patch.offset], &patch.value, 4);
        ObjectPtr<Texture2D> read = MakeObject<Texture2D>();
        LogCapture log;
        ReadBytes<BinaryRead>(patched, *read);
        EXPECT_EQ(1, log.Count("has corrupt data")) << patch.what;
        EXPECT_EQ(nullptr, read->GetTextureData()) << patch.what;
        // A width of 0 shows that the object is reset to an empty texture, so later code does not
        // find sides without pixels behind them. The upload that follows must be harmless and make
        // no device call for this ID.
        EXPECT_EQ(0, read->GetDataWidth()) << patch.what;
        read->UploadTexture(false);
        EXPECT_TRUE(Logged(FormatString("UploadTexture2D(%d,", read->GetTextureID())).empty()) << patch.what;
    }

    // A byte count that is neither 0 nor the images' bytes.
    std::vector<uint8_t> shortened = bytes;
    // The count drops from 84 to 80, and four pixel bytes are removed to match. The fields behind
    // the pixels therefore still line up, and the disagreement between byte count and image size
    // is the single thing wrong.
    const int32_t byteCount = imageSize - 4;
    // The byte count sits at 60: after the dimension at 32 come 16 bytes of texture settings and
    // two 32-bit fields, 36 + 16 + 8 = 60. The pixels start right behind it at 64.
    std::memcpy(&shortened[60], &byteCount, 4);
    shortened.erase(shortened.begin() + 64, shortened.begin() + 68);
    ObjectPtr<Texture2D> read = MakeObject<Texture2D>();
    LogCapture log;
    ReadBytes<BinaryRead>(shortened, *read);
    EXPECT_EQ(1, log.Count("byte count does not match the images"));
    EXPECT_EQ(nullptr, read->GetTextureData());
}

// Stored without bytes (and without a stream): a readable texture gets its
// buffer of 0xCD bytes, uploads it and answers pixel reads; a non-readable
// one keeps none.
TEST_F(Texture2DTest, AReadableTextureStoredWithoutBytesHasPixelsOfCD)
{
    ObjectPtr<Texture2D> source = MakeTestTexture2D(4, 4, kTexFormatRGBA32, true);
    std::vector<uint8_t> bytes = WriteObject(*source);
    const int32_t imageSize = source->GetTextureData()->GetImageSize();
    const int32_t noBytes = 0;
    std::memcpy(&bytes[60], &noBytes, 4);
    // Setting the count to zero is not enough: the 84 pixel bytes must go too, or the reader would
    // take them for the stream fields that follow.
    bytes.erase(bytes.begin() + 64, bytes.begin() + 64 + imageSize);
    for (const bool readable : {true, false})
    {
        // The readable flag is the first of the single-byte fields, directly behind the level
        // count at 20 to 23.
        bytes[24] = readable ? 1 : 0;
        ObjectPtr<Texture2D> read = MakeObject<Texture2D>();
        ReadBytes<BinaryRead>(bytes, *read);
        read->AwakeFromLoad(kDidLoadFromDisk);
        ColorRGBA32 pixels[16] = {};
        LogCapture log;
        // The flag doubles as the expected result: the pixel read succeeds for the readable
        // texture and is refused for the other.
        ASSERT_EQ(readable, read->GetPixels32(0, 0, 4, 4, 0, pixels, 0)) << readable;
        if (!readable)
        {
            EXPECT_EQ(1, log.Count("is not readable"));
            continue;
        }
        for (const ColorRGBA32& pixel : pixels)
            EXPECT_EQ(0xCDCDCDCDu, pixel.GetUInt32());
        // All 84 bytes are 0xCD, so the fill covers the smaller levels as well as level 0, and the
        // device receives the buffer as it stands.
        EXPECT_EQ(std::vector<uint8_t>(size_t(imageSize), 0xCD), device.uploaded[read->GetTextureID()]);
    }
}

// An unknown dimension is corrected instead of being treated as corruption: the stored 7 reads as
// 2 and the pixels are kept.
TEST_F(Texture2DTest, AStoredDimensionOtherThanOneOrTwoBecomesTwo)
{
    ObjectPtr<Texture2D> source = MakeTestTexture2D(4, 4, kTexFormatRGBA32, false);
    std::vector<uint8_t> bytes = WriteObject(*source);
    const int32_t dimension = 7;
    std::memcpy(&bytes[32], &dimension, 4);
    ObjectPtr<Texture2D> read = MakeObject<Texture2D>();
    ReadBytes<BinaryRead>(bytes, *read);
    EXPECT_EQ(2, read->GetDimension());
    ASSERT_NE(nullptr, read->GetTextureData());
}

TEST_F(Texture2DTest, AStoredCubemapNeedsSixImages)
{
    ObjectPtr<Texture2D> plain = MakeTestTexture2D(4, 4, kTexFormatRGBA32, false);
    const std::vector<uint8_t> bytes = WriteObject(*plain);
    // A plain texture's fields followed by an empty source list.
    std::vector<uint8_t> asCube = bytes;
    // Four zero bytes are a 32-bit element count of 0. Without them the cube's reader would run
    // out of data, and the test would not show that the image count of 1 is the reason for the
    // refusal.
    asCube.insert(asCube.end(), 4, 0);
    ObjectPtr<Cubemap> cube = MakeObject<Cubemap>();
    LogCapture log;
    ReadBytes<BinaryRead>(asCube, *cube);
    EXPECT_EQ(1, log.Count("wrong image count"));
    EXPECT_EQ(nullptr, cube->GetTextureData());
    // A fresh capture for the second step. Apply on a cube left without pixels has to return
    // quietly.
    LogCapture rebuild;
    cube->Apply(true, false);
    EXPECT_EQ(0, rebuild.Count("Cubemap must have 6 faces"));  // no mips: nothing to rebuild
}

// The same scheme as for 2D textures, with the volume's own layout. The 4x4x4 Alpha8 chain is 64 +
// 8 + 1 = 73 bytes in 3 levels, so a size of 64 holds the first level but not the rest, and 4
// levels are one too many.
TEST_F(Texture2DTest, StoredVolumesMustHoldTheirLevels)
{
    ObjectPtr<Texture3D> source = MakeObject<Texture3D>();
    ASSERT_TRUE(source->InitTexture(4, 4, 4, kTexFormatAlpha8, true));
    const std::vector<uint8_t> bytes = WriteObject(*source);
    // Name (4), width, height, depth, format, mip count, data size at 24.
    const FieldPatch patches[] = {
        {"depth past 2048", 12, 4096},
        {"compressed format", 16, kTexFormatDXT1},
        {"more levels than the chain", 20, 4},
        {"data size below its levels", 24, 64},
    };
    for (const FieldPatch& patch : patches)
    {
        std::vector<uint8_t> patched = bytes;
        std::memcpy(&patched[patch.offset], &patch.value, 4);
        ObjectPtr<Texture3D> read = MakeObject<Texture3D>();
        LogCapture log;
        ReadBytes<BinaryRead>(patched, *read);
        EXPECT_EQ(1, log.Count("has corrupt data")) << patch.what;
        EXPECT_EQ(nullptr, read->GetPixels()) << patch.what;
        // Apply must tolerate a volume whose pixels were refused and leave it not uploaded.
        read->Apply(true);
        EXPECT_FALSE(read->IsUploaded()) << patch.what;
    }
}

// Version 1 of the stored form: "m_MipMap" in place of "m_MipCount".
struct StoredTexture2DVersion1
{
    std::string m_Name;
    int32_t m_Width = 256, m_Height = 256, m_CompleteImageSize = 0, m_TextureFormat = kTexFormatAlpha8;
    // The single flag is all this layout says about levels; the reader has to work out the count
    // from the sides. It sits among the single-byte fields, whereas the later count is a 32-bit
    // field of its own.
    bool m_MipMap = true, m_IsReadable = true, m_ReadAllowed = true;
    int32_t m_ImageCount = 1, m_TextureDimension = 2;
    GLTextureSettings m_TextureSettings;
    int32_t m_LightmapFormat = 0, m_ColorSpace = 0;
    std::vector<uint8_t> pixels;
    StreamingInfo m_StreamData;

    // The name of the real class, so the stored data presents itself as a Texture2D and not as
    // this stand-alone struct.
    static const char* GetTypeString() { return "Texture2D"; }
    // The order of the calls is the byte layout and the strings are the field names, so neither
    // can be changed without describing a different stored form.
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(m_Name, "m_Name");
        transfer.Transfer(m_Width, "m_Width");
        transfer.Transfer(m_Height, "m_Height");
        transfer.Transfer(m_CompleteImageSize, "m_CompleteImageSize");
        transfer.Transfer(m_TextureFormat, "m_TextureFormat");
        transfer.Transfer(m_MipMap, "m_MipMap");
        transfer.Transfer(m_IsReadable, "m_IsReadable");
        transfer.Transfer(m_ReadAllowed, "m_ReadAllowed");
        // Three one-byte flags precede this, so one byte of padding brings the image count to a
        // 4-byte boundary. A reader and writer that disagree here would shift every later field.
        transfer.Align();
        transfer.Transfer(m_ImageCount, "m_ImageCount");
        transfer.Transfer(m_TextureDimension, "m_TextureDimension");
        transfer.Transfer(m_TextureSettings, "m_TextureSettings");
        transfer.Transfer(m_LightmapFormat, "m_LightmapFormat");
        transfer.Transfer(m_ColorSpace, "m_ColorSpace");
        int32_t size = int32_t(pixels.size());
        // Size first, bytes second: a reader needs the size before it can take the bytes.
        transfer.TransferTypelessDataSize(size, "image data");
        transfer.TransferTypelessDataBytes(size, pixels.data());
        transfer.Transfer(m_StreamData, "m_StreamData");
    }
};

TEST_F(Texture2DTest, AVersionOneTextureWithMipMapsHasTheFullChain)
{
    StoredTexture2DVersion1 stored;
    // A 256x256 chain at one byte per pixel is 65536 + 16384 + 4096 + 1024 + 256 + 64 + 16 + 4 + 1
    // = 87381 bytes.
    stored.m_CompleteImageSize = int32_t(CalculateMipMapChainSize(256, 256, kTexFormatAlpha8));
    stored.pixels.assign(size_t(stored.m_CompleteImageSize), 9);
    ObjectPtr<Texture2D> read = MakeObject<Texture2D>();
    ReadOlderLayout(stored, *read);
    // Sides from 256 down to 1 make 9 levels. The 9 expected from the pixel data below is
    // unrelated: it is the fill value.
    EXPECT_EQ(9, read->GetMipmapCount());
    ASSERT_NE(nullptr, read->GetTextureData());
    EXPECT_EQ(9, read->GetTextureData()->GetData()[100]);
}

// Streamed textures through the loading thread's step and the load's wait
// (the background reader, the upload manager and its conversion jobs), each
// against the same pixels uploaded at once: the device gets the same calls
// with the same bytes, for textures the device takes only as scaled and
// padded copies and for cube maps as for plain ones. A conversion that
// cannot be made completes the upload as failed and uploads nothing.
class StreamedTextureTest : public TextureDeviceTest
{
protected:
    // Creates what is missing from the bottom up: file system, reader, job queue, then the upload
    // manager, which works through the others. The flags record what was created here, as the
    // globals may already exist.
    void SetUp() override
    {
        m_OwnFileSystem = GetFileSystem() == nullptr;
        if (m_OwnFileSystem)
            CreateFileSystem();
        m_OwnReader = GetAsyncReadManager() == nullptr;
        if (m_OwnReader)
            CreateAsyncReadManager();
        m_OwnJobs = !GlobalJobQueueExists();
        if (m_OwnJobs)
            StartGlobalJobQueue("Tavix Job System", "Worker Thread", 2);
        CreateAsyncUploadManager();
        // The process ID keeps test processes running side by side in one directory from
        // overwriting each other's file.
        m_File = "streamed_texture_test_" + std::to_string(getpid()) + ".bytes";
    }
    void TearDown() override
    {
        // The upload manager goes first, while the reader and jobs it uses still exist. The cached
        // file is closed before it is removed and before the reader may be destroyed.
        DestroyAsyncUploadManager();
        AsyncReadCloseCachedFile(ToAbsolutePath(m_File.c_str()).c_str());
        std::remove(m_File.c_str());
        if (m_OwnJobs)
            StopGlobalJobQueue();
        if (m_OwnReader)
            DestroyAsyncReadManager();
        if (m_OwnFileSystem)
            DestroyFileSystem();
    }

    // Fills the texture's pixels with a pattern of the seed.
    static void Fill(Texture2D& texture, uint32_t seed)
    {
        dynamic_array<uint8_t>& bytes = texture.GetWritableTextureData()->GetData();
        // Byte i is i * 31 + seed cut to 8 bits, then combined with i / 32. With seed 7, byte 0 is
        // 7, byte 1 is 38 and byte 32 is 999 mod 256 = 231, XOR 1 = 230. Without the second part
        // the pattern would repeat every 256 bytes and could hide rows or levels that are out of
        // place.
        for (size_t i = 0; i < bytes.size(); ++i)
            bytes[i] = uint8_t((i * 31 + seed) ^ (i >> 5));
    }

    // Keeps the texture's pixels in the test's file and loads it as the
    // loader does: the loading thread's step, then the awakening that waits.
    void LoadStreamed(Texture2D& texture)
    {
        // This reference is read for the contents and the size before the pixels are handed over
        // to the stream file, and is not used after that.
        const SharedTextureData& data = *texture.GetTextureData();
        FILE* out = std::fopen(m_File.c_str(), "wb");
        // A failed ASSERT leaves this helper but not the calling test, which goes on to its own
        // checks.
        ASSERT_NE(nullptr, out);
        std::fwrite(data.GetData().data(), 1, data.GetImagesByteSize(), out);
        std::fclose(out);
        // Several loads in one test reuse the same file name. Closing the reader's cached handle
        // after each write keeps a later load from going through a file opened for earlier
        // contents.
        AsyncReadCloseCachedFile(ToAbsolutePath(m_File.c_str()).c_str());
        StreamingInfo stream;
        stream.offset = 0;
        stream.size = uint32_t(data.GetImagesByteSize());
        stream.path = m_File;
        texture.KeepPixelsInStreamFile(stream);
        texture.AwakeFromLoadThreaded();
        // Without a queued request, the awakening could still load the texture by the direct path,
        // and the comparison would pass without testing the asynchronous one.
        ASSERT_NE(nullptr, texture.GetAsyncUploadHandle().request) << "not queued";
        texture.AwakeFromLoad(kDidLoadFromDisk);
    }

    // The device calls for one texture ID with the ID left out, and the
    // bytes it got.
    std::vector<std::string> CallsFor(TextureID texture) const
    {
        std::vector<std::string> calls;
        // Replacing the ID makes the calls of two textures comparable: "UploadTexture2D(12, 2,
        // ..." becomes "UploadTexture2D(#, 2, ...". The synchronising call is left out, since it
        // belongs to the asynchronous path and has no counterpart in the direct one.
        const std::string id = FormatString("(%d, ", texture);
        for (const std::string& line : device.GetLog())
        {
            const size_t at = line.find(id);
            if (at != std::string::npos && line.find("SyncAsyncResourceUpload") == std::string::npos)
                calls.push_back(line.substr(0, at) + "(#, " + line.substr(at + id.size()));
        }
        return calls;
    }
    std::vector<uint8_t> Uploaded(TextureID texture) { return device.uploaded[texture]; }

    bool m_OwnFileSystem = false;
    bool m_OwnReader = false;
    bool m_OwnJobs = false;
    std::string m_File;
};

TEST_F(StreamedTextureTest, StreamedTexturesReachTheDeviceAsTheSamePixelsUploadedAtOnce)
{
    struct Case
    {
        const char* name;
        int32_t width, height, format;
        bool mips, cube, restrictedNPOT;
        int32_t usageMode;
        bool unscaledCopy;  // a second, unscaled texture is uploaded
    };
    // The restricted cases use sides that are not powers of two, so they need converted copies:
    // 100x60 goes up as 128x64. The ETC2 case is 12x8, which is whole 4x4 blocks, but its width of
    // three blocks is not a power of two.
    const Case cases[] = {
        {"plain power of two", 16, 8, kTexFormatRGBA32, true, false, false, 0, false},
        {"scaled and padded for restricted NPOT", 100, 60, kTexFormatRGBA32, true, false, true, 0, true},
        {"RGB24 scaled and padded", 20, 12, kTexFormatRGB24, true, false, true, 0, true},
        {"padded only in data-size mode", 100, 60, kTexFormatRGBA32, true, false, true, 6, false},
        {"compressed: decoded and scaled, blocks padded to a power of two", 12, 8, kTexFormatETC2_RGBA8, false,
         false, true, 0, true},
        {"cube map, six faces", 16, 16, kTexFormatRGBA32, true, true, false, 0, false},
        {"compressed cube map", 8, 8, kTexFormatDXT1, false, true, false, 0, false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        GetGraphicsCaps().npotTextures = c.restrictedNPOT ? kNPOTRestricted : kNPOTFull;
        // Compressed textures have a separate capability, so both are switched together; otherwise
        // the ETC2 case would not need its padded copy.
        GetGraphicsCaps().needsPOTCompressedTextures = c.restrictedNPOT;
        // Called twice per case to get two textures with the same fields and the same pattern. Any
        // difference seen at the device must then come from the way they were loaded.
        auto make = [&]() -> ObjectPtr<Texture2D> {
            ObjectPtr<Texture2D> texture;
            if (c.cube)
                texture.reset(MakeObject<Cubemap>().release());
            else
                texture = MakeObject<Texture2D>();
            EXPECT_TRUE(texture->InitTexture(c.width, c.height, c.format, c.mips ? kTextureCreateMipMap : 0,
                                             c.cube ? 6 : 1, -1, 0));
            texture->SetUsageMode(c.usageMode);
            // As streamed textures are.
            texture->SetIsReadable(false);
            Fill(*texture, 7);
            texture->SetName("Streamed");
            return texture;
        };
        ObjectPtr<Texture2D> direct = make();
        ObjectPtr<Texture2D> streamed = make();
        // Cleared after both textures exist, so the compared calls are those of loading alone.
        device.ClearLog();
        direct->AwakeFromLoad(kDidLoadFromDisk);
        LogCapture log;
        LoadStreamed(*streamed);
        EXPECT_EQ(0, log.Count("AsyncResourceUpload failed.")) << log.Text();
        EXPECT_EQ(0, log.Count("async texture load")) << log.Text();
        EXPECT_TRUE(AsyncUploadManager::HasCompleted(streamed->GetAsyncUploadHandle().request,
                                                     streamed->GetAsyncUploadHandle().completionCount));

        // Two missing uploads would compare as equal, so the direct upload must first be shown to
        // have produced bytes.
        ASSERT_FALSE(Uploaded(direct->GetTextureID()).empty());
        EXPECT_EQ(CallsFor(direct->GetTextureID()), CallsFor(streamed->GetTextureID()));
        // Compares with == inside EXPECT_TRUE, so a mismatch does not print thousands of bytes.
        // The case name from the trace identifies the failure.
        EXPECT_TRUE(Uploaded(direct->GetTextureID()) == Uploaded(streamed->GetTextureID()));
        EXPECT_EQ(c.unscaledCopy, direct->IsUnscaledUploaded());
        EXPECT_EQ(c.unscaledCopy, streamed->IsUnscaledUploaded());
        if (c.unscaledCopy)
        {
            ASSERT_FALSE(Uploaded(direct->GetUnscaledTextureIDValue()).empty());
            EXPECT_EQ(CallsFor(direct->GetUnscaledTextureIDValue()),
                      CallsFor(streamed->GetUnscaledTextureIDValue()));
            EXPECT_TRUE(Uploaded(direct->GetUnscaledTextureIDValue()) ==
                        Uploaded(streamed->GetUnscaledTextureIDValue()));
            // The second device texture has an ID of its own, and looking that ID up must lead
            // back to the streamed texture that owns it.
            EXPECT_EQ(streamed.get(), TextureIDMap::Find(streamed->GetUnscaledTextureIDValue()));
        }
        EXPECT_EQ(direct->GetTexelSizeX(), streamed->GetTexelSizeX());
        EXPECT_EQ(direct->GetTexelSizeY(), streamed->GetTexelSizeY());
        EXPECT_EQ(nullptr, streamed->GetTextureData());
    }
}

TEST_F(StreamedTextureTest, AConversionThatCannotBeMadeFailsTheUploadWhichUploadsNothing)
{
    // Sides that are not whole blocks: the device takes only a copy whose
    // blocks are whole, but the stored pixels do not hold whole blocks (nor
    // are DXT blocks decoded on the CPU), so no copy can be made. The upload
    // fails with its message instead of uploading bytes no pixel was
    // written into.
    ObjectPtr<Texture2D> texture = MakeObject<Texture2D>();
    // DXT blocks are 4x4 pixels, so 10x6 covers two and a half blocks by one and a half.
    ASSERT_TRUE(texture->InitTexture(10, 6, kTexFormatDXT5, 0, 1, -1, 0));
    Fill(*texture, 3);
    texture->SetName("Undecodable");
    device.ClearLog();
    LogCapture log;
    LoadStreamed(*texture);
    EXPECT_EQ(1, log.Count("AsyncResourceUpload failed.")) << log.Text();
    // A failed upload still counts as completed. Otherwise the wait in AwakeFromLoad would have no
    // end.
    EXPECT_TRUE(AsyncUploadManager::HasCompleted(texture->GetAsyncUploadHandle().request,
                                                 texture->GetAsyncUploadHandle().completionCount));
    EXPECT_TRUE(Logged("UploadTexture2D").empty());
    EXPECT_EQ(nullptr, texture->GetTextureData());

    // The next streamed texture uploads as usual.
    ObjectPtr<Texture2D> next = MakeObject<Texture2D>();
    ASSERT_TRUE(next->InitTexture(8, 8, kTexFormatRGBA32, 0, 1, -1, 0));
    Fill(*next, 5);
    LoadStreamed(*next);
    // The device log was last cleared before the failed load, so a count of one covers both
    // textures: none from the failed upload and one from this one.
    EXPECT_EQ(1u, Logged("UploadTexture2D").size());
}
}
