#pragma once
// Seams: the calls that point up the layers. An area calls an area above it
// only through a seam, which the area above (the owner) fills.
//
// Declaring: the lower area declares, in its own header, one record of plain
// function pointers per seam with TAVIX_SEAMS, every entry commented:
//
//     TAVIX_SEAMS(SceneManagerSeams,
//         // The scene path the loaded asset bundles register for a scene name.
//         std::string (*getAssetBundleScenePath)(const std::string& sceneName);
//     )
//
// Filling: the process-wide record is Seam<SceneManagerSeams>(), all entries
// null at process start. The owner assigns its entries during engine
// start-up (an Install... function of its area, called by the player's
// start-up, Runtime/Player) and empties them at clean-up; tests may put
// their own functions in. Main thread, start-up and clean-up only: entries
// do not change while frames run, so they are read without a lock.
//
// Calling: test the entry and skip the step (or take the fallback the
// declaration names) when it is null. At the end of start-up the player
// prints every entry still empty (CollectEmptySeamEntries), so a run shows
// how far the engine got.

#include <cstddef>
#include <string>
#include <vector>

// The record of a seam type.
template<class Entries>
Entries& Seam()
{
    static Entries s_Entries{};
    return s_Entries;
}

// Registers a seam's record for CollectEmptySeamEntries (TAVIX_SEAMS does it
// during static initialisation). True; false when the registry (96 seams) is full.
bool RegisterSeam(const char* name, const void* record, size_t size, const char* declarations);
// "Seam.entry" for every registered entry still empty, seams in name order.
void CollectEmptySeamEntries(std::vector<std::string>& result);

// The number of function-pointer declarations, "(*name)", in a record's text.
constexpr size_t CountSeamEntries(const char* declarations)
{
    size_t count = 0;
    for (size_t i = 0; declarations[i] != '\0' && declarations[i + 1] != '\0'; ++i)
        count += declarations[i] == '(' && declarations[i + 1] == '*' ? 1 : 0;
    return count;
}

#define TAVIX_SEAMS(NAME, ...)                                                                      \
    struct NAME                                                                                     \
    {                                                                                               \
        __VA_ARGS__                                                                                 \
    };                                                                                              \
    static_assert(sizeof(NAME) == CountSeamEntries(#__VA_ARGS__) * sizeof(void (*)()),              \
                  #NAME ": a seam holds function pointers only, one \"(*name)\" declaration each"); \
    inline const bool kSeamRegistered##NAME = RegisterSeam(#NAME, &Seam<NAME>(), sizeof(NAME), #__VA_ARGS__);
