// The processing system over the stand-in graph kit and a temporary asset
// cache: requests merging, integration per frame, destroyed materials,
// memory budgets, linking and the output cache.
#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <sched.h>
#include <thread>

#include "Runtime/AssetCache/AssetCache.h"
#include "Runtime/AssetCache/CacheInfoFiles.h"
#include "Runtime/AssetCache/CachingManager.h"
#include "Runtime/Image/ImageReference.h"
#include "Runtime/Image/TextureFormat.h"
#include "Runtime/Materials/SubstanceHardwareResources.h"
#include "Runtime/Materials/SubstanceLinking.h"
#include "Runtime/Materials/SubstanceSystem.h"
#include "Runtime/Platform/Substance/SubstanceKitGraph.h"
#include "Runtime/Platform/Substance/SubstanceKitHooks.h"
#include "Runtime/VirtualFileSystem/FileSystem.h"
#include "Runtime/VirtualFileSystem/PlayerFolders.h"
#include "tests/Materials/ProceduralTestSupport.h"
#include "tests/Support/LogCapture.h"

namespace
{
// Two graphs: a 2^w x 2^h checker of 32-pixel cells and a flat colour.
const char kSystemTestAssembly[] = "graphs 1\n"
                                   "graph Tiles\n"
                                   "input 10 $outputsize 8 8 8 0 0\n"
                                   "input 11 $randomseed 4 0 0 0 0\n"
                                   "output 20 checker 32 000000ff ffffffff\n"
                                   "output 21 noise\n"
                                   "graph Flat\n"
                                   "output 40 solid 11223344\n";

// Lives at namespace scope because the path seam takes a lambda without captures and hands out a
// pointer into this string. The string must stay unchanged while the seam is installed.
std::string s_SubstanceTestLibrary;

// Runs a real processing system, with its worker, against a fresh library folder for each test.
// Tests either awaken materials and drive frames with Finish, Frame or FramesUntil, or skip the
// worker and pass the states from StatesOf straight to PackSubstances. All materials share one
// package, whose assembly holds both graphs.
class SubstanceSystemTest : public ProceduralTest
{
protected:
    SubstanceSystemTest()
    {
        SetSubstanceSystem(nullptr);
        SubstanceKitResetHooks();
        // The worker waits on device fences: a device that records nothing
        // is one it may call while the main thread uploads.
        device.SetLogging(false);
        // The asset cache makes its folders through the file system.
        if (GetFileSystem() == nullptr)
        {
            CreateFileSystem();
            // Remembered so that the destructor removes only a file system that was created here.
            ownsFileSystem = true;
        }
        // A writable array, since mkdtemp replaces the X characters in place.
        char pattern[] = "/tmp/tavix_substance_XXXXXX";
        EXPECT_NE(nullptr, mkdtemp(pattern));
        s_SubstanceTestLibrary = pattern;
        // Installed before the caching manager starts, so that the cache is set up inside the
        // temporary folder.
        Seam<PlayerFolderSeams>().getLibraryPath = [] { return s_SubstanceTestLibrary.c_str(); };
        GetCachingManager().Initialize();
        cache = GetCachingManager().GetCurrentCache();
        // The cache may be null here; the tests that depend on it assert it first, and
        // CacheFolderOf uses it without a check.
        if (cache != nullptr)
            cache->WaitForIndex();
        substance = CreateSubstanceSystem();
        EXPECT_NE(nullptr, substance);
        package = Produce<SubstanceArchive>();
        package->GetPackageData()->assembly.assign(kSystemTestAssembly,
                                                   kSystemTestAssembly + sizeof(kSystemTestAssembly) - 1);
    }
    ~SubstanceSystemTest() override
    {
        // Materials first: their linked data goes back to the system.
        materials.clear();
        // The states hold linked data too, so they also have to go while the system still exists.
        states.clear();
        DestroySubstanceSystem();
        package.reset();
        // The caching manager goes before the path seam is cleared and before its folder is
        // deleted from disk.
        DestroyCachingManager();
        Seam<PlayerFolderSeams>().getLibraryPath = nullptr;
        std::error_code error;
        // The overload with an error code reports a failure through it rather than by throwing a
        // filesystem error out of the destructor.
        std::filesystem::remove_all(s_SubstanceTestLibrary, error);
        SubstanceKitResetHooks();
        device.SetLogging(true);
        if (ownsFileSystem)
            DestroyFileSystem();
    }

