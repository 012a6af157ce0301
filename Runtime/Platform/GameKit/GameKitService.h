#pragma once
// The local game-services kit's own state, shared by its files (not part of
// the kit's interface, GameKit.h).

#include <functional>
#include <memory>
#include <mutex>
#include <string>

#include "Runtime/Platform/GameKit/GameKit.h"
#include "Runtime/Platform/GameKit/GameKitStore.h"

struct GameKitServiceState
{
    std::recursive_mutex mutex;
    std::string path;
    GameKitStore store;
    bool authenticated = false;
    std::function<void(GameKitViewRef, GKErrorRef)> authenticateHandler;
    GameKitViewRef presented;
    GKGameCenterViewController* presentedController = nullptr;
    int32_t loadingLeaderboards = 0;
    std::string selectorLog;
};

GameKitServiceState& GetGameKitServiceState();
// Notes a selector of a newer/older pair (TakeGameKitSelectorLog).
void GameKitLogSelector(const char* selector);
// The operation's injected error, or null.
GKErrorRef GameKitErrorFor(GameKitOperation operation);
// Runs the completion on the completion thread the settings name: in order
// on the worker, or in the next frame on the main thread (not counted by
// GameKitWaitForCompletions).
void GameKitComplete(std::function<void()> completion);
// Writes the store whole (temporary file, then rename); false (logged) when
// it could not.
bool GameKitSaveStore();
// The PNG file of that name beside the store, or null (a name that would
// leave the folder, a missing file, not a PNG).
GKImageRef GameKitLoadImageFile(const std::string& name);
