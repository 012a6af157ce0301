/*
 * Isolates a player run under one folder and picks GL errors out of its output.
 * PrepareGoldenPlayerFolders builds the user tree and stores a quality level in it, and
 * SetGoldenPlayerEnvironment points the child's home and XDG variables at that tree. Both must be
 * given the same folder, and they must agree on the names data, config and cache.
 */
#include "tests/golden/GoldenPlayerRun.h"

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <vector>

#include "Runtime/Settings/QualitySettings.h"
#include "Runtime/Utilities/PlayerPrefs.h"
#include "tools/DataBuilder/PlayerDataContent.h"

namespace
{
namespace fs = std::filesystem;

// The best built-in quality level that renders single-sampled.
int32_t GoldenQualityLevel(bool multisampled)
{
    const std::vector<QualitySetting> levels = QualitySettings::GetDefaultLevels();
    // The loop does not stop at a match, so the last matching level wins. Anti-aliasing values of
    // 0, 0, 2, 4 would give index 1 for single-sampled and 3 for multisampled; with no match,
    // level 0 remains.
    int32_t chosen = 0;
    for (int32_t i = 0; i < int32_t(levels.size()); ++i)
        if ((levels[size_t(i)].antiAliasing > 1) == multisampled)
            chosen = i;
    return chosen;
}
}

bool PrepareGoldenPlayerFolders(const fs::path& folder, bool multisampled, int32_t qualityLevel)
{
    const fs::path user = folder / "user";
    // The player keeps preferences in <data>/tavix3d/Library/Preferences.
    const fs::path preferences = user / "data" / "tavix3d" / "Library" / "Preferences";
    std::error_code error;
    fs::create_directories(preferences, error);
    fs::create_directories(user / "config", error);
    fs::create_directories(user / "cache", error);
    PreferenceEntries entries;
    PreferenceValue quality;
    quality.kind = PreferenceValue::kInt;
    // An explicit level, 0 included, overrides the multisampled choice; a negative one leaves it
    // to the search.
    quality.intValue = qualityLevel >= 0 ? qualityLevel : GoldenQualityLevel(multisampled);
    entries[QualitySettings::kPreferenceKey] = quality;
    std::ofstream file(preferences / (std::string(PlayerData::kBundleIdentifier) + ".prefs"), std::ios::binary);
    file << SerializePreferences(entries);
    return file.good();
}

void SetGoldenPlayerEnvironment(const fs::path& folder)
{
    unsetenv("DISPLAY");
    unsetenv("WAYLAND_DISPLAY");
    setenv("LIBGL_ALWAYS_SOFTWARE", "1", 1);
    setenv("MESA_DEBUG", "1", 1);
    const fs::path user = folder / "user";
    setenv("HOME", user.c_str(), 1);
    setenv("XDG_DATA_HOME", (user / "data").c_str(), 1);
    setenv("XDG_CONFIG_HOME", (user / "config").c_str(), 1);
    setenv("XDG_CACHE_HOME", (user / "cache").c_str(), 1);
}

std::string GoldenGLErrorLines(const std::string& output)
{
    std::istringstream lines(output);
    std::string line, found;
    // A line holding both texts is still added once.
    while (std::getline(lines, line))
        if (line.find("OpenGLES error") != std::string::npos || line.find("Mesa: User error") != std::string::npos)
            found += line + "\n";
    return found;
}
