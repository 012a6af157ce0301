#pragma once
// The game's data set (tavix_build_player_data <folder> --game), built into
// a PlayerDataBuilder while the script runtime runs (GameScriptHost):
//
// - "globalgamemanagers": the managers of the sample data set, with the
//   game's settings: the build list (scene i is "Assets/level<i>.scene"),
//   the tags of GameTexts (the two colour tags, the wildcard tag, the
//   faller's ignore tag), 2D gravity 0, the advertisement settings (enabled,
//   the iOS game id GameTexts::adGameId), the script manager listing the
//   game's assemblies and every behaviour script, the resource table.
// - "globalgamemanagers.assets": PreloadData and one MonoScript per
//   behaviour class of the UI library, the tween library, the gesture kit
//   and the game.
// - "sharedassets0.assets": PreloadData, the atlas and its sprites
//   (GameArt), the clips (GameSounds, their banks in "sharedassets0.sound"),
//   the particle texture and materials, the animator controllers and clips
//   (GameAnimation).
// - "resources.assets": the prefabs the scripts load by resource path or
//   instantiate, and the text asset GameTexts::saveKeyAsset holding the save
//   key.
// - "level<i>" and "sharedassets<i>.assets" for each scene of the build list:
//   the level managers and the scene's objects (the scene code,
//   tools/DataBuilder/Game/Scenes), PreloadData.

#include <cstdint>
#include <string>
#include <vector>

class PlayerDataBuilder;

namespace GameData
{
extern const char* const kResourcesFile;     // "resources.assets"
extern const char* const kScriptsFile;       // "globalgamemanagers.assets"
extern const char* const kSharedAssetsFile;  // "sharedassets0.assets"

// The assemblies the data set ships, in the script manager's order.
const std::vector<std::string>& GetGameAssemblyNames();
// The builder's scene assembly, loaded beside them while building only.
extern const char* const kSceneAssemblyName; // "TavixGameScenes.dll"

// Scenes in the build list: 0 the first scene, 1 the first play scene, then
// the levels of the rotation.
constexpr int32_t kSceneCount = 8;

struct Options
{
    // The save file's key (the text asset's contents).
    std::string saveKey;
};

// Fills the builder; needs the script runtime started on a folder holding
// the game's assemblies and the scene assembly. False (logged) when
// something cannot be made.
bool AddGameData(PlayerDataBuilder& builder, const Options& options);
// What AddGameData left in the engine's context and the script host.
void ReleaseGameData();
}