    // A material of the prototype with one RAW output per source identifier
    // (usage mode 0), $outputsize 2^sizeLog2 (Tiles only), not awoken.
    ProceduralMaterial& NewMaterial(const char* prototype, std::vector<uint32_t> sources, int32_t sizeLog2 = 8,
                                    int32_t loadingBehavior = kSubstanceLoadGenerate)
    {
        ProceduralPtr<ProceduralMaterial> material = Produce<ProceduralMaterial>();
        material->SetName(prototype);
        material->SetPrototypeName(prototype);
        // The materials get a bare pointer to the package, which is why the destructor resets the
        // package only after the materials and the system are gone.
        material->SetSubstancePackage(package.get());
        material->SetLoadingBehavior(loadingBehavior);
        // A full regeneration is asked for up front, so awakening the material is enough to start
        // a generation. Tests that add flags therefore OR them in; a plain assignment would lose
        // this one.
        material->SetFlags(kSubstanceRegenerateAll);
        for (uint32_t source : sources)
        {
            ProceduralPtr<ProceduralTexture> texture = Produce<ProceduralTexture>();
            texture->GetOutput().format = 1;
            // The upper half holds the source identifier and the lower half stays zero until
            // linking puts the new identifier there. Source 20 gives 0x0000001400000000.
            texture->GetOutput().substanceTextureUID = uint64_t(source) << 32;
            texture->AwakeFromLoad(kDidLoadFromDisk);
            texture->SetSubstanceMaterialID(material->GetInstanceID());
            material->GetTextures().push_back(texture.get());
            // The material's list keeps only a plain pointer; ownership of the texture passes to
            // the fixture's list.
            owned.emplace_back(texture.release());
        }
        // Only the Tiles graph declares inputs in the test assembly, with $outputsize under
        // identifier 10.
        if (std::string(prototype) == "Tiles")
        {
            SubstanceInput size;
            size.name = "$outputsize";
            size.internalType = 8;
            size.internalIdentifier = size.linkedIdentifier = 10;
            // Both sides are given as powers of two: the default 8 makes a 256 x 256 output, 2
            // makes a 4 x 4 one.
            size.value.scalar[0] = size.value.scalar[1] = float(sizeLog2);
            size.flags = kSubstanceInputMustApply;
            material->GetInputs().push_back(size);
        }
        materials.push_back(std::move(material));
        // The vector stores owning pointers, so this reference survives later calls that make the
        // vector grow. It ends with materials.clear().
        return *materials.back();
    }

    // Updates until the system is idle.
    void Finish() { substance->WaitForAll(); }
    // One frame, then until the worker has run what it was handed.
    void Frame()
    {
        // The update runs first and hands work over, then the loop waits for the worker. What the
        // worker produces in this frame is therefore not integrated before the next update.
        substance->Update(false);
        while (substance->IsWorkerBusy())
            sched_yield();
    }
    // Frames until the condition holds (at most 20).
    template<class Condition>
    void FramesUntil(Condition condition)
    {
        // The condition is tested before each frame, so no frame runs if it already holds. It is
        // evaluated once more at the end to report a timeout, so it must not have side effects.
        for (int i = 0; i < 20 && !condition(); ++i)
            Frame();
        EXPECT_TRUE(condition());
    }
    ProceduralTexture& TextureOf(ProceduralMaterial& material, size_t index = 0)
    {
        // The cast holds because NewMaterial puts nothing but ProceduralTexture objects in the
        // list.
        return *static_cast<ProceduralTexture*>(material.GetTextures()[index]);
    }
    int32_t CountIncoming(int32_t kind) const
    {
        // Counts commands still waiting in the incoming list, which is how the tests see whether
        // two requests became one.
        int32_t count = 0;
        for (const SubstanceCommand& command : substance->GetIncomingList())
            count += command.kind == kind ? 1 : 0;
        return count;
    }
    // State copies of materials (not awoken) set up for linking.
    std::vector<ProceduralMaterialState*> StatesOf(std::initializer_list<ProceduralMaterial*> list)
    {
        std::vector<ProceduralMaterialState*> result;
        for (ProceduralMaterial* material : list)
        {
            // These materials were never awoken, so the instance identifier is put in the state by
            // hand before the copy is prepared.
            material->GetState().materialInstanceID = material->GetInstanceID();
            material->SetupOutputs();
            // The fixture owns each copy through its own pointer, so the raw pointers returned
            // stay valid while more states are added, until states.clear().
            states.push_back(std::make_unique<ProceduralMaterialState>());
            material->PrepareState(*states.back());
            result.push_back(states.back().get());
        }
        return result;
    }
    static SubstanceKitLinkedGraph LinkedGraphOf(const ProceduralMaterialState& state)
    {
        // Without linked data the test is marked failed but goes on with an empty graph, so
        // callers must check the output count before indexing.
        SubstanceKitLinkedGraph graph;
        EXPECT_NE(nullptr, state.linkedData);
        if (state.linkedData != nullptr)
        {
            EXPECT_TRUE(ParseSubstanceKitLinkedGraph(state.linkedData->GetData(), state.linkedData->GetDataSize(),
                                                     graph));
        }
        return graph;
    }
    std::string CacheFolderOf(const ProceduralMaterial& material) const
    {
        // The folder name comes from the material's hash alone. Two materials given the same hash
        // share a folder, and the cache tests build on that.
        return cache->GetPath(ProceduralCacheFolderEntryName(material.GetState().hash), false);
    }

