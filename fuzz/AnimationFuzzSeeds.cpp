// Writes the seeds of the animation fuzz targets with the engine's own
// writers: animation_fuzz_seeds fuzz/corpus
//   fuzz_clip_muscle_constant: {mode, tree length, tree, data}; a default
//   constant, one with every array filled, and both under their tree.
//   fuzz_animation_events: {flags, previous time, current time, "m_Events"}
//   with handlers of every kind over forward, backward and wrapped spans.

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/Animation/AnimationClip.h"
#include "Runtime/BaseClasses/ClassRegistration.h"
#include "Runtime/BaseClasses/MessageHandler.h"
#include "Runtime/Player/ClassList/ClassList.h"
#include "Runtime/Serialize/BlockMemoryCacheWriter.h"
#include "Runtime/Serialize/SerializeConversions.h"
#include "Runtime/Serialize/TransferUtility.h"
#include "Runtime/Serialize/TypeTree.h"
#include "Runtime/Utilities/RuntimeInitializeAndCleanup.h"

namespace
{
struct MuscleClipSeedRoot
{
    AnimationClip* clip;
    static const char* GetTypeString() { return "AnimationClip"; }
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        clip->TransferMuscleClip(transfer);
    }
};

template<class T>
std::vector<uint8_t> WriteSeedBytes(T& root, const char* className)
{
    BlockMemoryCacheWriter writer(kMemSerialization);
    BinaryWrite transfer(0, writer);
    TransferRoot(transfer, root, className);
    transfer.CompleteWriting();
    std::vector<uint8_t> bytes(writer.GetDataLength());
    for (size_t i = 0; i < bytes.size(); i += BlockMemoryCacheWriter::kCacheSize)
        std::memcpy(bytes.data() + i, writer.GetBlocks()[i / BlockMemoryCacheWriter::kCacheSize],
                    std::min<size_t>(BlockMemoryCacheWriter::kCacheSize, bytes.size() - i));
    return bytes;
}

void WriteSeedFile(const std::string& folder, const char* target, const char* name, const std::vector<uint8_t>& bytes)
{
    const std::string path = folder + "/" + target + "/" + name;
    FILE* file = std::fopen(path.c_str(), "wb");
    if (file == nullptr || std::fwrite(bytes.data(), 1, bytes.size(), file) != bytes.size())
    {
        std::fprintf(stderr, "cannot write %s\n", path.c_str());
        std::exit(1);
    }
    std::fclose(file);
}

// {mode, 16-bit tree length, tree, data}.
std::vector<uint8_t> WithTree(uint8_t mode, const TypeTree* tree, const std::vector<uint8_t>& data)
{
    std::vector<uint8_t> treeBytes;
    if (tree != nullptr)
        tree->WriteFlat(treeBytes);
    std::vector<uint8_t> seed = {mode, uint8_t(treeBytes.size() & 0xFF), uint8_t(treeBytes.size() >> 8)};
    seed.insert(seed.end(), treeBytes.begin(), treeBytes.end());
    seed.insert(seed.end(), data.begin(), data.end());
    return seed;
}

AnimationClip* NewSeedClip()
{
    return static_cast<AnimationClip*>(
        Object::Produce(kClassAnimationClip, kInstanceIDNone, kMemBaseObject, kCreateObjectDefault));
}

void FillArrays(AnimationClip& clip)
{
    kinovar::ClipMuscleConstant& constant = *clip.CreateMuscleConstant();
    kinovar::memory::Allocator& allocator = clip.GetClipAllocator();
    kinovar::Clip* data = kinovar::CreateBlobRecord<kinovar::Clip>(&allocator);
    constant.m_Clip.Set(data);
    kinovar::ResizeBlobArray(data->m_StreamedClip.data, 7, &allocator);
    data->m_StreamedClip.data[1] = 1;
    data->m_StreamedClip.curveCount = 1;
    data->m_DenseClip.m_FrameCount = 2;
    data->m_DenseClip.m_CurveCount = 1;
    data->m_DenseClip.m_SampleRate = 30.0f;
    kinovar::ResizeBlobArray(data->m_DenseClip.m_SampleArray, 2, &allocator);
    kinovar::ResizeBlobArray(data->m_ConstantClip.data, 1, &allocator);
    kinovar::ValueArrayConstant* values = kinovar::CreateValueArrayConstant(3, allocator);
    data->m_Binding.Set(values);
    kinovar::ResizeBlobArray(constant.m_ValueArrayDelta, 3, &allocator);
    kinovar::ResizeBlobArray(constant.m_ValueArrayReferencePose, 3, &allocator);
    constant.m_IndexArray[0] = 0;
    constant.m_LoopTime = true;
    clip.SetMuscleClipSize(4096);
}

