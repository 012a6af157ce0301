/*
 * Fills a PlayerDataBuilder with a small playable data set, then writes what goes beside it: the
 * application info and the script assemblies. AddPlayerData shows the order the steps need. The
 * scene comes first and leaves pointers to its speaker, sprite renderers and probe in file-level
 * variables; the texture, clip and sprite steps make the assets, connect them to those objects and
 * clear the pointers. Those variables belong to one builder at a time. Many objects sit under
 * fixed identifiers, by which later steps find them again, so a placement that returns another
 * number counts as a failure.
 */
#include "tools/DataBuilder/PlayerDataContent.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <system_error>

#include "Runtime/Audio/AudioClip.h"
#include "Runtime/Audio/AudioSource.h"
#include "Runtime/Audio/banks/writer/SampleBankWriter.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/GameObject/GameObject.h"
#include "Runtime/GameObject/TagManager.h"
#include "Runtime/Lighting/ReflectionProbe.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Mesh/SpriteRenderer.h"
#include "Runtime/Mono/MonoManager.h"
#include "Runtime/PersistentManager/PreloadData.h"
#include "Runtime/Settings/BuildSettings.h"
#include "Runtime/Settings/PlayerSettings.h"
#include "Runtime/Image/TextureFormat.h"
#include "Runtime/Textures/Cubemap.h"
#include "Runtime/Textures/Sprite.h"
#include "Runtime/Textures/Texture2D.h"
#include "Runtime/Transform/Transform.h"
#include "Runtime/UI/Canvas.h"
#include "Runtime/Utilities/BundleInfo.h"
#include "Runtime/Utilities/StringUtilities.h"
#include "tools/DataBuilder/BuiltinResources.h"
#include "tools/DataBuilder/PlayerDataBuilder.h"