    SubstanceSystem* substance = nullptr;
    // Borrowed from the caching manager and not valid after DestroyCachingManager.
    AssetCache* cache = nullptr;
    bool ownsFileSystem = false;
    ProceduralPtr<SubstanceArchive> package;
    std::vector<ProceduralPtr<ProceduralMaterial>> materials;
    // Keeps the copies made by StatesOf alive; clearing it releases their hold on the linked data.
    std::vector<std::unique_ptr<ProceduralMaterialState>> states;
};

uint32_t SystemTestU32(const std::vector<uint8_t>& bytes, size_t at)
{
    // Puts together a little-endian value without relying on alignment. There is no bounds check:
    // the caller must know that at + 4 bytes exist.
    return uint32_t(bytes[at]) | uint32_t(bytes[at + 1]) << 8 | uint32_t(bytes[at + 2]) << 16 |
           uint32_t(bytes[at + 3]) << 24;
}

std::vector<uint8_t> SystemTestFileBytes(const std::string& path)
{
    // A file that can't be opened gives an empty vector, so callers check the size before they
    // index.
    std::vector<uint8_t> bytes;
    if (FILE* file = std::fopen(path.c_str(), "rb"))
    {
        // Kept as an int, because a byte of 0xFF stored in a char could be taken for EOF.
        int c;
        while ((c = std::fgetc(file)) != EOF)
            bytes.push_back(uint8_t(c));
        std::fclose(file);
    }
    return bytes;
}

void SystemTestPutFileBytes(const std::string& path, const std::vector<uint8_t>& bytes)
{
    // Opening with "wb" cuts the old file to nothing first, so writing fewer bytes really leaves a
    // shorter file.
    FILE* file = std::fopen(path.c_str(), "wb");
    ASSERT_NE(nullptr, file);
    std::fwrite(bytes.data(), 1, bytes.size(), file);
    std::fclose(file);
}
}

TEST_F(SubstanceSystemTest, AGeneratedCheckerReachesItsTexture)
{
    ProceduralMaterial& material = NewMaterial("Tiles", {20});
    // The readable flag must be set before generation, since the pixels are inspected through the
    // baked data below.
    material.SetFlags(material.GetFlags() | kSubstanceReadable);
    material.AwakeFromLoad(kDidLoadFromDisk);
    // The request counts as pending from the awakening on, before any frame has run.
    EXPECT_EQ(1, material.GetPendingGenerationCount());
    Finish();

    ProceduralTexture& texture = TextureOf(material);
    EXPECT_EQ(kProceduralUploadGenerated, texture.GetOutput().uploadState);
    EXPECT_EQ(256, texture.GetDataWidth());
    // Nine levels lead from 256 down to 1: 256, 128, 64, 32, 16, 8, 4, 2, 1.
    EXPECT_EQ(9, texture.GetMipmapCount());
    EXPECT_EQ(0, material.GetPendingGenerationCount());
    EXPECT_EQ(0u, material.GetFlags() & (kSubstanceBroken | kSubstanceRegenerateAll | kSubstanceHoldsGenerationCounter));
    ASSERT_NE(nullptr, material.GetState().linkedData);
    // The linked data keeps a count of its own beside the material's, and both must be back at
    // zero after the generation.
    EXPECT_EQ(0, material.GetState().linkedData->generationCounter.load());
    EXPECT_EQ(1u, substance->GetMaterialsUnderHandle(material.GetState().linkedData->engineHandle));
    // The readable copy: black at the top-left cell, white in the next;
    // alpha from the grey (red) channel.
    const std::vector<uint8_t>& pixels = texture.GetBakedData();
    // Only the top level is in the baked data: 256 * 256 * 4 = 262144 bytes, without the smaller
    // levels.
    ASSERT_EQ(256u * 256u * 4u, pixels.size());
    EXPECT_EQ(0, pixels[0]);
    EXPECT_EQ(0, pixels[3]);
    // Pixel 32 of the first row is the first of the second cell, at byte 32 * 4 = 128.
    EXPECT_EQ(255, pixels[32 * 4]);
    EXPECT_EQ(255, pixels[32 * 4 + 3]);
    // One cell to the right and one down, at pixel (32, 32), the checker is back to black.
    EXPECT_EQ(0, pixels[(32 * 256 + 32) * 4]);
    EXPECT_FALSE(substance->IsProcessing());
}

