// tavix_build_player_data <folder> [--game | --sprites <count>] [--no-type-trees] [--big-endian]
//                         [--stream-textures] [--texture-kinds] [--graphics-apis <n,n,...>]
// Writes the player data set into the folder (created when missing), with
// the script assemblies of this build in its "Managed" folder.
// --game: the game's data set (tools/DataBuilder/Game/GameData.h) instead of
// the sample scene; the builder runs the script runtime for it.
// --sprites: the sprite field of <count> sprite renderers
// (tools/DataBuilder/SpriteField.h) instead of the sample scene.
// --stream-textures: the textures' pixels stay in the data set's stream file.
// --texture-kinds: level 0 also draws a checker whose sides are not powers
// of two and holds a cube map (PlayerDataContent.h).
// --graphics-apis: the build settings' rendering-API list (renderer numbers,
// 16 Metal, 11 OpenGL ES 3, 8 OpenGL ES 2; default 16,11,8; "8" runs the
// player at OpenGL ES 2).

#include <sys/stat.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "Runtime/Logging/LogAssert.h"
#include "tools/DataBuilder/DataBuilderEngine.h"
#include "tools/DataBuilder/Game/GameData.h"
#include "tools/DataBuilder/Game/GameScriptHost.h"
#include "tools/DataBuilder/PlayerDataBuilder.h"
#include "tools/DataBuilder/LaunchImage.h"
#include "tools/DataBuilder/PlayerDataContent.h"
#include "tools/DataBuilder/SpriteField.h"
#include "BuildPaths.h"

// The game's build runs the script runtime, whose own allocations live as
// long as the process (leak checking, where it is on, skips them).
extern "C" __attribute__((used)) const char* __lsan_default_suppressions()
{
    return "leak:libmonosgen-2.0.so\n";
}

extern "C" __attribute__((used)) const char* __lsan_default_options()
{
    return "print_suppressions=0";
}

namespace
{
int Usage()
{
    std::fprintf(stderr, "usage: tavix_build_player_data <folder> [--game | --sprites <count>] [--no-type-trees] "
                         "[--big-endian] [--stream-textures] [--texture-kinds] [--graphics-apis <n,n,...>]\n");
    return 2;
}

// "16,11,8": numbers from 0 to 255, comma-separated; "" is an empty list.
bool ParseRendererList(const char* text, std::vector<int32_t>& renderers)
{
    renderers.clear();
    while (*text != '\0')
    {
        char* end = nullptr;
        const long value = std::strtol(text, &end, 10);
        if (end == text || value < 0 || value > 255 || (*end != ',' && *end != '\0'))
            return false;
        renderers.push_back(int32_t(value));
        text = *end == ',' ? end + 1 : end;
    }
    return true;
}

// A whole decimal count from 1 to the sprite field's limit.
bool ParseSpriteCount(const char* text, int32_t& count)
{
    char* end = nullptr;
    const long value = std::strtol(text, &end, 10);
    if (end == text || *end != '\0' || value < 1 || value > PlayerData::kSpriteFieldMaxCount)
        return false;
    count = int32_t(value);
    return true;
}
}

int main(int argc, char** argv)
{
    std::string folder;
    std::vector<int32_t> graphicsAPIs = {16, 11, 8};
    PlayerDataBuilder::Options options;
    bool game = false;
    int32_t sprites = 0;
    for (int i = 1; i < argc; ++i)
    {
        if (std::strcmp(argv[i], "--game") == 0)
            game = true;
        else if (std::strcmp(argv[i], "--no-type-trees") == 0)
            options.typeTrees = false;
        else if (std::strcmp(argv[i], "--big-endian") == 0)
            options.bigEndian = true;
        else if (std::strcmp(argv[i], "--stream-textures") == 0)
            PlayerData::SetStreamTextures(true);
        else if (std::strcmp(argv[i], "--texture-kinds") == 0)
            PlayerData::SetTextureKinds(true);
        else if (std::strcmp(argv[i], "--sprites") == 0 && i + 1 < argc)
        {
            if (!ParseSpriteCount(argv[++i], sprites))
                return Usage();
        }
        else if (std::strcmp(argv[i], "--graphics-apis") == 0 && i + 1 < argc)
        {
            if (!ParseRendererList(argv[++i], graphicsAPIs))
                return Usage();
        }
        else if (argv[i][0] == '-' || !folder.empty())
            return Usage();
        else
            folder = argv[i];
    }
    if (folder.empty() || (game && sprites != 0))
        return Usage();
    if (mkdir(folder.c_str(), 0755) != 0 && errno != EEXIST)
    {
        std::fprintf(stderr, "Cannot create \"%s\": %s\n", folder.c_str(), std::strerror(errno));
        return 1;
    }

    PlayerData::SetGraphicsAPIs(graphicsAPIs);
    InitializeDataBuilderEngine();
    bool ok;
    size_t fileCount = 0;
    if (game)
    {
        ok = GameScriptHost::StartRuntime(TAVIX_GAME_MANAGED_FOLDER);
        if (ok)
        {
            PlayerDataBuilder builder(options);
            GameData::Options content;
            content.saveKey = TAVIX_SAVE_KEY_SETTING;
            ok = GameData::AddGameData(builder, content) && builder.WriteAll(folder) &&
                 PlayerData::WriteApplicationInfo(builder, folder) && PlayerData::WriteLaunchImage(folder) &&
                 PlayerData::CopyScriptAssemblies(TAVIX_GAME_MANAGED_FOLDER, folder, GameData::GetGameAssemblyNames());
            fileCount = builder.GetFileNames().size();
            GameData::ReleaseGameData();
        }
        GameScriptHost::StopRuntime();
    }
    else
    {
        PlayerDataBuilder builder(options);
        ok = (sprites != 0 ? PlayerData::AddSpriteFieldData(builder, sprites) : PlayerData::AddPlayerData(builder)) && builder.WriteAll(folder) &&
             PlayerData::WriteApplicationInfo(builder, folder) && PlayerData::WriteLaunchImage(folder) &&
             PlayerData::CopyScriptAssemblies(TAVIX_ASSEMBLY_FOLDER, folder);
        fileCount = builder.GetFileNames().size();
    }
    CleanupDataBuilderEngine();
    if (!ok)
    {
        std::fprintf(stderr, "Building the player data in \"%s\" failed.\n", folder.c_str());
        return 1;
    }
    PrintConsoleMessage("Wrote %zu player data files to %s\n", fileCount, folder.c_str());
    return 0;
}