namespace PlayerData
{
const char* const kGlobalGameManagersFile = "globalgamemanagers";
const char* const kGlobalGameManagersAssetsFile = "globalgamemanagers.assets";
const char* const kFirstSceneFile = "level0";
const char* const kFirstSharedAssetsFile = "sharedassets0.assets";
// Texture and sprite share a name; code tells them apart by their identifiers in the shared assets
// file.
const char* const kCheckerTextureName = "Checker";
const char* const kCheckerSpriteName = "Checker";
const char* const kForegroundSortingLayerName = "Foreground";
const char* const kToneClipName = "Tone";
// Used twice, as the name of the raw file and as the source stored in the clip. The two must match
// for the clip to find its samples.
const char* const kToneBankFile = "sharedassets0.sound";
// Likewise both the raw file's name and the path stored in each streamed texture.
const char* const kTextureStreamFile = "sharedassets0.texels";
const char* const kWideCheckerName = "Checker Wide";
const char* const kCheckerCubeName = "Checker Cube";
const char* const kBlocksCheckerName = "Checker Blocks";
const char* const kFirstScenePath = "Assets/level0.scene";
const char* const kManagedFolder = "Managed";
const char* const kBundleIdentifier = "com.tavix.arcade";

const std::vector<std::string>& GetScriptAssemblyNames()
{
    // One list feeds both the mono manager and the copying of assemblies, so the data names the
    // files that lie in the managed folder.
    static const std::vector<std::string> s_Names = {"TavixEngine.dll", "TavixEngine.UI.dll"};
    return s_Names;
}

namespace
{
// Copied into the build settings when that manager is produced. A later SetGraphicsAPIs does not
// reach managers already made.
std::vector<int32_t> s_GraphicsAPIs = {16, 11, 8};
// Read while textures are made, so it has to be set before AddTextures.
bool s_StreamTextures = false;
// Read by both AddFirstScene and AddTextures and must not change in between. Switched off after
// the scene, it would leave a wide renderer without its texture, and AddSprites would fail.
bool s_TextureKinds = false;
}

void SetStreamTextures(bool stream)
{
    s_StreamTextures = stream;
}

void SetTextureKinds(bool add)
{
    s_TextureKinds = add;
}

void SetGraphicsAPIs(const std::vector<int32_t>& renderers)
{
    s_GraphicsAPIs = renderers;
}

namespace
{
void SetUpPlayerSettings(Object& object)
{
    PlayerSettings& settings = static_cast<PlayerSettings&>(object);
    settings.companyName = "Tavix";
    settings.productName = "Tavix Arcade";
    // WriteApplicationInfo reads the identifier back from these settings, so the info and the data
    // carry the same one.
    settings.bundleIdentifier = kBundleIdentifier;
}

void SetUpBuildSettings(Object& object)
{
    BuildSettings& settings = static_cast<BuildSettings&>(object);
    settings.scenes.assign(1, kFirstScenePath);
    settings.m_Version = "5.3.2p4";
    settings.m_GraphicsAPIs = s_GraphicsAPIs;
    settings.SortHashTables();
}

void SetUpTagManager(Object& object)
{
    // The flipped and the tinted sprite name this layer by its ID, so the tag manager has to
    // define it under the same one.
    static_cast<TagManager&>(object).AddSortingLayer(kForegroundSortingLayerName, kForegroundSortingLayerID);
}

void SetUpMonoManager(Object& object)
{
    static_cast<MonoManager&>(object).m_AssemblyNames = GetScriptAssemblyNames();
}

// Content beyond a manager's defaults, by class. One line per manager that
// needs it.
struct ManagerContent
{
    // The class must match the type that the function casts to, since the casts in the set-up
    // functions are unchecked.
    ClassID classID;
    void (*setUp)(Object& manager);
};
const ManagerContent kManagerContent[] = {
    {kClassPlayerSettings, &SetUpPlayerSettings},
    {kClassBuildSettings, &SetUpBuildSettings},
    {kClassMonoManager, &SetUpMonoManager},
    {kClassTagManager, &SetUpTagManager},
};

bool IsProducible(ClassID classID)
{
    // Asked before Produce, which logs an error for such classes. A manager that this build lacks
    // is thus passed over quietly.
    const Object::RTTI* rtti = Object::ClassIDToRTTI(classID);
    return rtti != nullptr && !rtti->isAbstract && rtti->factory != nullptr;
}

// The manager of a context slot, or null when this build has no class for it.
Object* ProduceManager(PlayerDataBuilder& builder, int32_t slot)
{
    const ClassID classID = GetManagerContext().m_ManagerClassIDs[slot];
    if (classID == kClassIDNone || !IsProducible(classID))
        return nullptr;
    Object* manager = builder.Produce(classID);
    if (manager == nullptr)
        return nullptr;
    // Runs right after Produce has reset the manager, so these values replace the defaults.
    for (const ManagerContent& content : kManagerContent)
    {
        if (content.classID == classID)
            content.setUp(*manager);
    }
    return manager;
}

bool AddPreloadData(PlayerDataBuilder& builder, const char* fileName)
{
    // Preload data sits under identifier 1 of its file. It fails if that number is taken, so a
    // file can receive it only once.
    PreloadData* preload = builder.Produce<PreloadData>();
    return preload != nullptr && builder.Place(fileName, preload, 1) == 1;
}
}

namespace
{
// A solid background the frames of level 0 can be checked against.
void SetUpMainCameraClear(GameObject& gameObject)
{
    // Components are added before a set-up function runs, so the camera is there when the table
    // row lists it; without one the object stays as it is.
    Camera* camera = static_cast<Camera*>(gameObject.QueryComponentExactClassID(kClassCamera));
    if (camera == nullptr)
        return;
    uint8_t rgba[4];
    GetMainCameraBackground(rgba);
    camera->SetClearFlags(kCameraClearSolidColor);
    // Bytes become fractions of 255: the background 51, 102, 153, 255 turns into 0.2, 0.4, 0.6 and
    // 1. Taking it from GetMainCameraBackground gives a check of the frames the same source.
    camera->SetBackgroundColor(ColorRGBAf(rgba[0] / 255.0f, rgba[1] / 255.0f, rgba[2] / 255.0f, rgba[3] / 255.0f));
}

// Active and tagged: level0 renders through it and scripts find it as the
// main camera.
void SetUpMainCamera(GameObject& gameObject)
{
    gameObject.SetTag(kMainCameraTag);
    SetUpMainCameraClear(gameObject);
    gameObject.Activate();
}

// The scene's speaker, until the tone clip it plays on awake is made.
// Active: a source on an inactive object never awakes, so never plays.
AudioSource* s_Speaker = nullptr;

void SetUpSpeaker(GameObject& gameObject)
{
    s_Speaker = static_cast<AudioSource*>(gameObject.QueryComponentExactClassID(kClassAudioSource));
    gameObject.Activate();
}

// The scene's sprite renderers, until the checker sprite they draw is made.
std::vector<SpriteRenderer*> s_SpriteRenderers;

// An active sprite renderer at the position (in front of the main camera,
// which looks along +z from the origin), scaled up by scale.
SpriteRenderer* SetUpSpriteRenderer(GameObject& gameObject, const Vector3f& position, float scale)
{
    // Returns null when the object has no sprite renderer, and then nothing is moved, activated or
    // remembered.
    SpriteRenderer* renderer =
        static_cast<SpriteRenderer*>(gameObject.QueryComponentExactClassID(kClassSpriteRenderer));
    if (renderer == nullptr)
        return nullptr;
    if (Transform* transform = gameObject.QueryComponent<Transform>())
    {
        transform->SetPosition(position);
        // The depth scale stays 1, as the sprite is a flat quad.
        transform->SetLocalScale(Vector3f(scale, scale, 1.0f));
    }
    gameObject.Activate();
    // Sprite and material do not exist yet. AddSprites walks this list and assigns both.
    s_SpriteRenderers.push_back(renderer);
    return renderer;
}

// With the texture kinds: the wide checker's renderer and the probe that
// holds the cube map, until their assets are made.
SpriteRenderer* s_WideRenderer = nullptr;
// Set by AddFirstScene, used and cleared by AddTextures.
ReflectionProbe* s_Probe = nullptr;

// Left, on the default sorting layer.
void SetUpCheckerSprite(GameObject& gameObject)
{
    // The sprite is one unit wide, so at scale 1.5 it covers x from -1.65 to -0.15. The flipped
    // one covers -0.75 to 0.75, and the two overlap between -0.75 and -0.15.
    SetUpSpriteRenderer(gameObject, Vector3f(-0.9f, 0.0f, 5.0f), 1.5f);
}

// Overlapping the first one and further away, yet drawn over it: its
// sorting layer comes later. Mirrored, the checker's squares swap colours.
void SetUpFlippedSprite(GameObject& gameObject)
{
    if (SpriteRenderer* renderer = SetUpSpriteRenderer(gameObject, Vector3f(0.0f, 0.3f, 6.0f), 1.5f))
    {
        // The texture has four squares in a row, an even number, so mirroring puts a dark square
        // where a light one was: texel 0 is light and texel 7 dark in the first row.
        renderer->SetFlipX(true);
        renderer->SetSortingLayerID(int32_t(kForegroundSortingLayerID));
    }
}

// Over the flipped one (a later order on its layer), tinted and half see-through.
void SetUpTintedSprite(GameObject& gameObject)
{
    if (SpriteRenderer* renderer = SetUpSpriteRenderer(gameObject, Vector3f(0.9f, -0.3f, 5.0f), 1.5f))
    {
        renderer->SetColor(ColorRGBAf(1.0f, 0.4f, 0.4f, 0.6f));
        renderer->SetSortingLayerID(int32_t(kForegroundSortingLayerID));
        // Both sprites share the foreground layer, and the flipped one keeps its default order, so
        // the order decides where they overlap, x from 0.15 to 0.75.
        renderer->SetSortingOrder(1);
    }
}

void SetUpOverlayCanvas(GameObject& gameObject)
{
    if (UI::Canvas* canvas = static_cast<UI::Canvas*>(gameObject.QueryComponentExactClassID(kClassCanvas)))
        canvas->SetRenderMode(UI::kRenderModeOverlay);
}
}

const std::vector<SceneObject>& GetFirstSceneObjects()
{
    // The second value is the parent's index in this list, or -1 for a root: "Player" names 1,
    // which is "Game". Parents have to stand before their children. Identifiers in the scene file
    // follow the list as well: each row takes one for the game object, one for the transform and
    // one per component, so a row inserted in the middle shifts those after it.
    static const std::vector<SceneObject> s_Objects = {
        {"Main Camera", -1, {kClassCamera}, kClassTransform, &SetUpMainCamera},
        {"Game", -1, {}},
        {"Player", 1, {}},
        // An overlay canvas with a group, so that scene loads and the scene
        // fuzzing meet the canvas layer.
        {"Canvas", -1, {kClassCanvas, kClassCanvasGroup}, kClassRectTransform, &SetUpOverlayCanvas},
        // A source playing the tone clip on awake, so the player's frames
        // meet sources and the scene fuzzing meets their stored form.
        {"Speaker", -1, {kClassAudioSource}, kClassTransform, &SetUpSpeaker},
        {"Checker", -1, {kClassSpriteRenderer}, kClassTransform, &SetUpCheckerSprite},
        {"Checker Flipped", -1, {kClassSpriteRenderer}, kClassTransform, &SetUpFlippedSprite},
        {"Checker Tinted", -1, {kClassSpriteRenderer}, kClassTransform, &SetUpTintedSprite},
    };
    return s_Objects;
}

bool AddGlobalGameManagers(PlayerDataBuilder& builder)
{
    bool ok = true;
    for (int32_t slot = 0; slot < ManagerContext::kGlobalManagerCount; ++slot)
    {
        Object* manager = ProduceManager(builder, slot);
        // The identifier is the slot plus one, even when slots are skipped: if slot 3 has no
        // class, 4 stays unused and slot 4 still gets 5. WriteApplicationInfo finds the player
        // settings by this rule.
        if (manager != nullptr)
            ok &= builder.Place(kGlobalGameManagersFile, manager, int64_t(slot) + 1) == int64_t(slot) + 1;
    }
    ok &= AddPreloadData(builder, kGlobalGameManagersAssetsFile);
    return ok;
}

bool AddLevelManagers(PlayerDataBuilder& builder)
{
    bool ok = true;
    for (int32_t slot = ManagerContext::kGlobalManagerCount; slot < ManagerContext::kManagerCount; ++slot)
    {
        Object* manager = ProduceManager(builder, slot);
        // Level managers take the next free identifier instead, so a skipped slot leaves no gap.
        if (manager != nullptr)
            ok &= builder.Place(kFirstSceneFile, manager) != 0;
    }
    return ok;
}

bool AddFirstSharedAssetsPreloadData(PlayerDataBuilder& builder)
{
    // For a data set that goes without AddFirstScene, which adds the same object itself. Calling
    // both fails, as identifier 1 is then taken.
    return AddPreloadData(builder, kFirstSharedAssetsFile);
}

bool AddFirstScene(PlayerDataBuilder& builder)
{
    // The managers go in before the game objects and so take the lower identifiers of the scene
    // file.
    bool ok = AddLevelManagers(builder);

    const std::vector<SceneObject>& objects = GetFirstSceneObjects();
    // Runs parallel to the list, so a parent index can be used directly; an object that could not
    // be made stays null.
    std::vector<GameObject*> made(objects.size(), nullptr);
    for (size_t i = 0; i < objects.size(); ++i)
    {
        const SceneObject& spec = objects[i];
        // A parent that comes later or could not be made gives null. The child is then still added
        // as a root, but the scene counts as failed.
        GameObject* parent = spec.parent >= 0 && size_t(spec.parent) < i ? made[size_t(spec.parent)] : nullptr;
        if (spec.parent >= 0 && parent == nullptr)
        {
            ErrorString(FormatString("Data builder: the parent of \"%s\" must come before it.", spec.name));
            ok = false;
        }
        made[i] = builder.AddGameObject(kFirstSceneFile, spec.name, parent, spec.transformClass);
        if (made[i] == nullptr)
        {
            ok = false;
            continue;
        }
        // Components come before the set-up function, which looks them up on the object.
        for (ClassID component : spec.components)
            ok &= builder.AddComponent(made[i], component) != nullptr;
        if (spec.setUp != nullptr)
            spec.setUp(*made[i]);
    }
    if (s_TextureKinds)
    {
        // Below the others, clear of the corners and the top row the
        // screenshot test reads; the probe keeps the baked cube map loaded.
        GameObject* wide = builder.AddGameObject(kFirstSceneFile, kWideCheckerName, nullptr, kClassTransform);
        GameObject* probe = builder.AddGameObject(kFirstSceneFile, "Reflection Probe", nullptr, kClassTransform);
        if (wide == nullptr || probe == nullptr || builder.AddComponent(wide, kClassSpriteRenderer) == nullptr ||
            builder.AddComponent(probe, kClassReflectionProbe) == nullptr)
            ok = false;
        else
        {
            s_WideRenderer = SetUpSpriteRenderer(*wide, Vector3f(0.0f, -1.3f, 5.0f), 1.5f);
            // SetUpSpriteRenderer has just put this renderer at the end of the shared list. It is
            // taken off again because AddSprites would give it the square checker; the wide sprite
            // reaches it through s_WideRenderer.
            s_SpriteRenderers.pop_back();
            s_Probe = static_cast<ReflectionProbe*>(probe->QueryComponentExactClassID(kClassReflectionProbe));
            // The probe has no set-up function in the table, so it is activated here.
            probe->Activate();
        }
    }

    ok &= AddPreloadData(builder, kFirstSharedAssetsFile);
    return ok;
}

void GetMainCameraBackground(uint8_t rgba[4])
{
    rgba[0] = 51;
    rgba[1] = 102;
    rgba[2] = 153;
    rgba[3] = 255;
}

void GetCheckerTexturePixel(int32_t x, int32_t y, uint8_t rgba[4])
{
    // Squares are two texels wide: (0, 0) sums to 0 and is light, (2, 0) sums to 1 and is dark,
    // (2, 2) sums to 2 and is light again.
    const bool light = ((x / 2) + (y / 2)) % 2 == 0;
    rgba[0] = light ? 240 : 30;
    rgba[1] = light ? 200 : 60;
    rgba[2] = light ? 40 : 150;
    rgba[3] = 255;
}

namespace
{
// The bytes of the stream file, and the textures whose pixels go there.
struct TextureStream
{
    std::vector<uint8_t> bytes;