TEST_F(SubstanceSystemTest, TwoRequestsInAFrameMergeAndWaitingRunsTheFence)
{
    ProceduralMaterial& material = NewMaterial("Tiles", {20}, 4);
    material.AwakeFromLoad(kDidLoadFromDisk);
    // The awakening comes first and this asks for linking once more; the list must still hold a
    // single command for it.
    substance->AddToLinkList(material);
    EXPECT_EQ(1, CountIncoming(kSubstanceCommandAddToLinkList));
    Finish();
    ASSERT_EQ(0, material.GetPendingGenerationCount());

    // The first generation cleared this flag, so it has to be set again for the new requests to
    // have something to generate.
    material.SetFlags(material.GetFlags() | kSubstanceRegenerateAll);
    material.RequestRegeneration();
    material.RequestRegeneration();
    EXPECT_EQ(1, CountIncoming(kSubstanceCommandProcessMaterial));
    // The pending count also rises by one rather than two. Otherwise the single result would leave
    // the material waiting for ever.
    EXPECT_EQ(1, material.GetPendingGenerationCount());

    // The frame that integrates ends with a fence the worker must wait for.
    FramesUntil([&] { return material.GetPendingGenerationCount() == 0; });
    EXPECT_EQ(1, substance->GetFencePending());
    EXPECT_EQ(1, CountIncoming(kSubstanceCommandWaitFence));
    // The material is finished, yet the system still counts as processing until the queued fence
    // command has been run.
    EXPECT_TRUE(substance->IsProcessing());
    Finish();
    EXPECT_EQ(0, substance->GetFencePending());
    EXPECT_FALSE(substance->IsProcessing());
}

TEST_F(SubstanceSystemTest, FiftyFinishedMaterialsAreIntegratedFortyAFrame)
{
    // Outputs of 4 x 4 pixels keep fifty generations cheap; only their number matters here.
    for (int i = 0; i < 50; ++i)
        NewMaterial("Tiles", {20}, 2).AwakeFromLoad(kDidLoadFromDisk);
    // A material counts as done when nothing is pending for it, which happens at integration and
    // not when the worker finishes.
    auto done = [&] {
        int count = 0;
        for (auto& material : materials)
            count += material->GetPendingGenerationCount() == 0 ? 1 : 0;
        return count;
    };
    // The results of the whole list arrive in one frame.
    FramesUntil([&] { return substance->GetOutputBatchCount() > 0 || done() == 50; });
    EXPECT_EQ(10u, substance->GetOutputBatchCount());
    EXPECT_EQ(40, done());
    // One more update without waiting takes the remaining 50 - 40 = 10 batches.
    substance->Update(false);
    EXPECT_EQ(0u, substance->GetOutputBatchCount());
    EXPECT_EQ(50, done());
    Finish();
}

TEST_F(SubstanceSystemTest, AMaterialDestroyedWhileGeneratingDropsItsResults)
{
    ProceduralMaterial& material = NewMaterial("Tiles", {20, 21}, 3);
    material.AwakeFromLoad(kDidLoadFromDisk);
    // The first generation runs to its end, so the frame below deals only with the repeated
    // request.
    Finish();
    material.SetFlags(material.GetFlags() | kSubstanceRegenerateAll);
    material.RequestRegeneration();
    Frame(); // handed over and computed; the results wait in the result list
    // No batch has reached the main thread's side yet: the update in Frame came before the
    // worker's results.
    EXPECT_EQ(0u, substance->GetOutputBatchCount());
    // Destroys the material between the computing of its results and their integration, the moment
    // this test is about.
    materials.clear();
    Finish();
    // Both outputs have to be counted off although no texture is left to take them; a leftover
    // count would show here.
    EXPECT_EQ(0, substance->GetPendingOutputEntries());
    EXPECT_EQ(0u, substance->GetOutputBatchCount());
}

