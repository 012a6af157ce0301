#pragma once
// What the player data set holds, built into a PlayerDataBuilder.
//
// - "globalgamemanagers": for every manager-context slot 0-22 whose class is
//   registered and concrete in this build, one manager with local
//   identifier slot + 1, made through the registry with its defaults and
//   then adjusted by the class's entry in the content table (if any).
//   A manager whose class gains its own code is written with that code's
//   layout without any change here; give it a content function only when
//   its defaults are not what the game needs.
// - "globalgamemanagers.assets" and "sharedassets0.assets": the PreloadData
//   (local identifier 1) the loaders expect, with nothing to preload yet.
// - "sharedassets0.assets" also holds the checker texture (local identifier
//   2): an 8 x 8 RGBA32 Texture2D with its mips, readable, of two colours in
//   2 x 2 squares.
// - "sharedassets0.assets" also holds the checker sprite (local identifier
//   4): the whole checker texture as a quad one unit wide, pivot centred.
// - "Managed/": the script assemblies the script manager lists (the engine
//   assembly), copied from the build (CopyScriptAssemblies).
// - "tavix default resources": the built-in shaders (BuiltinResources.h),
//   which the ScriptMapper of "globalgamemanagers" lists by name.
// - "level0": the level managers of the build's classes, then the scene's
//   game objects (each with its Transform and listed components) in the
//   order and hierarchy of the scene table; among them three sprite
//   renderers of the checker sprite in front of the main camera with the
//   default sprite material: one on the default sorting layer, one flipped
//   on x and one tinted on the "Foreground" layer over it.
// - "application.info": the application's info (BundleInfo.h) from the
//   player settings: the bundle identifier, a hidden status bar, the
//   supported orientations and the loading indicator style when one is set
//   (WriteApplicationInfo). The data set ships no launch storyboard, so it
//   names none.

#include <cstdint>
#include <string>
#include <vector>

#include "Runtime/BaseClasses/ClassIDs.h"
#include "Runtime/Utilities/BundleInfo.h"

class GameObject;
class PlayerDataBuilder;
class PlayerSettings;

