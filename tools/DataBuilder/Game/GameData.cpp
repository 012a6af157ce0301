/*
 * Fills a PlayerDataBuilder with the game's complete data set and reports failure through one
 * accumulated flag. The order is fixed: the global managers are configured first, then the shared
 * assets are made, and only then does the script host run the scene code, which asks for those
 * assets by kind and name through a callback. Each pass writes into one named file, and a scene's
 * level managers go in before its objects. The particle material pointer, the context's tag
 * manager slot and the script host's attachment outlive single steps, so ReleaseGameData must
 * clear them afterwards.
 */
#include "tools/DataBuilder/Game/GameData.h"

#include "artifacts/generated/game/GameTexts.h"

#include "Runtime/Advertisements/TavixAdsSettings.h"
#include "Runtime/Audio/AudioClip.h"
#include "Runtime/Director/Controller/RuntimeAnimatorController.h"
#include "Runtime/Textures/Sprite.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/GameObject/TagManager.h"
#include "Runtime/Image/TextureFormat.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Materials/Material.h"
#include "Runtime/Mono/MonoManager.h"
#include "Runtime/PersistentManager/PreloadData.h"
#include "Runtime/Physics2D/Physics2DSettings.h"
#include "Runtime/Resources/ResourceManager.h"
#include "Runtime/Scripting/TextAsset.h"
#include "Runtime/Settings/BuildSettings.h"
#include "Runtime/Settings/PlayerSettings.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Shaders/Vocabulary/ShaderPropertyName.h"
#include "Runtime/TextRendering/Font.h"
#include "Runtime/Textures/Texture2D.h"
#include "Runtime/Utilities/StringUtilities.h"
#include "tools/DataBuilder/BuiltinResources.h"
#include "tools/DataBuilder/Game/GameAnimation.h"
#include "tools/DataBuilder/Game/GameArt.h"
#include "tools/DataBuilder/Game/GameScriptHost.h"
#include "tools/DataBuilder/Game/GameSounds.h"
#include "tools/DataBuilder/PlayerDataBuilder.h"
#include "tools/DataBuilder/PlayerDataContent.h"

