// Writes the seeds of the animation fuzz targets with the engine's own
// writers: animation_fuzz_seeds fuzz/corpus
//   fuzz_clip_muscle_constant: {mode, tree length, tree, data}; a default
//   constant, one with every array filled, and both under their tree.
//   fuzz_animation_events: {flags, previous time, current time, "m_Events"}
//   with handlers of every kind over forward, backward and wrapped spans.
//   fuzz_animation_clip: {mode, tree length, tree, clip}; a new clip, one
//   with a curve of each list, bindings and events, a compressed one, and
//   those under their stored tree and under version 4.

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
#include "Runtime/Serialize/ObjectTransfer.h"
#include "Runtime/Serialize/TypeTree.h"
#include "Runtime/Utilities/RuntimeInitializeAndCleanup.h"

namespace
{
// Adapter that lets TransferRoot and GenerateTypeTree handle a clip's muscle data without the rest
// of the clip. Both run the same Transfer, which is what keeps the stored tree and the written
// bytes describing the same fields.
struct MuscleClipSeedRoot
{
    // Borrowed: the caller keeps the clip alive until the last write and destroys it afterwards.
    AnimationClip* clip;
    static const char* GetTypeString() { return "AnimationClip"; }
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        clip->TransferMuscleClip(transfer);
    }
};

// Serializes a root through BinaryWrite into a block writer, then flattens the blocks into one
// vector. T needs a Transfer template like those of the SeedRoot structs.
template<class T>
std::vector<uint8_t> WriteSeedBytes(T& root, const char* className)
{
    BlockMemoryCacheWriter writer(kMemSerialization);
    BinaryWrite transfer(0, writer);
    TransferRoot(transfer, root, className);
    // Has to come before GetDataLength, so that the length and the blocks read below cover
    // everything written.
    transfer.CompleteWriting();
    std::vector<uint8_t> bytes(writer.GetDataLength());
    // The writer's data sits in separate blocks of kCacheSize, so i / kCacheSize is the block
    // index and the last copy is cut to what remains. With blocks of 256 bytes, 600 bytes would
    // copy as 256, 256 and 88. Empty output skips the loop.
    for (size_t i = 0; i < bytes.size(); i += BlockMemoryCacheWriter::kCacheSize)
        std::memcpy(bytes.data() + i, writer.GetBlocks()[i / BlockMemoryCacheWriter::kCacheSize],
                    std::min<size_t>(BlockMemoryCacheWriter::kCacheSize, bytes.size() - i));
    return bytes;
}

void WriteSeedFile(const std::string& folder, const char* target, const char* name, const std::vector<uint8_t>& bytes)
{
    // The target's folder must already exist, because fopen creates the file but no directories.
    const std::string path = folder + "/" + target + "/" + name;
    FILE* file = std::fopen(path.c_str(), "wb");
    // A short write counts as a failure just like a failed open, and either ends the whole program
    // with status 1, so later seeds are not written.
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
    // Stays empty for a null tree, which makes the stored length 0 and puts the data right after
    // the three header bytes.
    std::vector<uint8_t> treeBytes;
    if (tree != nullptr)
        tree->WriteFlat(treeBytes);
    // The length is stored low byte first: a tree of 300 bytes (0x012C) gives 0x2C, then 0x01. Two
    // bytes can express at most 65535, so the flat tree has to stay within that.
    std::vector<uint8_t> seed = {mode, uint8_t(treeBytes.size() & 0xFF), uint8_t(treeBytes.size() >> 8)};
    seed.insert(seed.end(), treeBytes.begin(), treeBytes.end());
    seed.insert(seed.end(), data.begin(), data.end());
    return seed;
}

// The caller owns the clip and releases it with Object::DestroySingleObject.
AnimationClip* NewSeedClip()
{
    return static_cast<AnimationClip*>(
        Object::Produce(kClassAnimationClip, kInstanceIDNone, kMemBaseObject, kCreateObjectDefault));
}

