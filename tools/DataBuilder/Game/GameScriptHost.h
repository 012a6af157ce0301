#pragma once
// The script side of the game's data build. The game's scenes and prefabs
// are written in C# (tools/DataBuilder/Game/Scenes, the builder's own
// assembly TavixGameScenes.dll, never shipped): that code sees the game's
// component classes and its texts (GameTexts) directly, sets every field by
// its own name, and asks the builder for what the managed engine API cannot
// make (game objects placed in a file, native components with their
// settings, the generated assets) through the internal calls of its class
// TavixGameScenes.GameBuild, registered here.
//
// Objects the scripts ask for are made by the builder in the current file
// (SetCurrentFile) and stay inactive while the scripts work on them, so no
// script message runs in the builder; each keeps the active flag the scene
// code asked for, stored when FinishObjects runs. Components the scripts
// add through the managed API (their behaviours, the UI library's) are
// taken over by the builder and placed beside their game object.
//
// Main thread; one build at a time.

#include <cstdint>
#include <functional>
#include <string>

class Object;
class PlayerDataBuilder;
class ResourceManager;

namespace GameScriptHost
{
// Starts the script runtime on the folder that holds every game assembly and
// the scene assembly, with the engine's internal calls and the builder's.
bool StartRuntime(const std::string& managedFolder);
void StopRuntime();

// The builder the internal calls work on, the resource table prefabs are
// listed in, and the named assets the scene code asks for (kind, name ->
// object; null when there is none).
typedef std::function<Object*(const std::string& kind, const std::string& name)> AssetLookup;
void Attach(PlayerDataBuilder* builder, ResourceManager* resources, AssetLookup assets);
void Detach();

// The file that objects made from now on are placed in.
void SetCurrentFile(const std::string& fileName);

// Calls the static method TavixGameScenes.GameScenes.<method>(int argument);
// false (logged) when it cannot be found or throws.
bool RunSceneCode(const char* method, int32_t argument);

// Takes over and places every component added to the builder's game
// objects, then stores each game object's active flag. False when a
// component cannot be placed.
bool FinishObjects();

// Whether the build reported an error through GameBuild.Fail.
bool HasFailed();
}
