#pragma once
// The stand-in's graphs: the assembly text a package holds and the linked
// graph text the linker writes (formats in README.md), parsed into records.
// No shared state.

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "Runtime/Platform/Substance/SubstanceKit.h"

enum SubstanceKitPattern : int32_t
{
    kSubstancePatternSolid,
    kSubstancePatternGradient,
    kSubstancePatternChecker,
    kSubstancePatternNoise,
};

struct SubstanceKitInput
{
    uint32_t identifier = 0;
    std::string name;
    uint32_t type = 0;
    float values[4] = {0, 0, 0, 0};
    bool constant = false;
};

struct SubstanceKitSource
{
    uint32_t identifier = 0;
    int32_t pattern = kSubstancePatternSolid;
    uint32_t cell = 1;
    uint8_t colors[2][4] = {{0, 0, 0, 0}, {0, 0, 0, 0}};
};

struct SubstanceKitGraph
{
    std::string name;
    std::vector<SubstanceKitInput> inputs;
    std::vector<SubstanceKitSource> sources;
};

struct SubstanceKitLinkedOutput
{
    uint32_t identifier = 0;
    uint32_t base = 0;
    uint32_t formatCode = 0;
    int32_t mipSetting = 0;
    SubstanceLinkerShuffle shuffle = {};
};

struct SubstanceKitLinkedGraph
{
    std::vector<SubstanceKitGraph> instances;
    std::vector<SubstanceKitLinkedOutput> outputs;
};

// False for text that is not an assembly (or holds no graph).
bool ParseSubstanceKitAssembly(const void* bytes, size_t size, std::vector<SubstanceKitGraph>& graphs);
std::string WriteSubstanceKitLinkedGraph(const SubstanceKitLinkedGraph& graph);
bool ParseSubstanceKitLinkedGraph(const void* bytes, size_t size, SubstanceKitLinkedGraph& graph);
// Inputs of internal types 4, 8, 9, 10 hold integers.
bool IsSubstanceKitIntegerType(uint32_t type);
