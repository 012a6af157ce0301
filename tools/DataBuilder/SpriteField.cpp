/*
 * Builds a data set around one grid of identical sprites, going from the managers to the shared
 * texture and sprite and then to the scene's renderers. AddSpriteFieldData drives the order: the
 * managers come before the built-in resources, and the texture before the sprite that points at
 * it. The grid and pixel functions depend on nothing but their arguments and the header's
 * constants, so a caller can work out where a sprite lies or what a pixel holds without a builder.
 */
#include "tools/DataBuilder/SpriteField.h"

#include <algorithm>
#include <cmath>

#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/GameObject/GameObject.h"
#include "Runtime/GameObject/TagManager.h"
#include "Runtime/Image/TextureFormat.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Mesh/SpriteRenderer.h"
#include "Runtime/Settings/QualitySettings.h"
#include "Runtime/Textures/Sprite.h"
#include "Runtime/Textures/Texture2D.h"
#include "Runtime/Transform/Transform.h"
#include "Runtime/Utilities/StringUtilities.h"
#include "tools/DataBuilder/BuiltinResources.h"
#include "tools/DataBuilder/PlayerDataBuilder.h"
#include "tools/DataBuilder/PlayerDataContent.h"

namespace PlayerData
{
// Solves columns / rows = view width / view height for columns * rows = count, rounded up. For 100
// sprites: sqrt(100 * 10.24 / 7.68) is about 11.55, so 12 columns. A count of 1 already gives 2,
// so the lower bound of 1 matters for a count of 0, where it keeps the callers' division by
// columns defined.
int32_t GetSpriteFieldColumns(int32_t count)
{
    const double columns = std::ceil(std::sqrt(double(count) * kSpriteFieldViewWidth / kSpriteFieldViewHeight));
    return std::max(1, int32_t(columns));
}

// Index 0 is the bottom left cell, and x runs fastest. With 100 sprites there are 12 columns and
// (100 + 11) / 12 = 9 rows, the last holding 4 sprites; index 13 is column 1 of row 1. The count
// must be at least 1, or rows is 0 and stepY divides by it.
void GetSpriteFieldPosition(int32_t count, int32_t index, float& x, float& y)
{
    const int32_t columns = GetSpriteFieldColumns(count);
    const int32_t rows = (count + columns - 1) / columns;
    const float stepX = kSpriteFieldViewWidth / float(columns);
    const float stepY = kSpriteFieldViewHeight / float(rows);
    x = -kSpriteFieldViewWidth / 2 + stepX * (float(index % columns) + 0.5f);
    y = -kSpriteFieldViewHeight / 2 + stepY * (float(index / columns) + 0.5f);
}

void GetSpriteFieldTexturePixel(int32_t x, int32_t y, uint8_t rgba[4])
{
    // Distances are taken from pixel centres, in units of the radius: x = 0 gives (0.5 - 32) / 32
    // = -0.984. The disc is therefore symmetric about the middle of the texture.
    const float half = kSpriteFieldTextureSide / 2.0f;
    const float dx = (float(x) + 0.5f - half) / half;
    const float dy = (float(y) + 0.5f - half) / half;
    const float distance = std::sqrt(dx * dx + dy * dy);
    // Opaque inside 0.7 of the radius, then fading to nothing at the edge.
    const float alpha = std::clamp((1.0f - distance) / 0.3f, 0.0f, 1.0f);
    // Red runs from 120 to 246 and green from 240 down to 114 over the 64 pixels. A side above 68
    // would push red past 255 and wrap it.
    rgba[0] = uint8_t(120 + x * 2);
    rgba[1] = uint8_t(240 - y * 2);
    rgba[2] = 90;
    rgba[3] = uint8_t(std::lround(alpha * 255.0f));
}

namespace
{
Texture2D* AddSpriteFieldTexture(PlayerDataBuilder& builder)
{
    constexpr int32_t kSide = kSpriteFieldTextureSide;
    Texture2D* texture = builder.Produce<Texture2D>();
    if (texture == nullptr || !texture->InitTexture(kSide, kSide, kTexFormatRGBA32, 0, 1, -1, 0))
        return nullptr;
    texture->SetName("Sprite Field");
    ImageReference level;
    if (!texture->GetWriteImageReference(level, 0, 0))
        return nullptr;
    for (int32_t y = 0; y < kSide; ++y)
        for (int32_t x = 0; x < kSide; ++x)
            GetSpriteFieldTexturePixel(x, y, level.GetRowPtr(y) + x * 4);
    texture->UpdateImageDataDontTouchMipmap();
    // Identifier 2 is also the sample set's checker texture in the same file, so one builder
    // cannot hold both sets' textures under their fixed identifiers. Any other identifier coming
    // back counts as a failure.
    if (builder.Place(kFirstSharedAssetsFile, texture, kSpriteFieldTextureIdentifier) != kSpriteFieldTextureIdentifier)
        return nullptr;
    return texture;
}

Sprite* AddSpriteFieldSprite(PlayerDataBuilder& builder, Texture2D& texture)
{
    Sprite* sprite = builder.Produce<Sprite>();
    if (sprite == nullptr)
        return nullptr;
    const float side = float(kSpriteFieldTextureSide);
    // Half the quad's width: 64 / 200 / 2 = 0.16 units.
    const float extent = side / kSpriteFieldPixelsToUnits / 2;
    sprite->SetName("Sprite Field");
    sprite->SetRect(Rectf(0, 0, side, side));
    sprite->SetPixelsToUnits(kSpriteFieldPixelsToUnits);
    SpriteRenderData& data = sprite->GetRenderData();
    data.texture = &texture;
    data.textureRect = Rectf(0, 0, side, side);
    // Texels from unit positions: u = x * pixels-to-units + side / 2.
    data.uvTransform = Vector4f(kSpriteFieldPixelsToUnits, side / 2, kSpriteFieldPixelsToUnits, side / 2);
    SharedSpriteRenderData& mesh = *data.GetSharedData();
    const float corners[4][2] = {{-1.0f, -1.0f}, {1.0f, -1.0f}, {1.0f, 1.0f}, {-1.0f, 1.0f}};
    for (const auto& corner : corners)
    {
        SpriteVertex vertex{};
        vertex.pos = Vector3f(corner[0] * extent, corner[1] * extent, 0.0f);
        vertex.uv = Vector2f((corner[0] + 1.0f) / 2, (corner[1] + 1.0f) / 2);
        mesh.vertices.push_back(vertex);
    }
    // Two triangles sharing the diagonal from corner 0 to corner 2, both wound the same way.
    mesh.indices = {0, 1, 2, 2, 3, 0};
    if (builder.Place(kFirstSharedAssetsFile, sprite, kSpriteFieldSpriteIdentifier) != kSpriteFieldSpriteIdentifier)
        return nullptr;
    return sprite;
}

bool AddSpriteFieldCamera(PlayerDataBuilder& builder)
{
    GameObject* gameObject = builder.AddGameObject(kFirstSceneFile, "Main Camera");
    Camera* camera = gameObject != nullptr ? static_cast<Camera*>(builder.AddComponent(gameObject, kClassCamera))
                                           : nullptr;
    if (camera == nullptr)
        return false;
    // Ten units in front of the sprites' z = 0 plane, which puts them between the near and far
    // distances set below.
    gameObject->QueryComponent<Transform>()->SetPosition(Vector3f(0.0f, 0.0f, -10.0f));
    camera->SetOrthographic(true);
    // The orthographic size is half the view's height, 3.84. The width follows the screen's shape,
    // so the grid's 10.24 units fill the view exactly at 4:3.
    camera->SetOrthographicSize(kSpriteFieldViewHeight / 2);
    camera->SetNear(0.3f);
    camera->SetFar(100.0f);
    uint8_t rgba[4];
    GetMainCameraBackground(rgba);
    camera->SetClearFlags(kCameraClearSolidColor);
    camera->SetBackgroundColor(ColorRGBAf(rgba[0] / 255.0f, rgba[1] / 255.0f, rgba[2] / 255.0f, rgba[3] / 255.0f));
    gameObject->SetTag(kMainCameraTag);
    gameObject->Activate();
    return true;
}
}

bool AddSpriteFieldData(PlayerDataBuilder& builder, int32_t count)
{
    if (count < 1 || count > kSpriteFieldMaxCount)
    {
        ErrorString(FormatString("Data builder: a sprite field of %d sprites (1 to %d).", count, kSpriteFieldMaxCount));
        return false;
    }
    // Steps joined with &= run even after an earlier one has failed, and the result is tested
    // once, before any sprite is added. On failure the builder keeps what was already placed.
    bool ok = AddGlobalGameManagers(builder);
    QualitySettings* quality = dynamic_object_cast<QualitySettings>(
        builder.FindPlaced(kGlobalGameManagersFile, int64_t(ManagerContext::kQualitySettings) + 1));
    if (quality != nullptr)
        quality->SetCurrentIndexForWriting(kSpriteFieldQualityLevel);
    // After the managers: the ScriptMapper lists the built-in shaders.
    ok &= AddBuiltinResources(builder, GetBuiltinShaderFolder());
    ok &= AddLevelManagers(builder) && AddSpriteFieldCamera(builder);
    ok &= AddFirstSharedAssetsPreloadData(builder);
    Texture2D* texture = AddSpriteFieldTexture(builder);
    Sprite* sprite = texture != nullptr ? AddSpriteFieldSprite(builder, *texture) : nullptr;
    Object* material = builder.FindPlaced(kBuiltinResourcesFile, kSpritesDefaultMaterialIdentifier);
    if (!ok || sprite == nullptr || material == nullptr)
    {
        ErrorString("Data builder: the sprite field needs its managers, camera, texture, sprite and the default "
                    "sprite material.");
        return false;
    }
    const PPtr<Material> spriteMaterial = PPtr<Material>::FromInstanceID(material->GetInstanceID());
    // The renderers share one sprite and one material by instance ID, so the count changes only
    // the number of game objects and components, not the textures or meshes.
    for (int32_t i = 0; i < count; ++i)
    {
        GameObject* gameObject = builder.AddGameObject(kFirstSceneFile, "Sprite");
        SpriteRenderer* renderer =
            gameObject != nullptr
                ? static_cast<SpriteRenderer*>(builder.AddComponent(gameObject, kClassSpriteRenderer))
                : nullptr;
        if (renderer == nullptr)
            return false;
        float x = 0.0f;
        float y = 0.0f;
        GetSpriteFieldPosition(count, i, x, y);
        gameObject->QueryComponent<Transform>()->SetPosition(Vector3f(x, y, 0.0f));
        renderer->SetSharedMaterial(spriteMaterial);
        renderer->SetSprite(sprite->GetInstanceID());
        gameObject->Activate();
    }
    return true;
}
}