// Gives the clip a small muscle constant with one streamed, one dense and one constant curve. All
// blob memory comes from the clip's own allocator. The muscle constant seeds and the whole clip
// seeds both use it.
void FillArrays(AnimationClip& clip)
{
    kinovar::ClipMuscleConstant& constant = *clip.CreateMuscleConstant();
    kinovar::memory::Allocator& allocator = clip.GetClipAllocator();
    kinovar::Clip* data = kinovar::CreateBlobRecord<kinovar::Clip>(&allocator);
    constant.m_Clip.Set(data);
    // One frame with one key takes seven words: time, key count, curve index and four
    // coefficients. Word 1 is the key count, so it has to agree with the single key the array has
    // room for.
    kinovar::ResizeBlobArray(data->m_StreamedClip.data, 7, &allocator);
    data->m_StreamedClip.data[1] = 1;
    data->m_StreamedClip.curveCount = 1;
    data->m_DenseClip.m_FrameCount = 2;
    data->m_DenseClip.m_CurveCount = 1;
    data->m_DenseClip.m_SampleRate = 30.0f;
    // Two frames of one curve need 2 * 1 = 2 samples; change the three together.
    kinovar::ResizeBlobArray(data->m_DenseClip.m_SampleArray, 2, &allocator);
    kinovar::ResizeBlobArray(data->m_ConstantClip.data, 1, &allocator);
    // Three values match the curves set above: 1 streamed + 1 dense + 1 constant. The delta and
    // reference pose arrays below use the same length.
    kinovar::ValueArrayConstant* values = kinovar::CreateValueArrayConstant(3, allocator);
    data->m_Binding.Set(values);
    kinovar::ResizeBlobArray(constant.m_ValueArrayDelta, 3, &allocator);
    kinovar::ResizeBlobArray(constant.m_ValueArrayReferencePose, 3, &allocator);
    constant.m_IndexArray[0] = 0;
    constant.m_LoopTime = true;
    // A fixed figure, not measured from the arrays above.
    clip.SetMuscleClipSize(4096);
}

// Writes the default constant, the filled one, and the filled one again behind its type tree. The
// last two share the same data bytes, so they differ just in mode and tree.
void WriteMuscleConstantSeeds(const std::string& folder)
{
    const char* target = "fuzz_clip_muscle_constant";
    AnimationClip* empty = NewSeedClip();
    AnimationClip* filled = NewSeedClip();
    FillArrays(*filled);
    MuscleClipSeedRoot emptyRoot{empty}, filledRoot{filled};
    TypeTree tree(kMemTypeTree);
    // Generated from the empty clip yet stored with the filled clip's bytes, which relies on the
    // tree describing the fields and not how many elements the arrays hold.
    GenerateTypeTree(emptyRoot, "AnimationClip", tree, 0);
    WriteSeedFile(folder, target, "default", WithTree(0, nullptr, WriteSeedBytes(emptyRoot, "AnimationClip")));
    const std::vector<uint8_t> filledBytes = WriteSeedBytes(filledRoot, "AnimationClip");
    WriteSeedFile(folder, target, "arrays", WithTree(0, nullptr, filledBytes));
    WriteSeedFile(folder, target, "arrays_stored_tree", WithTree(1, &tree, filledBytes));
    Object::DestroySingleObject(empty);
    Object::DestroySingleObject(filled);
}
}

// Root with a single field, "m_Events", so an event list can be serialized without its clip. The
// list is borrowed and must outlive the write.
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
    // Nine header bytes: one for the flags, then two floats of four bytes at offsets 1 and 5. The
    // serialized events follow.
    std::vector<uint8_t> seed(9);
    seed[0] = flags;
    // Copied with memcpy because offsets 1 and 5 are not aligned for a float; the bytes keep the
    // host's order.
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
    // A reference into the clip, so each seed below serializes the list as it stands at that
    // moment, and the clip can be destroyed only after the last one.
    AnimationClip::Events& events = clip->GetEvents();
    const char* handlers[] = {"OnNothing", "OnFloat",  "OnInt",    "OnString",     "OnMode",     "OnTransform",
                              "OnEvent",   "OnHit",    "OnThrow",  "OnRoutine",    "OnDestroyOther"};
    float time = 0.0f;
    for (const char* handler : handlers)
    {
        AnimationEvent event;
        // The time is advanced before it is stored, so the eleven handlers sit at about 0.05, 0.10
        // and so on up to 0.55. The list is therefore in ascending order, and floatParameter
        // repeats each event's time.
        event.time = time += 0.05f;
        event.functionName = handler;
        event.data = "text";
        event.floatParameter = time;
        event.intParameter = 7;
        events.push_back(event);
    }
    // The span 0 to 1 covers all eleven times, so every handler lies inside it; the backward seed
    // covers the same range from the other end.
    WriteSeedFile(folder, target, "forward_every_kind", EventSeed(8, 0.0f, 1.0f, events));
    WriteSeedFile(folder, target, "backward_every_kind", EventSeed(1, 1.0f, 0.0f, events));
    // The previous time is later than the current one. Wrapping from 0.3 past the end to 0.2
    // leaves the event near 0.25 outside the span, while those from 0.35 up and those near 0.05 to
    // 0.15 are inside.
    WriteSeedFile(folder, target, "wrapped", EventSeed(0, 0.3f, 0.2f, events));
    AnimationEvent clear;
    clear.time = 0.01f;
    clear.functionName = "OnClearEvents";
    clear.intParameter = 0;
    // Inserted at the front because 0.01 precedes the first handler's 0.05, which keeps the list
    // sorted by time and puts the clearing handler ahead of the others.
    events.insert(events.begin(), clear);
    WriteSeedFile(folder, target, "clearing_handler", EventSeed(8, 0.0f, 1.0f, events));
    Object::DestroySingleObject(clip);
}

