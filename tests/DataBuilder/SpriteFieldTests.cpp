// The sprite field data set read back: its sprites, their shared sprite and
// material, the camera that frames them, its quality level; counts out of
// range are refused.
#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <string>
#include <vector>

#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/GameObject/GameObject.h"
#include "Runtime/Mesh/SpriteRenderer.h"
#include "Runtime/Settings/QualitySettings.h"
#include "Runtime/Textures/Sprite.h"
#include "Runtime/Textures/Texture2D.h"
#include "Runtime/Transform/Transform.h"
#include "tests/DataBuilder/DataSetReader.h"
#include "tests/Support/LogCapture.h"
#include "tools/DataBuilder/BuiltinResources.h"
#include "tools/DataBuilder/PlayerDataBuilder.h"
#include "tools/DataBuilder/PlayerDataContent.h"
#include "tools/DataBuilder/SpriteField.h"

// Builds the data set in memory, reads it back through DataSetReader and checks that the links
// between its objects survive: texture to sprite, sprite and material to each renderer.
TEST(SpriteField, ItsSpritesShareOneSpriteAndMaterialInsideTheOrthographicCamerasView)
{
    constexpr int32_t kCount = 7;
    std::map<std::string, std::vector<uint8_t>> files;
    {
        // The builder lives in this inner scope, so it is gone before the reader starts and
        // everything below comes from the written bytes.
        PlayerDataBuilder builder;
        ASSERT_TRUE(PlayerData::AddSpriteFieldData(builder, kCount));
        for (const std::string& name : builder.GetFileNames())
            ASSERT_TRUE(builder.WriteFile(name, files[name])) << name;
    }
    DataSetReader data(files);
    ASSERT_TRUE(data.AllOpened());

    // In this file a manager's identifier is its context index plus one, hence the + 1.
    const QualitySettings* quality = data.Find<QualitySettings>(PlayerData::kGlobalGameManagersFile,
                                                                ManagerContext::kQualitySettings + 1);
    ASSERT_NE(nullptr, quality);
    EXPECT_EQ(0, quality->GetCurrent().antiAliasing);
    const Texture2D* texture =
        data.Find<Texture2D>(PlayerData::kFirstSharedAssetsFile, PlayerData::kSpriteFieldTextureIdentifier);
    ASSERT_NE(nullptr, texture);
    EXPECT_EQ(PlayerData::kSpriteFieldTextureSide, texture->GetDataWidth());
    EXPECT_FALSE(texture->HasMipMap());
    const Sprite* sprite =
        data.Find<Sprite>(PlayerData::kFirstSharedAssetsFile, PlayerData::kSpriteFieldSpriteIdentifier);
    ASSERT_NE(nullptr, sprite);
    // The pointers are compared, so the sprite's texture reference must resolve to the very object
    // found above, not to an equal copy.
    EXPECT_EQ(texture, static_cast<const Texture2D*>(sprite->GetRenderData().texture));
    // The material is looked up as a plain Object because just its instance ID is needed, to
    // compare with each renderer's material.
    const Object* material =
        data.Find<Object>(PlayerData::kBuiltinResourcesFile, PlayerData::kSpritesDefaultMaterialIdentifier);
    ASSERT_NE(nullptr, material);

    int32_t sprites = 0;
    int32_t cameras = 0;
    const float halfWidth = PlayerData::kSpriteFieldViewWidth / 2;
    // An orthographic size is half the height of the view, so this one value checks the camera and
    // also bounds the sprites' y.
    const float halfHeight = PlayerData::kSpriteFieldViewHeight / 2;
    // The walk covers all objects of the scene file; those that are not game objects come back
    // null and are skipped.
    for (const SerializedFile::ObjectInfo& info : data.GetFile(PlayerData::kFirstSceneFile)->GetObjects())
    {
        GameObject* gameObject = data.Find<GameObject>(PlayerData::kFirstSceneFile, info.pathID);
        if (gameObject == nullptr)
            continue;
        EXPECT_TRUE(gameObject->IsActive()) << gameObject->GetName();
        if (const Camera* camera = gameObject->QueryComponent<Camera>())
        {
            ++cameras;
            EXPECT_TRUE(camera->GetOrthographic());
            EXPECT_FLOAT_EQ(halfHeight, camera->GetOrthographicSize());
        }
        const SpriteRenderer* renderer = gameObject->QueryComponent<SpriteRenderer>();
        if (renderer == nullptr)
            continue;
        EXPECT_EQ(sprite->GetInstanceID(), renderer->GetSpriteID());
        ASSERT_EQ(1, renderer->GetMaterialCount());
        EXPECT_EQ(material->GetInstanceID(), renderer->GetMaterial(0).GetInstanceID());
        float x = 0.0f;
        float y = 0.0f;
        // The running count doubles as the sprite's index, so the file must hold the sprites in
        // position order: the first one found is compared with position 0, the seventh with
        // position 6.
        PlayerData::GetSpriteFieldPosition(kCount, sprites, x, y);
        const Vector3f position = gameObject->QueryComponent<Transform>()->GetPosition();
        EXPECT_FLOAT_EQ(x, position.x) << "sprite " << sprites;
        EXPECT_FLOAT_EQ(y, position.y) << "sprite " << sprites;
        // The bounds are strict and apply to the sprite's centre, taking the view as centred on
        // the origin.
        EXPECT_LT(std::abs(position.x), halfWidth);
        EXPECT_LT(std::abs(position.y), halfHeight);
        ++sprites;
    }
    // Without this total, a scene with no sprites would pass, since the checks in the loop would
    // not run.
    EXPECT_EQ(kCount, sprites);
    EXPECT_EQ(1, cameras);
}

TEST(SpriteField, CountsOutOfRangeAreRefused)
{
    // Zero, a negative count and the first count above the maximum are the cases on either side of
    // the accepted range.
    for (int32_t count : {0, -3, PlayerData::kSpriteFieldMaxCount + 1})
    {
        PlayerDataBuilder builder;
        // A fresh capture for each count keeps the expected number of messages at one instead of
        // letting it grow to 1, 2, 3.
        LogCapture log;
        EXPECT_FALSE(PlayerData::AddSpriteFieldData(builder, count)) << count;
        EXPECT_EQ(1u, log.Messages().size()) << count;
    }
}