void WriteMuscleConstantSeeds(const std::string& folder)
{
    const char* target = "fuzz_clip_muscle_constant";
    AnimationClip* empty = NewSeedClip();
    AnimationClip* filled = NewSeedClip();
    FillArrays(*filled);
    MuscleClipSeedRoot emptyRoot{empty}, filledRoot{filled};
    TypeTree tree(kMemTypeTree);
    GenerateTypeTree(emptyRoot, "AnimationClip", tree, 0);
    WriteSeedFile(folder, target, "default", WithTree(0, nullptr, WriteSeedBytes(emptyRoot, "AnimationClip")));
    const std::vector<uint8_t> filledBytes = WriteSeedBytes(filledRoot, "AnimationClip");
    WriteSeedFile(folder, target, "arrays", WithTree(0, nullptr, filledBytes));
    WriteSeedFile(folder, target, "arrays_stored_tree", WithTree(1, &tree, filledBytes));
    Object::DestroySingleObject(empty);
    Object::DestroySingleObject(filled);
}
}

struct EventsSeedRoot
{
    AnimationClip::Events* events;
    static const char* GetTypeString() { return "AnimationClip"; }
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(*events, "m_Events", 1);
    }
};

std::vector<uint8_t> EventSeed(uint8_t flags, float previous, float current, AnimationClip::Events& events)
{
    EventsSeedRoot root{&events};
    std::vector<uint8_t> seed(9);
    seed[0] = flags;
    std::memcpy(&seed[1], &previous, 4);
    std::memcpy(&seed[5], &current, 4);
    const std::vector<uint8_t> bytes = WriteSeedBytes(root, "AnimationClip");
    seed.insert(seed.end(), bytes.begin(), bytes.end());
    return seed;
}

void WriteEventSeeds(const std::string& folder)
{
    const char* target = "fuzz_animation_events";
    AnimationClip* clip = NewSeedClip();
    AnimationClip::Events& events = clip->GetEvents();
    const char* handlers[] = {"OnNothing", "OnFloat",  "OnInt",    "OnString",     "OnMode",     "OnTransform",
                              "OnEvent",   "OnHit",    "OnThrow",  "OnRoutine",    "OnDestroyOther"};
    float time = 0.0f;
    for (const char* handler : handlers)
    {
        AnimationEvent event;
        event.time = time += 0.05f;
        event.functionName = handler;
        event.data = "text";
        event.floatParameter = time;
        event.intParameter = 7;
        events.push_back(event);
    }
    WriteSeedFile(folder, target, "forward_every_kind", EventSeed(8, 0.0f, 1.0f, events));
    WriteSeedFile(folder, target, "backward_every_kind", EventSeed(1, 1.0f, 0.0f, events));
    WriteSeedFile(folder, target, "wrapped", EventSeed(0, 0.3f, 0.2f, events));
    AnimationEvent clear;
    clear.time = 0.01f;
    clear.functionName = "OnClearEvents";
    clear.intParameter = 0;
    events.insert(events.begin(), clear);
    WriteSeedFile(folder, target, "clearing_handler", EventSeed(8, 0.0f, 1.0f, events));
    Object::DestroySingleObject(clip);
}

int main(int argc, char** argv)
{
    if (argc != 2)
    {
        std::fprintf(stderr, "usage: animation_fuzz_seeds <corpus folder>\n");
        return 2;
    }
    InitializeMemory();
    ExecuteRuntimeInitializations();
    InitializeFieldRenames();
    RegisterBasicTypeConversions();
    RegisterClassList();
    RegisterAllClasses();
    CreateMessageHandler();
    InitializeAllClasses();
    BuildMessageHandlerClassTables();
    WriteMuscleConstantSeeds(argv[1]);
    WriteEventSeeds(argv[1]);
    CleanupAllClasses();
    DestroyMessageHandler();
    ExecuteRuntimeCleanups();
    return 0;
}