namespace PlayerData
{
extern const char* const kGlobalGameManagersFile; // "globalgamemanagers"
extern const char* const kGlobalGameManagersAssetsFile; // "globalgamemanagers.assets"
extern const char* const kFirstSceneFile; // "level0"
extern const char* const kFirstSharedAssetsFile; // "sharedassets0.assets"
extern const char* const kCheckerTextureName; // "Checker"
constexpr int64_t kCheckerTextureIdentifier = 2;
extern const char* const kCheckerSpriteName; // "Checker"
constexpr int64_t kCheckerSpriteIdentifier = 4;
// The tag manager's sorting layer drawn over the default one.
extern const char* const kForegroundSortingLayerName; // "Foreground"
constexpr uint32_t kForegroundSortingLayerID = 1;
// The preloaded clip of the first shared assets ("Tone": 0.25 s of a 440 Hz
// tone at a quarter of full scale, PCM16 mono 44.1 kHz) and the sample bank
// file beside it that holds its data.
extern const char* const kToneClipName; // "Tone"
extern const char* const kToneBankFile; // "sharedassets0.sound"
constexpr int64_t kToneClipIdentifier = 3;
constexpr int32_t kToneRate = 44100;
constexpr uint32_t kToneFrames = 11025;
std::vector<int16_t> GetToneSamples();
// The checker texture's pixel (x, y) of level 0 as bytes R, G, B, A.
void GetCheckerTexturePixel(int32_t x, int32_t y, uint8_t rgba[4]);
// With streaming on, the checker texture's pixels stay in this file of the
// data set (its levels from offset 0) and its stored form holds none: the
// player reads them in the background (off by default).
extern const char* const kTextureStreamFile; // "sharedassets0.texels"
void SetStreamTextures(bool stream);
// With the texture kinds (off by default), level 0 also holds the wide
// checker, a 20 x 12 RGBA32 Texture2D with mips (not a power of two) drawn
// whole by a fourth sprite renderer below the others, and a baked reflection
// probe whose texture is the checker cube, a 16 x 16 RGBA32 Cubemap with
// mips, each face the checker tinted differently, and whose custom texture
// is a 10 x 6 ETC2 RGBA8 Texture2D (not drawn; its sides are not whole
// blocks, so a device-size copy cannot be made of its pixels); all in
// "sharedassets0.assets", and with streaming on their pixels follow the
// checker's in the stream file (the cube's last).
extern const char* const kWideCheckerName; // "Checker Wide"
extern const char* const kCheckerCubeName; // "Checker Cube"
extern const char* const kBlocksCheckerName; // "Checker Blocks"
constexpr int32_t kWideCheckerSize[2] = {20, 12};
constexpr int64_t kWideCheckerIdentifier = 5;
constexpr int64_t kCheckerCubeIdentifier = 6;
constexpr int64_t kWideCheckerSpriteIdentifier = 7;
constexpr int64_t kBlocksCheckerIdentifier = 8;
void SetTextureKinds(bool add);
// Level 0's "Main Camera" clears to a solid colour (clear flags 2) of these
// bytes R, G, B, A (stored as byte / 255).
void GetMainCameraBackground(uint8_t rgba[4]);
// The build settings' rendering-API list "m_GraphicsAPIs" (renderer numbers:
// 16 Metal, 11 OpenGL ES 3, 8 OpenGL ES 2), by default {16, 11, 8}.
void SetGraphicsAPIs(const std::vector<int32_t>& renderers);
// The path of scene 0 in the build settings' scene list.
extern const char* const kFirstScenePath;
// The script manager's assemblies, in load order, inside the data set's
// "Managed" folder.
extern const char* const kManagedFolder; // "Managed"
const std::vector<std::string>& GetScriptAssemblyNames();

// One game object of the first scene: its parent (index into the table, -1
// for a root), its components besides the transform, its transform's class
// and the settings its components get beyond their defaults.
struct SceneObject
{
    const char* name;
    int32_t parent;
    std::vector<ClassID> components;
    ClassID transformClass = kClassTransform;
    void (*setUp)(GameObject& gameObject) = nullptr;
};
const std::vector<SceneObject>& GetFirstSceneObjects();

// Fills the builder with the whole data set; false when something could not
// be made (logged).
bool AddPlayerData(PlayerDataBuilder& builder);
bool AddGlobalGameManagers(PlayerDataBuilder& builder);
bool AddFirstScene(PlayerDataBuilder& builder);
// The level managers of the build's classes, at the start of "level0".
bool AddLevelManagers(PlayerDataBuilder& builder);
// The PreloadData of "sharedassets0.assets" (local identifier 1).
bool AddFirstSharedAssetsPreloadData(PlayerDataBuilder& builder);
bool AddTextures(PlayerDataBuilder& builder);
// The checker sprite, given to the scene's sprite renderers with the default
// sprite material (after AddFirstScene, AddTextures and the resources).
bool AddSprites(PlayerDataBuilder& builder);
// The player settings' bundle identifier (the info file's too).
extern const char* const kBundleIdentifier; // "com.tavix.arcade"
// The application info of the settings, and its file written into the data
// folder from the builder's player settings; false (logged) when they are
// missing or the file cannot be written.
BundleInfoEntries ApplicationInfoOf(const PlayerSettings& settings);
bool WriteApplicationInfo(const PlayerDataBuilder& builder, const std::string& dataFolder);
// Copies each listed assembly (with its debug file and its native image,
// "<assembly>.so", when there are ones) from the source folder into the data
// folder's "Managed"; false (logged) when an assembly is missing or cannot be
// written. A debug file or image the source lacks is removed from "Managed",
// so that none from an earlier build stays beside the new assembly.
bool CopyScriptAssemblies(const std::string& sourceFolder, const std::string& dataFolder);
// The same for the listed assemblies.
bool CopyScriptAssemblies(const std::string& sourceFolder, const std::string& dataFolder,
                          const std::vector<std::string>& names);
}
