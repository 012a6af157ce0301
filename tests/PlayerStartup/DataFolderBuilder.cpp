/*
 * Makes folders under /tmp for the tests, filled by a callback in a forked child or by the
 * data-building tool run through the shell. A failed step gives an empty string instead of the
 * path.
 */
#include "DataFolderBuilder.h"

#include <stdlib.h>
#include <cstdlib>
#include <sys/wait.h>
#include <unistd.h>

#include "tools/DataBuilder/DataBuilderEngine.h"
#include "BuildPaths.h"

std::string MakeDataFolder()
{
    // mkdtemp writes the chosen name over the X characters, so the pattern must be a writable
    // array.
    char pattern[] = "/tmp/tavix_player_XXXXXX";
    const char* folder = mkdtemp(pattern);
    return folder != nullptr ? std::string(folder) : std::string();
}

std::string BuildDataFolderInChild(const std::function<bool(const std::string& folder)>& write)
{
    const std::string folder = MakeDataFolder();
    if (folder.empty())
        return folder;
    const pid_t child = fork();
    if (child == 0)
    {
        InitializeDataBuilderEngine();
        const bool ok = write(folder);
        CleanupDataBuilderEngine();
        // _exit leaves out the exit handlers and buffered output the child inherited from the test
        // process.
        _exit(ok ? 0 : 1);
    }
    int status = 0;
    if (child < 0 || waitpid(child, &status, 0) != child || !WIFEXITED(status) || WEXITSTATUS(status) != 0)
        return std::string();
    return folder;
}

std::string BuildApplicationFolder()
{
    const std::string folder = MakeDataFolder();
    const std::string command =
        std::string("\"") + TAVIX_BUILD_PLAYER_DATA + "\" \"" + folder + "/Data\" >/dev/null";
    if (folder.empty() || std::system(command.c_str()) != 0)
        return std::string();
    return folder;
}
