#pragma once
// The game-services store: what the local service knows, and its text form.
//
//   tavix-gamecenter-store 1
//   player <id> <alias> <underage 0|1> <photo>
//   user <id> <alias> <friend 0|1> <photo>
//   leaderboard <id> <title>
//   score <leaderboard> <player> <value> <date>
//   achievement <id> <percent> <date> <hidden 0|1>
//   description <id> <title> <achieved> <unachieved> <hidden 0|1> <points> <image>
//
// One record a line, fields separated by tabs; a field escapes "\\", tab as
// "\t" and line feed as "\n". Numbers are decimal (percent and dates may have
// a fraction). Photo and image names are plain file names beside the store
// (no "/", not "." or ".."), or empty. The text is outside input: anything
// else makes the whole text unreadable.

#include <cstdint>
#include <string>
#include <vector>

struct GameKitStoredPlayer
{
    std::string id, alias, photo;
    bool flag = false;  // underage for the local player, friend for the others
};

struct GameKitStoredScore
{
    std::string leaderboard, player;
    int64_t value = 0;
    double date = 0.0;
};

struct GameKitStoredLeaderboard
{
    std::string id, title;
};

struct GameKitStoredAchievement
{
    std::string id;
    double percent = 0.0;
    double date = 0.0;
    bool hidden = false;
};

struct GameKitStoredDescription
{
    std::string id, title, achieved, unachieved, image;
    bool hidden = false;
    int32_t points = 0;
};

struct GameKitStore
{
    GameKitStoredPlayer localPlayer;
    std::vector<GameKitStoredPlayer> players;
    std::vector<GameKitStoredLeaderboard> leaderboards;
    std::vector<GameKitStoredScore> scores;
    std::vector<GameKitStoredAchievement> achievements;
    std::vector<GameKitStoredDescription> descriptions;

    // The local player of a service that knows nothing yet.
    GameKitStore();
    bool operator==(const GameKitStore& other) const;
};

// The longest store text read (larger files are refused as unreadable).
constexpr size_t kGameKitStoreMaxBytes = 16u << 20;

// False (with the reason, "line N: ...") for a text that is not a store.
bool ParseGameKitStore(const char* text, size_t length, GameKitStore& store, std::string& error);
std::string FormatGameKitStore(const GameKitStore& store);
// A name a photo or image may have: a plain file name, or empty.
bool IsGameKitStoreFileName(const std::string& name);