TEST_F(SubstanceSystemTest, TheActiveLinkedDataGetsItsBudget)
{
    ProceduralMaterial& material = NewMaterial("Tiles", {20}, 2);
    material.AwakeFromLoad(kDidLoadFromDisk);
    Finish();
    SubstanceLinkedData* linked = material.GetState().linkedData;
    ASSERT_NE(nullptr, linked);
    // The linked data stores the engine's handle as an untyped pointer, so it is cast back to read
    // the hardware record.
    SubstanceHandle* handle = static_cast<SubstanceHandle*>(linked->engineHandle);
    // The batch ended: its idle budget, 1 byte.
    EXPECT_EQ(1u, uint64_t(substanceHandleGetHardwareResources(handle)[72]));

    // Level and processor usage are both set before the activation, which writes them into the
    // record. Level 1 stands for 128 MiB and usage 1 for a single core.
    linked->activeBudgetLevel = 1;
    substance->SetProcessorUsage(1);
    substance->ActivateLinkedData(linked);
    EXPECT_EQ(linked, substance->GetActiveLinkedData());
    const uint8_t* record = substanceHandleGetHardwareResources(handle);
    uint64_t budget = 0;
    // Copied out bytewise, since nothing promises that a byte record is aligned for a 64-bit read.
    std::memcpy(&budget, record + 72, 8);
    EXPECT_EQ(128u * 1024u * 1024u, budget);
    EXPECT_EQ(9, record[4]);
    for (int core = 1; core < 32; ++core)
        EXPECT_EQ(1, record[4 + core]) << core;
    // Its last release forgets it.
    materials.clear();
    // The system must not keep a pointer to data that went away with its last material.
    EXPECT_EQ(nullptr, substance->GetActiveLinkedData());
}

TEST_F(SubstanceSystemTest, PackingPushesAnAssemblyOncePerPrototypeInstance)
{
    struct Case
    {
        const char* first;
        const char* second;
        int32_t pushes;
    };
    // One push of the assembly brings in both graphs, so Tiles with Flat needs only one. Two
    // instances of Tiles need a push each, because every instance has to have its own outputs.
    const Case cases[] = {{"Tiles", "Tiles", 2}, {"Tiles", "Flat", 1}};
    for (const Case& c : cases)
    {
        // Sets the call counts back, so that the second case doesn't include the pushes of the
        // first.
        SubstanceKitResetHooks();
        ProceduralMaterial& a = NewMaterial(c.first, {std::string(c.first) == "Tiles" ? 20u : 40u});
        ProceduralMaterial& b = NewMaterial(c.second, {std::string(c.second) == "Tiles" ? 20u : 40u});
        std::vector<ProceduralMaterialState*> list = StatesOf({&a, &b});
        PackSubstances(list, substance->GetEngineContext());
        EXPECT_EQ(c.pushes, SubstanceKitCallCount(kSubstanceCallPushAssembly)) << c.second;
        for (ProceduralMaterialState* state : list)
        {
            EXPECT_EQ(0u, state->flags & kSubstanceBroken);
            // All states packed together share one linked data object, whatever prototype they
            // come from.
            EXPECT_EQ(list[0]->linkedData, state->linkedData);
        }
        // The mark on the shared package must be cleared after packing, or the next packing would
        // start from a stale one.
        EXPECT_FALSE(package->GetPackageData()->pushed);
        // The second instance of one prototype reads its own renumbered output.
        if (c.pushes == 2)
        {
            EXPECT_NE(list[0]->outputs[0].linkedOutputIdentifier, list[1]->outputs[0].linkedOutputIdentifier);
        }
    }
}

TEST_F(SubstanceSystemTest, ShuffledOutputsCarryTheirFormatCodeAndChannels)
{
    ProceduralMaterial& material = NewMaterial("Tiles", {20, 21});
    TextureOf(material, 0).GetOutput().format = 0; // PVRTC_RGBA4
    // NewMaterial has already awoken the texture with the RAW format, so the changed format must
    // be worked out again before the states are made.
    TextureOf(material, 0).UpdateTextureFormat();
    std::vector<ProceduralMaterialState*> list = StatesOf({&material});
    // Changed on the state copy only, after it was prepared; the material keeps usage mode 0.
    list[0]->outputs[1].usageMode = 3;
    PackSubstances(list, substance->GetEngineContext());
    ASSERT_EQ(0u, list[0]->flags & kSubstanceBroken);
    const SubstanceKitLinkedGraph graph = LinkedGraphOf(*list[0]);
    ASSERT_EQ(2u, graph.outputs.size());
    EXPECT_EQ(7u, graph.outputs[0].formatCode);
    EXPECT_EQ(0u, graph.outputs[1].formatCode);
    const SubstanceLinkerShuffle& shuffle = graph.outputs[1].shuffle;
    // The three colour channels all read source channel 1, while alpha reads channel 0 of output
    // 21.
    for (int c = 0; c < 3; ++c)
        EXPECT_EQ(1u, shuffle.channels[c].sourceChannel) << c;
    EXPECT_EQ(0u, shuffle.channels[3].sourceChannel);
    EXPECT_EQ(21u, shuffle.channels[3].sourceIdentifier);
    EXPECT_EQ(1u, shuffle.levelsUsed);
    // The outputs' linked halves are the new identifiers.
    EXPECT_EQ(graph.outputs[0].identifier, uint32_t(list[0]->outputs[0].substanceTextureUID));
}

