// Naming 10,000 game objects, half with common names (texts of the common-
// string block) and half with 20-character ones, then copying every name as a
// clone does, and releasing both: ConstantString (a common name is a lookup,
// a copy one atomic increment) against std::string doing the same work in the
// same run. Goal: ConstantString at most 0.8x of std::string.
//
// Each iteration starts from unconstructed names, as new objects do, so
// neither side keeps capacity from the last one. On this shared machine the
// two drift, so the default run interleaves them in random order, six times,
// and reports aggregates (compare the medians).

#include <cstdio>
#include <cstring>
#include <new>
#include <string>
#include <vector>

#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/Serialize/CommonString.h"
#include "Runtime/Serialize/ConstantString.h"
#include "bench/InterleavedMain.h"

namespace
{
constexpr int kObjectCount = 10000;

// Half common names (cycling through the block), half 20-character names.
const std::vector<std::string>& NameTexts()
{
    static const std::vector<std::string> s_Texts = [] {
        std::vector<const char*> common;
        for (const char* text = kCommonStringBuffer; text < kCommonStringEmpty; text += std::strlen(text) + 1)
            common.push_back(text);
        std::vector<std::string> texts;
        for (int i = 0; i < kObjectCount; ++i)
        {
            if (i % 2 == 0)
            {
                texts.emplace_back(common[size_t(i / 2) % common.size()]);
                continue;
            }
            char name[21];
            std::snprintf(name, sizeof(name), "Enemy Spawner %06d", i);
            texts.emplace_back(name);
        }
        return texts;
    }();
    return s_Texts;
}

template<class Name>
struct NameStorage
{
    alignas(Name) unsigned char names[kObjectCount][sizeof(Name)];
    alignas(Name) unsigned char clones[kObjectCount][sizeof(Name)];
    Name& NameAt(int i) { return *std::launder(reinterpret_cast<Name*>(names[i])); }
    Name& CloneAt(int i) { return *std::launder(reinterpret_cast<Name*>(clones[i])); }
};

void BM_NameAndCloneConstantString(benchmark::State& state)
{
    const std::vector<std::string>& texts = NameTexts();
    std::vector<const char*> pointers;
    for (const std::string& text : texts)
        pointers.push_back(text.c_str());
    GetCommonStringTable();
    auto* storage = new NameStorage<ConstantString>;
    for (auto _ : state)
    {
        for (int i = 0; i < kObjectCount; ++i)
        {
            ConstantString* name = new (storage->names[i]) ConstantString();
            name->Assign(pointers[size_t(i)], kMemBaseObject);
        }
        for (int i = 0; i < kObjectCount; ++i)
            new (storage->clones[i]) ConstantString(storage->NameAt(i));
        benchmark::ClobberMemory();
        for (int i = 0; i < kObjectCount; ++i)
        {
            storage->CloneAt(i).~ConstantString();
            storage->NameAt(i).~ConstantString();
        }
    }
    delete storage;
    state.SetItemsProcessed(state.iterations() * kObjectCount);
}
BENCHMARK(BM_NameAndCloneConstantString);

void BM_NameAndCloneStdString(benchmark::State& state)
{
    const std::vector<std::string>& texts = NameTexts();
    std::vector<const char*> pointers;
    for (const std::string& text : texts)
        pointers.push_back(text.c_str());
    auto* storage = new NameStorage<std::string>;
    for (auto _ : state)
    {
        for (int i = 0; i < kObjectCount; ++i)
        {
            std::string* name = new (storage->names[i]) std::string();
            name->assign(pointers[size_t(i)]);
        }
        for (int i = 0; i < kObjectCount; ++i)
            new (storage->clones[i]) std::string(storage->NameAt(i));
        benchmark::ClobberMemory();
        for (int i = 0; i < kObjectCount; ++i)
        {
            using std::string;
            storage->CloneAt(i).~string();
            storage->NameAt(i).~string();
        }
    }
    delete storage;
    state.SetItemsProcessed(state.iterations() * kObjectCount);
}
BENCHMARK(BM_NameAndCloneStdString);
}

int main(int argc, char** argv)
{
    InitializeMemory();
    return RunInterleavedBenchmarks(argc, argv);
}
