// The player program on its data set with a few random bytes of "level0" or
// "globalgamemanagers" overwritten, one seeded corruption per run. Every run
// must end with exit code 0 (played and shut down) or 1 (refused to start),
// never with a signal or a sanitizer report. A failing seed's files are kept
// for reproduction; the test prints where. A run whose leak checker could not
// stop its threads (a ptrace failure of the sanitizer's own, seen under heavy
// load) proved nothing either way and runs again, twice at most.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <sstream>
#include <string>
#include <thread>
#include <vector>
#include "BuildPaths.h"

namespace
{
namespace fs = std::filesystem;

const int kRuns = 400;
const int kTriesPerSeed = 3;
const char kLeakCheckerFailed[] = "LeakSanitizer has encountered a fatal error";
const char* const kCorruptedFiles[] = {"level0", "globalgamemanagers"};

std::string ReadAll(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// An application folder of its own whose "Data" is a copy of the data set,
// one file corrupted by the seed.
fs::path MakeCorruptedFolder(const fs::path& base, int seed)
{
    const fs::path folder = base / ("run" + std::to_string(seed));
    fs::create_directories(folder / "Data");
    fs::copy(TAVIX_PLAYER_DATA, folder / "Data", fs::copy_options::overwrite_existing | fs::copy_options::recursive);
    const fs::path file = folder / "Data" / kCorruptedFiles[seed % 2];
    std::string bytes = ReadAll(file);
    std::mt19937 random{uint32_t(seed)};
    const int count = 1 + int(random() % 4);
    for (int i = 0; i < count && !bytes.empty(); ++i)
        bytes[random() % bytes.size()] = char(random() % 256);
    std::ofstream(file, std::ios::binary | std::ios::trunc) << bytes;
    return folder;
}

pid_t StartPlayer(const fs::path& folder)
{
    const std::string output = (folder / "output.txt").string();
    const std::string applicationFolder = folder.string();
    const pid_t child = fork();
    if (child == 0)
    {
        const int fd = open(output.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        if (fd >= 0)
        {
            dup2(fd, 1);
            dup2(fd, 2);
            close(fd);
        }
        execl(TAVIX_PLAYER_PROGRAM, TAVIX_PLAYER_PROGRAM, "-applicationFolder", applicationFolder.c_str(), "-frames",
              "3", static_cast<char*>(nullptr));
        _exit(127);
    }
    return child;
}

// True when the only thing wrong with the run is that the leak checker could
// not run: it aborts the process after its own message, which nothing else prints.
bool LeakCheckerFailed(const fs::path& folder, int status)
{
    const std::string output = ReadAll(folder / "output.txt");
    return WIFSIGNALED(status) && WTERMSIG(status) == SIGABRT && output.find(kLeakCheckerFailed) != std::string::npos &&
           output.find("ERROR: ") == std::string::npos && output.find("runtime error:") == std::string::npos;
}

// Empty when the run ended well, else what went wrong.
std::string JudgeRun(const fs::path& folder, int status)
{
    const std::string output = ReadAll(folder / "output.txt");
    std::ostringstream problem;
    // A run on any other data set would prove nothing.
    const std::string dataLine = "Player: data folder \"" + (folder / "Data").string() + "\"";
    if (output.find(dataLine) == std::string::npos)
        problem << "the player did not read the corrupted data set;";
    if (!WIFEXITED(status))
        problem << "ended by signal " << (WIFSIGNALED(status) ? WTERMSIG(status) : 0);
    else if (WEXITSTATUS(status) != 0 && WEXITSTATUS(status) != 1)
        problem << "exit code " << WEXITSTATUS(status);
    for (const char* report : {"Sanitizer", "runtime error:"})
    {
        const size_t at = output.find(report);
        if (at != std::string::npos)
            problem << " report: " << output.substr(output.rfind('\n', at) + 1, 200);
    }
    return problem.str();
}
}

// The seeds come in four quarters, so a sharded run can spread them over
// several processes side by side.
class PlayerOnCorruptData : public testing::TestWithParam<int>
{
};

TEST_P(PlayerOnCorruptData, EveryRunExitsZeroOrOneWithoutASanitizerReport)
{
    char pattern[] = "/tmp/tavix_player_corruption_XXXXXX";
    ASSERT_NE(nullptr, mkdtemp(pattern));
    const fs::path base = pattern;
    // A run spends part of its time waiting (start-up, frame pacing); the
    // quarters may run at once, so each keeps to half the cores, two at least.
    const int parallel = int(std::clamp(std::thread::hardware_concurrency() / 2, 2u, 4u));
    const int firstSeed = GetParam() * kRuns / 4;
    const int endSeed = (GetParam() + 1) * kRuns / 4;

    int failures = 0;
    std::vector<std::pair<pid_t, int>> running;
    std::vector<int> retries;
    std::vector<int> tries(size_t(endSeed - firstSeed), 0);
    int next = firstSeed;
    while (next < endSeed || !retries.empty() || !running.empty())
    {
        while ((next < endSeed || !retries.empty()) && int(running.size()) < parallel)
        {
            int seed = next;
            if (!retries.empty())
            {
                seed = retries.back();
                retries.pop_back();
            }
            else
                ++next;
            const fs::path folder = base / ("run" + std::to_string(seed));
            if (tries[size_t(seed - firstSeed)]++ == 0)
                MakeCorruptedFolder(base, seed);
            const pid_t child = StartPlayer(folder);
            ASSERT_GT(child, 0);
            running.emplace_back(child, seed);
        }
        int status = 0;
        const pid_t done = wait(&status);
        ASSERT_GT(done, 0);
        auto run = std::find_if(running.begin(), running.end(), [done](const auto& r) { return r.first == done; });
        ASSERT_NE(running.end(), run);
        const int seed = run->second;
        running.erase(run);
        const fs::path folder = base / ("run" + std::to_string(seed));
        if (LeakCheckerFailed(folder, status) && tries[size_t(seed - firstSeed)] < kTriesPerSeed)
        {
            std::printf("seed %d: the leak checker could not run (try %d); running it again\n", seed,
                        tries[size_t(seed - firstSeed)]);
            retries.push_back(seed);
            continue;
        }
        const std::string problem = JudgeRun(folder, status);
        if (problem.empty())
        {
            fs::remove_all(folder);
            continue;
        }
        ++failures;
        ADD_FAILURE() << "seed " << seed << " (" << kCorruptedFiles[seed % 2] << "): " << problem
                      << "\n  data kept in " << folder;
    }
    EXPECT_EQ(0, failures);
    if (failures == 0)
        fs::remove_all(base);
}

INSTANTIATE_TEST_SUITE_P(Quarters, PlayerOnCorruptData, testing::Range(0, 4));