TEST_F(SubstanceSystemTest, AMaterialWithItsOwnStoredGraphIsNotLinkedAgain)
{
    ProceduralMaterial& first = NewMaterial("Tiles", {20});
    // With this flag the linked result is stored in the package under the prototype's name, where
    // a later material can find it.
    first.SetFlags(first.GetFlags() | kSubstanceOwnLinkedGraph);
    std::vector<ProceduralMaterialState*> list = StatesOf({&first});
    PackSubstances(list, substance->GetEngineContext());
    ASSERT_TRUE(package->GetPackageData()->HasLinkedData("Tiles"));
    EXPECT_EQ(1, SubstanceKitCallCount(kSubstanceCallLink));
    EXPECT_TRUE(list[0]->linkedData->IsPackageOwned());

    ProceduralMaterial& second = NewMaterial("Tiles", {20});
    second.SetFlags(second.GetFlags() | kSubstanceOwnLinkedGraph);
    std::vector<ProceduralMaterialState*> again = StatesOf({&second});
    PackSubstances(again, substance->GetEngineContext());
    // The count stays at one, so the second packing took the stored graph and did not run the
    // linker again.
    EXPECT_EQ(1, SubstanceKitCallCount(kSubstanceCallLink));
    ASSERT_EQ(0u, again[0]->flags & kSubstanceBroken);
    // Compares addresses, not contents: the second state has to point at the package's bytes and
    // not at a copy.
    EXPECT_EQ(package->GetPackageData()->GetLinkedData("Tiles"), again[0]->linkedData->GetData());
    // Releasing both leaves the stored graph in the package.
    states.clear();
    size_t size = 0;
    // Read again after both states have let go. Parsing it shows that the release did not free
    // bytes the package owns.
    const uint8_t* stored = package->GetPackageData()->GetLinkedData("Tiles", &size);
    SubstanceKitLinkedGraph graph;
    EXPECT_TRUE(ParseSubstanceKitLinkedGraph(stored, size, graph));
}

TEST_F(SubstanceSystemTest, ASelectFailureOnTheSecondStateLeavesTheFirstLinked)
{
    ProceduralMaterial& a = NewMaterial("Tiles", {20});
    ProceduralMaterial& b = NewMaterial("Flat", {40});
    std::vector<ProceduralMaterialState*> list = StatesOf({&a, &b});
    // The clearing select succeeds; the first per-output select is the last state's.
    SubstanceKitFailCall(kSubstanceCallSelectOutputs, 9, 1);
    // Capturing starts before the packing, so that the message it logs is caught and can be
    // counted.
    LogCapture log;
    PackSubstances(list, substance->GetEngineContext());
    // The last state fails first and is taken out on its own; packing then carries on and links
    // the one before it.
    EXPECT_EQ(0u, list[0]->flags & kSubstanceBroken);
    EXPECT_NE(nullptr, list[0]->linkedData);
    EXPECT_NE(0u, list[1]->flags & kSubstanceBroken);
    EXPECT_EQ(nullptr, list[1]->linkedData);
    EXPECT_EQ(1, CountOccurrences(log.Stop(), "Failed to pack substance (Substance_Linker_Select_Select, 9)"));
}

TEST_F(SubstanceSystemTest, AFailedLinkerStartMarksEveryStateBroken)
{
    ProceduralMaterial& a = NewMaterial("Tiles", {20});
    std::vector<ProceduralMaterialState*> list = StatesOf({&a});
    // This fails the start of the linker, before any output can be selected.
    SubstanceKitFailCall(kSubstanceCallLinkerHandleInit, 3);
    LogCapture log;
    PackSubstances(list, substance->GetEngineContext());
    EXPECT_NE(0u, list[0]->flags & kSubstanceBroken);
    EXPECT_EQ(1, CountOccurrences(log.Stop(), "Failed to initialize substance linker"));
}