    // Copies the pixels as they are at this moment, so it must follow the last change to them, the
    // rebuilt smaller levels included. With streaming off it does nothing and the pixels stay in
    // the texture.
    void Keep(Texture2D& texture)
    {
        if (!s_StreamTextures)
            return;
        const SharedTextureData& data = *texture.GetTextureData();
        const size_t size = data.GetImagesByteSize();
        StreamingInfo stream;
        // The offset is the length of the stream before this texture is appended. If the first
        // texture took 340 bytes, the second starts at 340.
        stream.offset = uint32_t(bytes.size());
        stream.size = uint32_t(size);
        stream.path = kTextureStreamFile;
        bytes.insert(bytes.end(), data.GetData().begin(), data.GetData().begin() + size);
        texture.KeepPixelsInStreamFile(stream);
    }
};

// Checker pixels into level 0 of an image, tinted by the image's index.
bool FillChecker(Texture2D& texture, int32_t image)
{
    ImageReference level;
    if (!texture.GetWriteImageReference(level, image, 0))
        return false;
    // Only the largest level is filled; callers rebuild the smaller ones from it.
    for (int32_t y = 0; y < level.GetHeight(); ++y)
        for (int32_t x = 0; x < level.GetWidth(); ++x)
        {
            // Four bytes per pixel, so this fits the RGBA32 textures only and not the
            // block-compressed one.
            uint8_t* pixel = level.GetRowPtr(y) + x * 4;
            GetCheckerTexturePixel(x, y, pixel);
            // Image 0 is XORed with 0 and stays the plain checker. Image 1 changes green by 40, so
            // 200 becomes 224; image 3 changes red by 120, so 240 becomes 136. The six faces of a
            // cube thus differ from each other.
            pixel[image % 3] = uint8_t(pixel[image % 3] ^ uint8_t(40 * image));
        }
    return true;
}
}

bool AddTextures(PlayerDataBuilder& builder)
{
    // Eight texels make four squares of two along each side.
    constexpr int32_t kSide = 8;
    TextureStream stream;
    Texture2D* texture = builder.Produce<Texture2D>();
    if (texture == nullptr || !texture->InitTexture(kSide, kSide, kTexFormatRGBA32, kTextureCreateMipMap, 1, -1, 0))
        return false;
    texture->SetName(kCheckerTextureName);
    if (!FillChecker(*texture, 0))
        return false;
    // Has to follow the fill, as the smaller levels are computed from the largest, and has to
    // precede Keep, which copies them all.
    texture->RebuildMipMap();
    stream.Keep(*texture);
    if (builder.Place(kFirstSharedAssetsFile, texture, kCheckerTextureIdentifier) != kCheckerTextureIdentifier)
        return false;
    if (s_TextureKinds)
    {
        Texture2D* wide = builder.Produce<Texture2D>();
        Cubemap* cube = builder.Produce<Cubemap>();
        if (wide == nullptr || cube == nullptr ||
            !wide->InitTexture(kWideCheckerSize[0], kWideCheckerSize[1], kTexFormatRGBA32, kTextureCreateMipMap, 1,
                               -1, 0) ||
            !cube->InitTexture(16, 16, kTexFormatRGBA32, kTextureCreateMipMap, 6, -1, 0) || !FillChecker(*wide, 0))
            return false;
        wide->SetName(kWideCheckerName);
        wide->RebuildMipMap();
        cube->SetName(kCheckerCubeName);
        // A face is an image of the cube map, so its index also picks the tint.
        for (int32_t face = 0; face < 6; ++face)
            if (!FillChecker(*cube, face))
                return false;
        cube->RebuildMipMap();
        // Sides that are not whole blocks: the device takes only a copy of
        // whole blocks, which its pixels are too few to fill.
        Texture2D* blocks = builder.Produce<Texture2D>();
        // At 4 by 4 texels a block, 10 by 6 needs 3 by 2 blocks, which cover 12 by 8. It is made
        // without smaller levels.
        if (blocks == nullptr || !blocks->InitTexture(10, 6, kTexFormatETC2_RGBA8, 0, 1, -1, 0))
            return false;
        blocks->SetName(kBlocksCheckerName);
        dynamic_array<uint8_t>& blockBytes = blocks->GetWritableTextureData()->GetData();
        // A byte pattern instead of encoded checkers. The product wraps at 256: byte 6 is 222 and
        // byte 7 is 3.
        for (size_t i = 0; i < blockBytes.size(); ++i)
            blockBytes[i] = uint8_t(i * 37);
        // The cube map's pixels last.
        stream.Keep(*wide);
        stream.Keep(*blocks);
        stream.Keep(*cube);
        if (builder.Place(kFirstSharedAssetsFile, wide, kWideCheckerIdentifier) != kWideCheckerIdentifier ||
            builder.Place(kFirstSharedAssetsFile, cube, kCheckerCubeIdentifier) != kCheckerCubeIdentifier ||
            builder.Place(kFirstSharedAssetsFile, blocks, kBlocksCheckerIdentifier) != kBlocksCheckerIdentifier)
            return false;
        if (s_Probe != nullptr)
        {
            // The probe holds instance IDs. They turn into file references when the scene is
            // written, so both textures have to be placed by then.
            s_Probe->m_BakedTexture = PPtr<Texture>::FromInstanceID(cube->GetInstanceID());
            s_Probe->m_CustomTexture = PPtr<Texture>::FromInstanceID(blocks->GetInstanceID());
        }
        // Cleared because the probe belongs to this builder and is destroyed with it.
        s_Probe = nullptr;
    }
    // The file is added once the last texture has been appended, since the collected bytes are
    // moved out here.
    if (s_StreamTextures)
        builder.AddRawFile(kTextureStreamFile, std::move(stream.bytes));
    return true;
}

std::vector<int16_t> GetToneSamples()
{
    std::vector<int16_t> samples(kToneFrames);
    // A 440 Hz sine with a peak of 8192, a quarter of the 16-bit range, so no sample overflows.
    // The product is a double before the division by the rate, so no fraction is lost.
    for (uint32_t i = 0; i < kToneFrames; ++i)
        samples[i] = int16_t(std::lround(8192.0 * std::sin(2.0 * M_PI * 440.0 * i / kToneRate)));
    return samples;
}

bool AddToneClip(PlayerDataBuilder& builder)
{
    const std::vector<int16_t> samples = GetToneSamples();
    SampleBanks::BankSample sample;
    sample.channels = 1;
    sample.rate = kToneRate;
    // One channel of 16-bit samples takes two bytes per frame. The clip's channels, rate and bits
    // below have to say the same.
    sample.data.resize(samples.size() * sizeof(int16_t));
    std::memcpy(sample.data.data(), samples.data(), sample.data.size());
    std::vector<unsigned char> bank;
    if (!SampleBanks::WriteSampleBank(SampleBanks::BankOptions(), {sample}, &bank))
        return false;

    AudioClip* clip = builder.Produce<AudioClip>();
    if (clip == nullptr)
        return false;
    clip->SetName(kToneClipName);
    clip->m_Frequency = kToneRate;
    clip->m_Channels = 1;
    clip->m_BitsPerSample = 16;
    // Both numbers are made floats before the division; as integers they would lose the part of a
    // second.
    clip->m_Length = float(kToneFrames) / float(kToneRate);
    clip->m_LoadType = SampleClip::kDecompressOnLoad;
    clip->m_PreloadAudioData = true;
    // The clip stores no samples, only where they are: the whole raw file, from offset 0 over the
    // size of the bank.
    clip->m_Resource.m_Source = kToneBankFile;
    clip->m_Resource.m_Offset = 0;
    clip->m_Resource.m_Size = bank.size();
    builder.AddRawFile(kToneBankFile, std::vector<uint8_t>(bank.begin(), bank.end()));
    if (s_Speaker != nullptr)
    {
        // The speaker was made with the scene, before this clip existed. The pointer is cleared
        // afterwards because the source belongs to this builder.
        s_Speaker->SetAudioClip(clip);
        s_Speaker->SetPlayOnAwake(true);
        s_Speaker = nullptr;
    }
    return builder.Place(kFirstSharedAssetsFile, clip, kToneClipIdentifier) == kToneClipIdentifier;
}

bool AddSprites(PlayerDataBuilder& builder)
{
    // Both are found by identifier, so AddTextures and AddBuiltinResources must have run on this
    // builder before.
    Texture2D* texture = static_cast<Texture2D*>(builder.FindPlaced(kFirstSharedAssetsFile, kCheckerTextureIdentifier));
    Object* material = builder.FindPlaced(kBuiltinResourcesFile, kSpritesDefaultMaterialIdentifier);
    Sprite* sprite = builder.Produce<Sprite>();
    if (texture == nullptr || material == nullptr || sprite == nullptr)
    {
        ErrorString("Data builder: the checker sprite needs the checker texture and the default sprite material.");
        return false;
    }
    const float side = float(texture->GetDataWidth());
    sprite->SetName(kCheckerSpriteName);
    sprite->SetRect(Rectf(0, 0, side, side));
    // As many pixels to the unit as the texture is wide makes the sprite one unit wide, which the
    // corners at -0.5 and 0.5 match.
    sprite->SetPixelsToUnits(side);
    SpriteRenderData& data = sprite->GetRenderData();
    data.texture = texture;
    data.textureRect = Rectf(0, 0, side, side);
    // Texels from unit positions: u = (x * side + side / 2) / side.
    data.uvTransform = Vector4f(side, side / 2, side, side / 2);
    SharedSpriteRenderData& mesh = *data.GetSharedData();
    // Counter-clockwise from the lower left. The wide sprite below uses the same corners and
    // flattens them.
    const float corners[4][2] = {{-0.5f, -0.5f}, {0.5f, -0.5f}, {0.5f, 0.5f}, {-0.5f, 0.5f}};
    for (const auto& corner : corners)
    {
        SpriteVertex vertex{};
        vertex.pos = Vector3f(corner[0], corner[1], 0.0f);
        vertex.uv = Vector2f(corner[0] + 0.5f, corner[1] + 0.5f);
        mesh.vertices.push_back(vertex);
    }
    // Two triangles that share the diagonal from corner 0 to corner 2.
    mesh.indices = {0, 1, 2, 2, 3, 0};
    for (SpriteRenderer* renderer : s_SpriteRenderers)
    {
        renderer->SetMaterial(PPtr<Material>::FromInstanceID(material->GetInstanceID()), 0);
        renderer->SetSprite(sprite->GetInstanceID());
    }
    // Emptied once served, so a later builder does not reach renderers that were destroyed with
    // this one.
    s_SpriteRenderers.clear();
    if (builder.Place(kFirstSharedAssetsFile, sprite, kCheckerSpriteIdentifier) != kCheckerSpriteIdentifier)
        return false;
    // No wide renderer means the scene was made without the texture kinds, and the work ends here.
    if (s_WideRenderer == nullptr)
        return true;
    // The wide checker whole, as a quad of its own proportions.
    Texture2D* wide = static_cast<Texture2D*>(builder.FindPlaced(kFirstSharedAssetsFile, kWideCheckerIdentifier));
    Sprite* wideSprite = builder.Produce<Sprite>();
    if (wide == nullptr || wideSprite == nullptr)
        return false;
    const float width = float(kWideCheckerSize[0]);
    const float height = float(kWideCheckerSize[1]);
    wideSprite->SetName(kWideCheckerName);
    wideSprite->SetRect(Rectf(0, 0, width, height));
    // The width sets the scale for both directions, so the quad is one unit wide and height /
    // width high.
    wideSprite->SetPixelsToUnits(width);
    SpriteRenderData& wideData = wideSprite->GetRenderData();
    wideData.texture = wide;
    wideData.textureRect = Rectf(0, 0, width, height);
    // The second pair scales by the width too, because the vertical positions were shrunk by the
    // aspect. For a texture of 16 by 8 the top edge lies at 0.25, and (0.25 * 16 + 4) / 8 gives 1.
    wideData.uvTransform = Vector4f(width, width / 2, width, height / 2);
    SharedSpriteRenderData& wideMesh = *wideData.GetSharedData();
    const float aspect = height / width;
    for (const auto& corner : corners)
    {
        SpriteVertex vertex{};
        vertex.pos = Vector3f(corner[0], corner[1] * aspect, 0.0f);
        vertex.uv = Vector2f(corner[0] + 0.5f, corner[1] + 0.5f);
        wideMesh.vertices.push_back(vertex);
    }
    wideMesh.indices = {0, 1, 2, 2, 3, 0};
    s_WideRenderer->SetMaterial(PPtr<Material>::FromInstanceID(material->GetInstanceID()), 0);
    s_WideRenderer->SetSprite(wideSprite->GetInstanceID());
    s_WideRenderer = nullptr;
    return builder.Place(kFirstSharedAssetsFile, wideSprite, kWideCheckerSpriteIdentifier) ==
           kWideCheckerSpriteIdentifier;
}

bool AddPlayerData(PlayerDataBuilder& builder)
{
    const bool managers = AddGlobalGameManagers(builder);
    // After the managers: the ScriptMapper lists the built-in shaders.
    const bool resources = AddBuiltinResources(builder, GetBuiltinShaderFolder());
    // The scene goes before the three asset steps, which look for its renderers, speaker and
    // probe; the sprites go last, as they need the textures. Each step runs even if one before it
    // failed, so a single run logs what went wrong in the others.
    const bool scene = AddFirstScene(builder);
    const bool textures = AddTextures(builder);
    const bool clips = AddToneClip(builder);
    const bool sprites = AddSprites(builder);
    return managers && resources && scene && textures && clips && sprites;
}
}

