// Sparse texture records against a scripted driver with sparse textures
// (llvmpipe has none): creation, tile commits and uploads, the mip tail,
// decommits and deletion.
#include <string>
#include <vector>

#include "Runtime/GfxDevice/NativeTextureMap.h"
#include "Runtime/GfxDevice/opengles/DeviceStateGLES.h"
#include "Runtime/GfxDevice/opengles/SparseTexturesGLES.h"
#include "Runtime/GfxDevice/opengles/TextureRecordGLES.h"
#include "Runtime/Image/TextureFormat.h"
#include "tests/GfxDevice/opengles/ScriptedApiFixture.h"

namespace
{
using Calls = std::vector<std::string>;

// A 128 x 128 RGBA32 texture with 64 x 64 tiles and two sparse levels.
class SparseTexturesTest : public ScriptedStateFixture
{
protected:
    void SetUp() override
    {
        // Kept for the process, as the other suites of this binary keep it.
        CreateNativeTextureMaps();
        caps.gles.hasTextureStorage = true;
        caps.hasSparseTextures = true;
        driver.extensions = {"GL_ARB_sparse_texture"};
        driver.ProvideThroughLoader("glTexPageCommitmentARB");
        driver.parameters[GL_VIRTUAL_PAGE_SIZE_X_EXT] = 64;
        driver.parameters[GL_VIRTUAL_PAGE_SIZE_Y_EXT] = 64;
        driver.parameters[GL_NUM_SPARSE_LEVELS_EXT] = 2;
        Start();
        state.Init(0, defaultVertexArray, false);
    }
    void TearDown() override
    {
        DeleteSparseTextureRecordGLES(kTexture);
        EraseTextureRecordGLES(kTexture);
    }

    Calls Commits() const { return driver.CallsStartingWith("glTexPageCommitment"); }
    Calls Uploads() const { return driver.CallsStartingWith("glTexSubImage2D"); }

    static constexpr TextureID kTexture = 5;
    DeviceStateGLES state{api};
    std::vector<uint8_t> tile = std::vector<uint8_t>(64 * 64 * 4, 1);
};
}

TEST_F(SparseTexturesTest, CreationRecordsTheTileLayoutAndCommitsTheMipTail)
{
    const SparseTextureInfo info = CreateSparseTextureGLES(state, kTexture, 128, 128, kTexFormatRGBA32, 4, 0);
    EXPECT_EQ(info.tileWidth, 64);
    EXPECT_EQ(info.tileHeight, 64);
    const SparseTextureRecordGLES* record = FindSparseTextureRecordGLES(kTexture);
    ASSERT_NE(record, nullptr);
    EXPECT_EQ(record->sparseLevels, 2);
    EXPECT_EQ(record->width, 128);
    EXPECT_EQ(Commits(), Calls{"glTexPageCommitmentARB(0xDE1, 2, 0, 0, 0, 32, 32, 1, 0x1)"});

    // A size that is not a multiple of the tile: 1 x 1, no record.
    const SparseTextureInfo refused = CreateSparseTextureGLES(state, kTexture, 100, 128, kTexFormatRGBA32, 1, 0);
    EXPECT_EQ(refused.tileWidth, 1);
    EXPECT_EQ(refused.tileHeight, 1);
    EXPECT_EQ(FindSparseTextureRecordGLES(kTexture), nullptr);
}

TEST_F(SparseTexturesTest, ATileIsCommittedThenUploadedAndATileWithoutDataIsDecommitted)
{
    CreateSparseTextureGLES(state, kTexture, 128, 128, kTexFormatRGBA32, 4, 0);
    driver.calls.clear();
    UploadSparseTextureTileGLES(state, kTexture, 1, 1, 0, tile.data(), tile.size());
    EXPECT_EQ(Commits(), Calls{"glTexPageCommitmentARB(0xDE1, 0, 64, 64, 0, 64, 64, 1, 0x1)"});
    ASSERT_EQ(Uploads().size(), 1u);
    EXPECT_EQ(Uploads()[0].rfind("glTexSubImage2D(0xDE1, 0, 64, 64, 64, 64,", 0), 0u) << Uploads()[0];

    driver.calls.clear();
    UploadSparseTextureTileGLES(state, kTexture, 1, 0, 0, nullptr, 0);
    EXPECT_EQ(Commits(), Calls{"glTexPageCommitmentARB(0xDE1, 0, 64, 0, 0, 64, 64, 1, 0x0)"});
    EXPECT_TRUE(Uploads().empty());
}

TEST_F(SparseTexturesTest, TheTileOfALevelSmallerThanATileIsUploadedAtTheLevelsSize)
{
    CreateSparseTextureGLES(state, kTexture, 128, 128, kTexFormatRGBA32, 4, 0);
    driver.calls.clear();
    // Level 2 is 32 x 32 and lies in the mip tail: no commit.
    UploadSparseTextureTileGLES(state, kTexture, 0, 0, 2, tile.data(), tile.size());
    EXPECT_TRUE(Commits().empty());
    ASSERT_EQ(Uploads().size(), 1u);
    EXPECT_EQ(Uploads()[0].rfind("glTexSubImage2D(0xDE1, 2, 0, 0, 32, 32,", 0), 0u) << Uploads()[0];

    // A tile whose data is short is refused.
    driver.calls.clear();
    UploadSparseTextureTileGLES(state, kTexture, 0, 0, 0, tile.data(), 100);
    EXPECT_TRUE(Uploads().empty());
}

TEST_F(SparseTexturesTest, AfterDeletionTileUploadsDoNothing)
{
    CreateSparseTextureGLES(state, kTexture, 128, 128, kTexFormatRGBA32, 4, 0);
    DeleteSparseTextureRecordGLES(kTexture);
    driver.calls.clear();
    UploadSparseTextureTileGLES(state, kTexture, 0, 0, 0, tile.data(), tile.size());
    EXPECT_TRUE(driver.calls.empty());
}