TEST_F(SubstanceSystemTest, ACachedMaterialLoadsItsOutputsWithoutGenerating)
{
    ASSERT_NE(nullptr, cache);
    auto cachedMaterial = [&] {
        ProceduralMaterial& material = NewMaterial("Tiles", {20}, 6, kSubstanceLoadCache);
        material.SetFlags(material.GetFlags() | kSubstanceReadable);
        // The hash picks the cache folder, so it must be set before the awakening. Equal hashes
        // make the second material look for the first one's files.
        material.GetState().hash.u64[0] = 0x1234;
        return &material;
    };
    ProceduralMaterial* first = cachedMaterial();
    first->AwakeFromLoad(kDidLoadFromDisk);
    Finish();
    EXPECT_NE(0u, first->GetFlags() & kSubstanceOutputsCached);
    const std::string file = CacheFolderOf(*first) + "/20.cache";
    const std::vector<uint8_t> bytes = SystemTestFileBytes(file);
    ASSERT_GE(bytes.size(), 20u);
    // The data size covers all levels of a 64 x 64 RGBA output: 4 * (4096 + 1024 + 256 + 64 + 16 +
    // 4 + 1) = 21844 bytes.
    EXPECT_EQ(21844u, SystemTestU32(bytes, 16));
    EXPECT_EQ(0, bytes[10]);
    std::vector<std::string> files;
    ASSERT_TRUE(ReadCacheEntryInfo(CacheFolderOf(*first), nullptr, &files));
    // The entry's info must list exactly the one output file, named after source identifier 20.
    EXPECT_EQ(std::vector<std::string>{file}, files);

    // Taken after the first material is done. An unchanged count later proves that the second got
    // its pixels without the generator.
    const int32_t pushes = SubstanceKitCallCount(kSubstanceCallPushOutputs);
    ProceduralMaterial* second = cachedMaterial();
    second->AwakeFromLoad(kDidLoadFromDisk);
    Finish();
    EXPECT_EQ(pushes, SubstanceKitCallCount(kSubstanceCallPushOutputs));
    EXPECT_EQ(kProceduralUploadGenerated, TextureOf(*second).GetOutput().uploadState);
    // Both materials are readable, so the cached pixels can be compared byte for byte with the
    // generated ones.
    EXPECT_EQ(TextureOf(*first).GetBakedData(), TextureOf(*second).GetBakedData());
}

TEST_F(SubstanceSystemTest, DamagedCacheFilesAreDeletedAndGeneratedAgain)
{
    ASSERT_NE(nullptr, cache);
    ProceduralMaterial& first = NewMaterial("Tiles", {20}, 3, kSubstanceLoadCache);
    first.GetState().hash.u64[0] = 0x77;
    first.AwakeFromLoad(kDidLoadFromDisk);
    Finish();
    const std::string file = CacheFolderOf(first) + "/20.cache";
    const std::vector<uint8_t> good = SystemTestFileBytes(file);
    ASSERT_GT(good.size(), 20u);

    // One byte short, so the file no longer has the length it should have.
    std::vector<uint8_t> shortened(good.begin(), good.end() - 1);
    std::vector<uint8_t> retagged = good;
    // Full length with one early byte changed, so a check of the length alone would not notice
    // this damage.
    retagged[3] = 0xF1;
    for (const std::vector<uint8_t>& damaged : {shortened, retagged})
    {
        SystemTestPutFileBytes(file, damaged);
        const int32_t pushes = SubstanceKitCallCount(kSubstanceCallPushOutputs);
        // A new material with the same hash finds the damaged file. The earlier ones stay alive
        // but have finished their loading.
        ProceduralMaterial& again = NewMaterial("Tiles", {20}, 3, kSubstanceLoadCache);
        again.GetState().hash.u64[0] = 0x77;
        again.AwakeFromLoad(kDidLoadFromDisk);
        Finish();
        EXPECT_LT(pushes, SubstanceKitCallCount(kSubstanceCallPushOutputs)); // generated
        EXPECT_EQ(kProceduralUploadGenerated, TextureOf(again).GetOutput().uploadState);
        // The file must have been written anew with the same bytes as before, not merely removed.
        EXPECT_EQ(good, SystemTestFileBytes(file));
    }
}