namespace PlayerData
{
BundleInfoEntries ApplicationInfoOf(const PlayerSettings& settings)
{
    BundleInfoEntries info;
    info[kBundleIdentifierKey] = settings.bundleIdentifier;
    // A game shows no status bar.
    info["UIStatusBarHidden"] = "true";
    // The engine's landscape left is the interface's landscape right (the
    // interface names the side its top edge turns to, the engine the side
    // of the device's button).
    static const char* const kInterfaceOrientations[] = {
        "UIInterfaceOrientationPortrait", "UIInterfaceOrientationPortraitUpsideDown",
        "UIInterfaceOrientationLandscapeLeft", "UIInterfaceOrientationLandscapeRight"};
    std::string orientations;
    for (int32_t orientation = 0; orientation < 4; ++orientation)
    {
        // The value 4 asks the settings about each orientation in turn; any other value allows
        // just the one with that number. So 2 gives only the interface's landscape left, while 4
        // with 0 and 3 allowed gives portrait and landscape right, joined by a comma.
        const bool supported = settings.defaultScreenOrientation == 4
                                   ? settings.GetAutoRotationAllowed(orientation)
                                   : settings.defaultScreenOrientation == orientation;
        if (supported)
            orientations += (orientations.empty() ? "" : ",") + std::string(kInterfaceOrientations[orientation]);
    }
    info["UISupportedInterfaceOrientations"] = orientations;
    // A negative style leaves the key out altogether; 0 and above are stored as text.
    if (settings.iosShowActivityIndicatorOnLoading >= 0)
        info["Tavix_LoadingActivityIndicatorStyle"] = std::to_string(settings.iosShowActivityIndicatorOnLoading);
    return info;
}

bool WriteApplicationInfo(const PlayerDataBuilder& builder, const std::string& dataFolder)
{
    // Finds the settings by the slot-plus-one rule of AddGlobalGameManagers, so the managers must
    // have been added first. Later changes to the settings object show up here, as nothing is
    // cached.
    const PlayerSettings* settings = dynamic_object_cast<PlayerSettings>(
        builder.FindPlaced(kGlobalGameManagersFile, int64_t(ManagerContext::kPlayerSettings) + 1));
    if (settings == nullptr)
    {
        ErrorString("The application info needs the player settings, which the data set lacks.");
        return false;
    }
    const std::string text = SerializeBundleInfo(ApplicationInfoOf(*settings));
    const std::string path = (std::filesystem::path(dataFolder) / kBundleInfoFileName).string();
    FILE* file = std::fopen(path.c_str(), "wb");
    bool ok = file != nullptr && std::fwrite(text.data(), 1, text.size(), file) == text.size();
    // The close stands first in the condition so that the file is closed even after a short write;
    // an earlier failure still counts.
    if (file != nullptr)
        ok = std::fclose(file) == 0 && ok;
    if (!ok)
        ErrorString(("The application info \"" + path + "\" could not be written.").c_str());
    return ok;
}

bool CopyScriptAssemblies(const std::string& sourceFolder, const std::string& dataFolder)
{
    return CopyScriptAssemblies(sourceFolder, dataFolder, GetScriptAssemblyNames());
}

bool CopyScriptAssemblies(const std::string& sourceFolder, const std::string& dataFolder,
                          const std::vector<std::string>& names)
{
    namespace fs = std::filesystem;
    const fs::path target = fs::path(dataFolder) / kManagedFolder;
    std::error_code error;
    // A folder that exists already is no error. Failures are reported through the error code and
    // do not throw.
    fs::create_directories(target, error);
    bool ok = !error;
    for (const std::string& name : names)
    {
        // Each assembly may have two companions: "TavixEngine.dll" comes with
        // "TavixEngine.dll.mdb" and "TavixEngine.dll.so".
        for (const std::string& file : {name, name + ".mdb", name + ".so"})
        {
            const fs::path source = fs::path(sourceFolder) / file;
            const bool companion = file != name;
            // Only companions may be absent. A missing assembly goes on to the copy below, which
            // fails and is logged.
            if (companion && !fs::exists(source))
            {
                // A companion left from an earlier run would belong to another build of the
                // assembly, so it is removed. Removing a file that is not there sets no error.
                fs::remove(target / file, error);
                if (error)
                {
                    ErrorString(FormatString("The earlier build's \"%s\" could not be removed: %s",
                                             (target / file).c_str(), error.message().c_str())
                                    .c_str());
                    ok = false;
                }
                continue;
            }
            // Overwriting lets the same data folder be filled again. After a failure the loop goes
            // on, so the remaining files are still copied and the result is false.
            fs::copy_file(source, target / file, fs::copy_options::overwrite_existing, error);
            if (error)
            {
                ErrorString(FormatString("The script assembly \"%s\" could not be copied into \"%s\": %s",
                                         source.c_str(), target.c_str(), error.message().c_str())
                                .c_str());
                ok = false;
            }
        }
    }
    return ok;
}
}
