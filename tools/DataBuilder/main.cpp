// tavix_build_player_data <folder> [--no-type-trees] [--big-endian]
// Writes the player data set into the folder (created when missing), with
// the script assemblies of this build in its "Managed" folder.

#include <sys/stat.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>

#include "Runtime/Logging/LogAssert.h"
#include "tools/DataBuilder/DataBuilderEngine.h"
#include "tools/DataBuilder/PlayerDataBuilder.h"
#include "tools/DataBuilder/PlayerDataContent.h"

namespace
{
int Usage()
{
    std::fprintf(stderr, "usage: tavix_build_player_data <folder> [--no-type-trees] [--big-endian]\n");
    return 2;
}
}

int main(int argc, char** argv)
{
    std::string folder;
    PlayerDataBuilder::Options options;
    for (int i = 1; i < argc; ++i)
    {
        if (std::strcmp(argv[i], "--no-type-trees") == 0)
            options.typeTrees = false;
        else if (std::strcmp(argv[i], "--big-endian") == 0)
            options.bigEndian = true;
        else if (argv[i][0] == '-' || !folder.empty())
            return Usage();
        else
            folder = argv[i];
    }
    if (folder.empty())
        return Usage();
    if (mkdir(folder.c_str(), 0755) != 0 && errno != EEXIST)
    {
        std::fprintf(stderr, "Cannot create \"%s\": %s\n", folder.c_str(), std::strerror(errno));
        return 1;
    }

    InitializeDataBuilderEngine();
    bool ok;
    size_t fileCount = 0;
    {
        PlayerDataBuilder builder(options);
        ok = PlayerData::AddPlayerData(builder) && builder.WriteAll(folder) &&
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