TEST_F(SubstanceSystemTest, OutputsSkipTheCacheWhenItIsFullOrInputsChanged)
{
    ASSERT_NE(nullptr, cache);
    // No room: no file, no message.
    cache->SetMaximumBytes(1);
    ProceduralMaterial& full = NewMaterial("Tiles", {20}, 3, kSubstanceLoadCache);
    // A hash of its own keeps this case apart from the next, which has to start without a folder.
    full.GetState().hash.u64[0] = 0x55;
    {
        LogCapture log;
        full.AwakeFromLoad(kDidLoadFromDisk);
        Finish();
        EXPECT_EQ("", log.Stop());
    }
    EXPECT_EQ(kProceduralUploadGenerated, TextureOf(full).GetOutput().uploadState);
    // Not even an empty folder may stay behind when there is no room for the output.
    EXPECT_FALSE(std::filesystem::exists(CacheFolderOf(full)));
    EXPECT_EQ(0u, full.GetFlags() & kSubstanceOutputsCached);

    // Inputs changed since caching: a valid cached file is neither read nor
    // written.
    cache->SetMaximumBytes(int64_t(1) << 40);
    ProceduralMaterial& cached = NewMaterial("Tiles", {20}, 3, kSubstanceLoadCache);
    cached.GetState().hash.u64[0] = 0x56;
    cached.AwakeFromLoad(kDidLoadFromDisk);
    Finish();
    const std::string file = CacheFolderOf(cached) + "/20.cache";
    ASSERT_TRUE(std::filesystem::exists(file));
    // With the first material's file gone, the check at the end shows whether the changed material
    // wrote one.
    std::filesystem::remove(file);

    const int32_t pushes = SubstanceKitCallCount(kSubstanceCallPushOutputs);
    ProceduralMaterial& changed = NewMaterial("Tiles", {20}, 3, kSubstanceLoadCache);
    changed.GetState().hash.u64[0] = 0x56;
    // Set before the awakening, since that is when the request is made that decides about the
    // cache.
    changed.SetFlags(changed.GetFlags() | kSubstanceInputChangedSinceCache);
    changed.AwakeFromLoad(kDidLoadFromDisk);
    Finish();
    EXPECT_LT(pushes, SubstanceKitCallCount(kSubstanceCallPushOutputs)); // generated
    EXPECT_FALSE(std::filesystem::exists(file));
}

TEST_F(SubstanceSystemTest, ACompressedOutputReportsTheGeneratorsCode)
{
    ProceduralMaterial& material = NewMaterial("Tiles", {20, 21}, 2);
    TextureOf(material, 0).GetOutput().format = 0; // PVRTC_RGBA4: not generated here
    TextureOf(material, 0).UpdateTextureFormat();
    LogCapture log;
    material.AwakeFromLoad(kDidLoadFromDisk);
    Finish();
    EXPECT_EQ(1, CountOccurrences(log.Stop(), "Failed to start substance computation Material(Tiles) Error Code (5)"));
    // The uncompressed output still arrives.
    EXPECT_EQ(kProceduralUploadGenerated, TextureOf(material, 1).GetOutput().uploadState);
    // The failed output doesn't reach the generated state, but the pending count below still drops
    // to zero, so one bad output can't hold up the material.
    EXPECT_NE(kProceduralUploadGenerated, TextureOf(material, 0).GetOutput().uploadState);
    EXPECT_EQ(0, material.GetPendingGenerationCount());
}

TEST_F(SubstanceSystemTest, ATextureInputOfAMissingTextureIsServedRed)
{
    // Filled with 7, so a pixel the system leaves alone can't pass for red.
    std::vector<uint8_t> pixels(4 * 4 * 4, 7);
    // The image only refers to the vector's memory, with 4 * 4 = 16 bytes a row.
    ImageReference image(4, 4, 16, kTexFormatRGBA32, pixels.data());
    std::atomic<bool> served{false};
    // The request is served by an update on the main thread, so it is made from a second thread
    // while this one keeps updating.
    std::thread worker([&] {
        substance->RequestTextureInput(kInstanceIDNone, kInstanceIDNone, &image);
        served.store(true);
    });
    while (!served.load())
    {
        substance->Update(false);
        sched_yield();
    }
    // Joined before the pixels are read, so the other thread is done with them and with the locals
    // it captured.
    worker.join();
    for (size_t i = 0; i < pixels.size(); i += 4)
    {
        const uint8_t red[4] = {255, 0, 0, 255};
        ASSERT_EQ(0, std::memcmp(pixels.data() + i, red, 4)) << i;
    }
}