// Unlike WriteSeedBytes, this serializes through the clip's own VirtualRedirectTransfer, so the
// whole object is written and not a chosen part.
std::vector<uint8_t> WriteClipSeed(AnimationClip& clip)
{
    BlockMemoryCacheWriter writer(kMemSerialization);
    BinaryWrite transfer(0, writer);
    clip.VirtualRedirectTransfer(transfer);
    transfer.CompleteWriting();
    std::vector<uint8_t> bytes(writer.GetDataLength());
    for (size_t i = 0; i < bytes.size(); i += BlockMemoryCacheWriter::kCacheSize)
        std::memcpy(bytes.data() + i, writer.GetBlocks()[i / BlockMemoryCacheWriter::kCacheSize],
                    std::min<size_t>(BlockMemoryCacheWriter::kCacheSize, bytes.size() - i));
    return bytes;
}

void WriteClipSeeds(const std::string& folder)
{
    const char* target = "fuzz_animation_clip";
    AnimationClip* empty = NewSeedClip();
    WriteSeedFile(folder, target, "new_clip", WithTree(0, nullptr, WriteClipSeed(*empty)));

    AnimationClip* filled = NewSeedClip();
    filled->SetName("Walk");
    QuaternionCurve rotation;
    rotation.path = "Body";
    // Keys are added in ascending time, starting below zero; all three hold the identity rotation.
    for (float time : {-0.5f, 0.0f, 0.5f})
        rotation.curve.AddKey(KeyframeTpl<Quaternionf>(time, Quaternionf(0, 0, 0, 1)));
    filled->GetRotationCurves().push_back(rotation);
    Vector3Curve position;
    position.path = "Body/Arm";
    position.curve.AddKey(KeyframeTpl<Vector3f>(0.0f, Vector3f(1, 2, 3)));
    filled->GetPositionCurves().push_back(position);
    // The same curve value, with path "Body/Arm" and one key, goes into the position, Euler and
    // scale lists.
    filled->GetEulerCurves().push_back(position);
    filled->GetScaleCurves().push_back(position);
    FloatCurve motion;
    motion.classID = kClassAnimator;
    motion.attribute = "MotionQ.w";
    motion.curve.AddKey(Keyframe(0.0f, 1.0f));
    filled->GetFloatCurves().push_back(motion);
    PPtrCurve references;
    references.attribute = "m_Sprite";
    references.curve.push_back({0.0f, PPtr<Object>()});
    filled->GetPPtrCurves().push_back(references);
    FillArrays(*filled);
    // Three bindings match the three curves FillArrays creates. The paths are plain numbers 0 to
    // 2, not hashes of names.
    for (uint32_t i = 0; i < 3; ++i)
    {
        GenericBinding binding;
        binding.path = i;
        binding.classID = kClassTransform;
        filled->GetGenericBindings().push_back(binding);
    }
    filled->GetPPtrCurveMapping().push_back(PPtr<Object>());
    AnimationEvent event;
    event.time = 0.5f;
    event.functionName = "OnStep";
    filled->GetEvents().push_back(event);
    TypeTree tree(kMemTypeTree);
    GenerateTypeTree(*filled, tree, 0);
    // Taken once and reused by the four seeds below, so these differ just in mode and tree. It has
    // to be taken before SetCompressed changes the clip.
    const std::vector<uint8_t> filledBytes = WriteClipSeed(*filled);
    WriteSeedFile(folder, target, "filled", WithTree(0, nullptr, filledBytes));
    WriteSeedFile(folder, target, "filled_versioned", WithTree(2, nullptr, filledBytes));
    // As bits, mode 3 is 2 plus 1 and mode 6 is 4 plus 2. In this program the odd modes are the
    // ones that carry a tree.
    WriteSeedFile(folder, target, "filled_stored_tree", WithTree(3, &tree, filledBytes));
    WriteSeedFile(folder, target, "filled_version_4", WithTree(6, nullptr, filledBytes));
    filled->SetCompressed(true);
    // The clip is serialized again here, since filledBytes still holds the state before
    // compression.
    WriteSeedFile(folder, target, "compressed", WithTree(0, nullptr, WriteClipSeed(*filled)));
    Object::DestroySingleObject(empty);
    Object::DestroySingleObject(filled);
}

// Returns 2 for wrong usage and 0 on success; a seed that cannot be written ends the program with
// 1. The seed writers create and serialize engine objects, so they have to run after the class
// setup and before CleanupAllClasses.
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
    WriteClipSeeds(argv[1]);
    CleanupAllClasses();
    DestroyMessageHandler();
    ExecuteRuntimeCleanups();
    return 0;
}
