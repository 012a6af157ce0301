#pragma once
// How golden tests run the player program. Each run has user folders of its
// own inside the run's folder (home, data, configuration, caches), so what
// a user stored (a quality level among the preferences) never reaches a
// golden; the run's preferences select the best built-in quality level
// without anti-aliasing, so frames are single-sampled at every GL level; and
// Mesa reports every GL error it raises (MESA_DEBUG), whatever call made it.

#include <cstdint>
#include <filesystem>
#include <string>

// Makes <folder>/user with its folders and writes the run's preferences
// where the player reads them: a single-sampled quality level, or a
// multisampled one, or the given built-in level (0 and up). False when it
// could not.
bool PrepareGoldenPlayerFolders(const std::filesystem::path& folder, bool multisampled = false,
                                int32_t qualityLevel = -1);
// In the child, before it starts the player: software GL, no display, the
// user folders of PrepareGoldenPlayerFolders.
void SetGoldenPlayerEnvironment(const std::filesystem::path& folder);
// The lines of the player's output that report a GL error (the player's own
// check at each present, Mesa's report); empty when there is none.
std::string GoldenGLErrorLines(const std::string& output);
