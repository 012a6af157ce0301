// The game's scripted play-through (tests/Game/EndToEnd/play.input) in the
// player, headless on the game's data set, against the same number of
// frames of the data builder's small sample scene, same run: the wall time
// of a whole player process each, and the frames per second. Goal: the
// play-through within 3 times the empty scene's time.
#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>
#include "BuildPaths.h"

namespace
{
namespace fs = std::filesystem;

const int32_t kPlayThroughBenchFrames = 1300;

// One player run with the application folder's data set; false when it
// did not end with 0.
bool RunPlayerForBench(const fs::path& application, const std::vector<std::string>& extra)
{
    std::vector<std::string> command = {TAVIX_PLAYER_PROGRAM, "-applicationFolder", application.string(), "-headless",
                                        "-frames", std::to_string(kPlayThroughBenchFrames), "-deviceProfile",
                                        "screen=1136x640", "-randomSeed", "7"};
    command.insert(command.end(), extra.begin(), extra.end());
    char home[] = "/tmp/tavix_bench_play_XXXXXX";
    if (mkdtemp(home) == nullptr)
        return false;
    const pid_t child = fork();
    if (child == 0)
    {
        const int fd = open("/dev/null", O_WRONLY);
        dup2(fd, 1);
        dup2(fd, 2);
        close(fd);
        setenv("XDG_DATA_HOME", home, 1);
        setenv("LIBGL_ALWAYS_SOFTWARE", "1", 1);
        setenv("LP_NUM_THREADS", "1", 1);
        std::vector<char*> argv;
        for (std::string& argument : command)
            argv.push_back(argument.data());
        argv.push_back(nullptr);
        execv(argv[0], argv.data());
        _exit(127);
    }
    int status = 0;
    const bool ok = child > 0 && waitpid(child, &status, 0) == child && WIFEXITED(status) && WEXITSTATUS(status) == 0;
    fs::remove_all(home);
    return ok;
}

// An application folder whose Data is the given data set.
fs::path ApplicationFor(const char* name, const char* data)
{
    const fs::path folder = fs::temp_directory_path() / name;
    fs::create_directories(folder);
    fs::remove(folder / "Data");
    fs::create_directory_symlink(data, folder / "Data");
    return folder;
}

void BM_GamePlayThrough(benchmark::State& state)
{
    const fs::path application = ApplicationFor("tavix_bench_game_app", TAVIX_GAME_DATA);
    // The input file's shot events write frames, as they do in the test
    // that plays it; the player refuses the file without a folder for them.
    const fs::path shots = fs::temp_directory_path() / "tavix_bench_game_shots";
    fs::create_directories(shots);
    for (auto _ : state)
    {
        if (!RunPlayerForBench(application, {"-input", TAVIX_PLAY_INPUT, "-adOutcome", "completed", "-shots",
                                             shots.string()}))
            state.SkipWithError("the play-through did not end cleanly");
    }
    state.counters["fps"] = benchmark::Counter(double(kPlayThroughBenchFrames) * double(state.iterations()),
                                               benchmark::Counter::kIsRate);
}
BENCHMARK(BM_GamePlayThrough)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(2);

void BM_EmptySceneFrames(benchmark::State& state)
{
    const fs::path application = ApplicationFor("tavix_bench_sample_app", TAVIX_PLAYER_DATA);
    for (auto _ : state)
    {
        if (!RunPlayerForBench(application, {}))
            state.SkipWithError("the sample scene's run did not end cleanly");
    }
    state.counters["fps"] = benchmark::Counter(double(kPlayThroughBenchFrames) * double(state.iterations()),
                                               benchmark::Counter::kIsRate);
}
BENCHMARK(BM_EmptySceneFrames)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(2);
}

BENCHMARK_MAIN();