namespace GameData
{
const char* const kResourcesFile = "resources.assets";
const char* const kScriptsFile = "globalgamemanagers.assets";
const char* const kSharedAssetsFile = "sharedassets0.assets";
const char* const kSceneAssemblyName = "TavixGameScenes.dll";

const std::vector<std::string>& GetGameAssemblyNames()
{
    // Built on the first call and shared afterwards. Callers that extend the list, as
    // SetUpManagers does, work on their own copy, so the shipped names stay unchanged.
    static const std::vector<std::string> s_Names = {"TavixEngine.dll", "TavixEngine.UI.dll", "TavixTween.dll",
                                                     "TavixGestures.dll", "TavixGame.dll"};
    return s_Names;
}

namespace
{
// The particles' own texture: a soft white dot, and the material that draws it.
constexpr int32_t kParticleSide = 16;
// Set by AddParticleMaterial, handed out by FindAsset and reset by ReleaseGameData; it is a plain
// pointer and nothing here deletes the material.
Material* s_ParticleMaterial = nullptr;

// Global managers are stored by slot, with identifiers starting at 1: slot 0 is object 1, slot 5
// is object 6. The result can be null, which SetUpManagers tests for.
template<class T>
T* Manager(PlayerDataBuilder& builder, int32_t slot)
{
    return dynamic_object_cast<T>(builder.FindPlaced(PlayerData::kGlobalGameManagersFile, int64_t(slot) + 1));
}

bool SetUpManagers(PlayerDataBuilder& builder)
{
    // All the managers are looked up before the first one is changed, so a missing manager leaves
    // every one of them as it was.
    PlayerSettings* player = Manager<PlayerSettings>(builder, ManagerContext::kPlayerSettings);
    BuildSettings* build = Manager<BuildSettings>(builder, ManagerContext::kBuildSettings);
    TagManager* tags = Manager<TagManager>(builder, ManagerContext::kTagManager);
    MonoManager* scripts = Manager<MonoManager>(builder, ManagerContext::kMonoManager);
    Physics2DSettings* physics2D = Manager<Physics2DSettings>(builder, ManagerContext::kPhysics2DSettings);
    TavixAdsSettings* ads = Manager<TavixAdsSettings>(builder, ManagerContext::kTavixAdsSettings);
    ResourceManager* resources = Manager<ResourceManager>(builder, ManagerContext::kResourceManager);
    if (player == nullptr || build == nullptr || tags == nullptr || scripts == nullptr || physics2D == nullptr ||
        ads == nullptr || resources == nullptr)
    {
        ErrorString("Game data: a manager the game needs is not part of this build.");
        return false;
    }
    player->productName = "Tavix Arcade";
    // Landscape, the device turned left.
    player->defaultScreenOrientation = 3;

    // The list is rebuilt from empty so that a scene's index equals its number: with kSceneCount 8
    // it runs from "Assets/level0.scene" to "Assets/level7.scene". AddGameData names the level
    // files with the same numbers.
    build->scenes.clear();
    for (int32_t i = 0; i < kSceneCount; ++i)
        build->scenes.push_back(FormatString("Assets/level%d.scene", i));
    build->SortHashTables();

    // The game's tags in GameTexts' order, numbered from the first user tag.
    const char* const gameTags[] = {GameTexts::redTag, GameTexts::yellowTag, GameTexts::wildcardTag,
                                    GameTexts::fallerIgnoreTag};
    uint32_t tag = kFirstUserTag;
    for (const char* name : gameTags)
    {
        // The number advances only when a tag is registered. If the second name were already
        // known, the first would get kFirstUserTag and the third kFirstUserTag + 1.
        if (tags->StringToTag(name) == -1)
            tags->RegisterTag(tag++, name);
    }

    // The play field has no gravity: characters run by their own velocity.
    physics2D->SetGravity(Vector2f(0.0f, 0.0f));

    ads->m_Enabled = true;
    ads->m_TestMode = false;
    // The shop initialises the service itself.
    ads->m_InitializeOnStartup = false;
    ads->m_IosGameId = GameTexts::adGameId;

    // While building, the script manager also opens the scene assembly; the
    // stored list names the shipped assemblies only (FinishManagers).
    scripts->m_AssemblyNames = GetGameAssemblyNames();
    // Appended last, so the shipped assemblies keep their positions in the list. The full list has
    // to be in place before the load call and the layout test that follow.
    scripts->m_AssemblyNames.push_back(kSceneAssemblyName);
    scripts->AwakeFromLoad(kDidLoadFromDisk);
    if (!scripts->HasValidScriptingLayouts())
    {
        ErrorString("Game data: the script assemblies do not match the engine.");
        return false;
    }
    // The scene code sets tags by name: the builder's tag manager answers.
    SetManagerPtrInContext(ManagerContext::kTagManager, tags);
    return true;
}

// The preload object must have identifier 1, so this has to run before anything else is placed in
// the file; any other identifier counts as failure.
bool AddPreload(PlayerDataBuilder& builder, const std::string& fileName)
{
    PreloadData* preload = builder.Produce<PreloadData>();
    return preload != nullptr && builder.Place(fileName, preload, 1) == 1;
}

// Needs the built-in resources to be in the builder already, since the shader is looked up there
// and not made here.
bool AddParticleMaterial(PlayerDataBuilder& builder)
{
    Texture2D* texture = builder.Produce<Texture2D>();
    Shader* shader =
        dynamic_object_cast<Shader>(builder.FindPlaced(PlayerData::kBuiltinResourcesFile,
                                                       PlayerData::kSpritesDefaultShaderIdentifier));
    Material* material = builder.Produce<Material>();
    if (texture == nullptr || shader == nullptr || material == nullptr ||
        !texture->InitTexture(kParticleSide, kParticleSide, kTexFormatRGBA32, 0, 1, -1, 0))
        return false;
    texture->SetName("ParticleDot");
    texture->SetWrapMode(1);
    ImageReference level;
    if (!texture->GetWriteImageReference(level, 0, 0))
        return false;
    for (int32_t y = 0; y < kParticleSide; ++y)
    {
        for (int32_t x = 0; x < kParticleSide; ++x)
        {
            // Full in the middle, falling off to nothing at the edge.
            const int32_t dx = 2 * x + 1 - kParticleSide, dy = 2 * y + 1 - kParticleSide;
            // Distances are doubled to stay in integers: dx and dy take the odd values -15 to 15,
            // and the radius of 8 texels becomes 16, so r2 is 256.
            const int32_t d2 = dx * dx + dy * dy, r2 = kParticleSide * kParticleSide;
            // At x = 7, y = 7, d2 is 2 and alpha 254; at x = 0, y = 7, d2 is 226 and alpha 30; a
            // corner has d2 450 and gets 0. Without the d2 >= r2 case the corners would go
            // negative and wrap round in the byte.
            const int32_t alpha = d2 >= r2 ? 0 : 255 - 255 * d2 / r2;
            uint8_t* texel = level.GetRowPtr(y) + x * 4;
            // The colour stays white even where alpha is 0, so blending between neighbouring
            // texels does not darken the rim.
            texel[0] = texel[1] = texel[2] = 255;
            texel[3] = uint8_t(alpha);
        }
    }
    material->SetName("Particles");
    material->SetShader(shader);
    material->SetCustomRenderQueue(-1);
    TavixPropertySheet& saved = material->GetSavedProperties();
    TavixTexEnv mainTexture;
    mainTexture.texture.instanceID = texture->GetInstanceID();
    saved.m_TexEnvs[FastPropertyName{InternShaderPropertyName("_MainTex")}] = mainTexture;
    saved.m_Colors[FastPropertyName{InternShaderPropertyName("_Color")}] = SavedColor(ColorRGBAf(1, 1, 1, 1));
    s_ParticleMaterial = material;
    // Place returns 0 on failure, and the material is placed only if the texture was.
    return builder.Place(kSharedAssetsFile, texture) != 0 && builder.Place(kSharedAssetsFile, material) != 0;
}

// The asset keeps its name as written, while the resource table gets the path in lower case.
bool AddSaveKey(PlayerDataBuilder& builder, ResourceManager& resources, const std::string& key)
{
    TextAsset* asset = builder.Produce<TextAsset>();
    if (asset == nullptr)
        return false;
    asset->SetName(GameTexts::saveKeyAsset);
    asset->AssignScript(key);
    std::string path = GameTexts::saveKeyAsset;
    ToLowerASCII(path);
    resources.AddResource(path, PPtr<Object>(asset));
    return builder.Place(kResourcesFile, asset) != 0;
}

// The level managers of a scene file, as the sample's first scene has them.
bool AddLevelManagers(PlayerDataBuilder& builder, const std::string& fileName)
{
    bool ok = true;
    // Covers the slots after the global managers. A slot with no class, an abstract class or no
    // factory is skipped without counting as a failure; a manager that cannot be made or placed
    // does count, but the loop still goes on to the rest.
    for (int32_t slot = ManagerContext::kGlobalManagerCount; slot < ManagerContext::kManagerCount; ++slot)
    {
        const ClassID classID = GetManagerContext().m_ManagerClassIDs[slot];
        const Object::RTTI* rtti = classID != kClassIDNone ? Object::ClassIDToRTTI(classID) : nullptr;
        if (rtti == nullptr || rtti->isAbstract || rtti->factory == nullptr)
            continue;
        Object* manager = builder.Produce(classID);
        ok &= manager != nullptr && builder.Place(fileName, manager) != 0;
    }
    return ok;
}

// Only looks things up and makes nothing, so the assets must exist before the scene code runs. An
// unknown kind, or an unknown font or material name, gives null.
Object* FindAsset(PlayerDataBuilder& builder, const std::string& kind, const std::string& name)
{
    if (kind == "sprite")
        return GameArt::FindSprite(name);
    if (kind == "clip")
        return GameSounds::FindClip(name);
    if (kind == "controller")
        return GameAnimation::FindController(name);
    if (kind == "font" && name == "builtin")
        return builder.FindPlaced(PlayerData::kBuiltinResourcesFile, PlayerData::kBuiltinFontIdentifier);
    if (kind == "material" && name == "sprite")
        return builder.FindPlaced(PlayerData::kBuiltinResourcesFile, PlayerData::kSpritesDefaultMaterialIdentifier);
    if (kind == "material" && name == "particle")
        return s_ParticleMaterial;
    return nullptr;
}

bool RunPass(const std::string& fileName, const char* method, int32_t argument)
{
    GameScriptHost::SetCurrentFile(fileName);
    const bool ran = GameScriptHost::RunSceneCode(method, argument);
    // FinishObjects stands first so that it runs even when the scene code failed; with the
    // operands swapped, a failure would skip it.
    return GameScriptHost::FinishObjects() && ran;
}
}

bool AddGameData(PlayerDataBuilder& builder, const Options& options)
{
    bool ok = PlayerData::AddGlobalGameManagers(builder) && SetUpManagers(builder);
    if (!ok)
        return false;
    // Not null here: SetUpManagers has already checked the same slot.
    ResourceManager* resources = Manager<ResourceManager>(builder, ManagerContext::kResourceManager);
    // Using &= instead of && lets the later steps run after one has failed; the combined result is
    // tested once, before the script host is attached.
    ok &= PlayerData::AddBuiltinResources(builder, PlayerData::GetBuiltinShaderFolder());
    ok &= AddPreload(builder, kSharedAssetsFile);
    ok &= GameArt::AddArt(builder, kSharedAssetsFile);
    ok &= GameSounds::AddSounds(builder, kSharedAssetsFile);
    ok &= AddParticleMaterial(builder);
    ok &= GameAnimation::AddAnimation(builder, kSharedAssetsFile);
    if (!ok)
        return false;

    // The callback holds the builder by reference, so the builder must stay alive until Detach.
    GameScriptHost::Attach(&builder, resources,
                           [&builder](const std::string& kind, const std::string& name) {
                               return FindAsset(builder, kind, name);
                           });
    ok &= RunPass(kScriptsFile, "Scripts", 0);
    ok &= RunPass(kResourcesFile, "Resources", 0);
    ok &= AddSaveKey(builder, *resources, options.saveKey);
    // The first failing scene ends the loop, but control still reaches the Detach call and the
    // resetting of the assembly list below.
    for (int32_t index = 0; index < kSceneCount && ok; ++index)
    {
        const std::string level = FormatString("level%d", index);
        ok &= AddLevelManagers(builder, level);
        ok &= RunPass(level, "Scene", index);
        // Scene 0 is left out because "sharedassets0.assets" received its preload object before
        // the art was added; scenes 1 to 7 each get a file of their own.
        if (index > 0)
            ok &= AddPreload(builder, FormatString("sharedassets%d.assets", index));
    }
    GameScriptHost::Detach();

    // The stored script list names the shipped assemblies only.
    if (MonoManager* scripts = Manager<MonoManager>(builder, ManagerContext::kMonoManager))
        scripts->m_AssemblyNames = GetGameAssemblyNames();
    return ok;
}

void ReleaseGameData()
{
    // AddGameData can return before its own Detach or after it, so the call is made here in either
    // case.
    GameScriptHost::Detach();
    // The context holds the builder's tag manager; left in place, the pointer would outlast the
    // builder.
    if (GetManagerFromContext(ManagerContext::kTagManager) != nullptr)
        SetManagerPtrInContext(ManagerContext::kTagManager, nullptr);
    GameArt::ForgetArt();
    GameSounds::ForgetSounds();
    GameAnimation::ForgetAnimation();
    s_ParticleMaterial = nullptr;
}
}
