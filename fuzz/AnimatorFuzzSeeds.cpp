// Writes the seeds of the Animator's fuzz targets:
//   animator_fuzz_seeds fuzz/corpus
// fuzz_controller (with the tests' controller builder): {mode, tree length,
// tree, object bytes}: an empty controller, a ring of states with names,
// clips and behaviour ranges, blend trees of every type, selectors, a
// controller the check refuses, and the ring under its stored tree (the
// current one and one of an older state version).
// fuzz_animation_set_bindings: {flags, per clip its length and stored bytes,
// values}: clips animating the target hierarchy's transforms, fields and
// references, with constant transforms equal and differing between clips.
// fuzz_clip_sampling (its header gives the layout): a streamed clip, a dense
// one, a looping clip with all three parts and root curves, and a stream
// whose last frame runs past its words.

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/BaseClasses/ClassRegistration.h"
#include "Runtime/BaseClasses/MessageHandler.h"
#include "Runtime/Animation/AnimationClip.h"
#include "Runtime/Animation/BindingHashes.h"
#include "Runtime/Director/Controller/AnimatorController.h"
#include "Runtime/Serialize/BlockMemoryCacheWriter.h"
#include "Runtime/Serialize/TransferUtility.h"
#include "Runtime/Player/ClassList/ClassList.h"
#include "Runtime/Serialize/ObjectTransfer.h"
#include "Runtime/Serialize/SerializeConversions.h"
#include "Runtime/Serialize/TypeTree.h"
#include "Runtime/Utilities/RuntimeInitializeAndCleanup.h"
#include "tools/DataBuilder/ControllerBuilder.h"

namespace cb = controller_builder;

namespace
{
// Writes one seed as a mode byte, a 16-bit tree length, the flat tree and the object bytes. A null
// tree stores length 0. The fuzz_controller folder must already exist, and a failed open or short
// write ends the program with status 1.
void WriteControllerSeed(const std::string& folder, const char* name, uint8_t mode, const TypeTree* tree,
                         const std::vector<uint8_t>& data)
{
    std::vector<uint8_t> treeBytes;
    if (tree != nullptr)
        tree->WriteFlat(treeBytes);
    // Low byte first: a tree of 564 bytes (0x0234) stores 0x34, then 0x02. The flat tree may not
    // exceed 65535 bytes, the most this field can express.
    std::vector<uint8_t> seed = {mode, uint8_t(treeBytes.size() & 0xFF), uint8_t(treeBytes.size() >> 8)};
    seed.insert(seed.end(), treeBytes.begin(), treeBytes.end());
    seed.insert(seed.end(), data.begin(), data.end());
    const std::string path = folder + "/fuzz_controller/" + name;
    FILE* file = std::fopen(path.c_str(), "wb");
    if (file == nullptr || std::fwrite(seed.data(), 1, seed.size(), file) != seed.size())
    {
        std::fprintf(stderr, "cannot write %s\n", path.c_str());
        std::exit(1);
    }
    std::fclose(file);
}

// Turns a controller description into stored bytes. The controller lives only inside this call, so
// callers have nothing to release. The optional fill callback edits the built object, for content
// that is set on the controller and not in the description.
std::vector<uint8_t> ControllerSeedBytes(const cb::Controller& description, uint32_t clipCount,
                                         void (*fill)(AnimatorController&) = nullptr)
{
    AnimatorController* controller = cb::NewAnimatorController(description, "Seed", clipCount);
    // Runs before serialization; later edits would not reach the bytes.
    if (fill != nullptr)
        fill(*controller);
    const std::vector<uint8_t> bytes = cb::WriteAnimatorController(*controller);
    Object::DestroySingleObject(controller);
    return bytes;
}

// The path is hashed here but the attribute is stored as given: callers pass small numbers for
// transform attributes and a ComputeNameHash result for named fields.
GenericBinding SeedBinding(const char* path, uint32_t attribute, int32_t classID, uint8_t customType = 0, bool pptr = false)
{
    GenericBinding binding;
    binding.path = ComputeNameHash(path);
    binding.attribute = attribute;
    binding.classID = classID;
    binding.customType = customType;
    binding.isPPtrCurve = pptr ? 1 : 0;
    return binding;
}

// A clip's stored bytes: its bindings over streamed curves then constants.
std::vector<uint8_t> SeedClipBytes(const std::vector<GenericBinding>& bindings, uint32_t streamed,
                                   const std::vector<float>& constants)
{
    AnimationClip* clip = static_cast<AnimationClip*>(
        Object::Produce(kClassAnimationClip, kInstanceIDNone, kMemBaseObject, kCreateObjectDefault));
    kinovar::ClipMuscleConstant& muscle = *clip->CreateMuscleConstant();
    kinovar::memory::ChainedAllocator& blocks = clip->GetClipAllocator();
    // The record comes from the clip's own allocator and is attached to the muscle constant before
    // its parts are filled.
    kinovar::Clip* data = kinovar::CreateBlobRecord<kinovar::Clip>(&blocks);
    muscle.m_Clip.Set(data);
    // Sets the number of streamed curves without adding any stream words, so the clip declares
    // these curves but has no frames for them.
    data->m_StreamedClip.curveCount = streamed;
    // The constants get copied into the blob, and an empty list leaves an array of length 0.
    kinovar::ResizeBlobArray(data->m_ConstantClip.data, uint32_t(constants.size()), &blocks);
    for (uint32_t i = 0; i < constants.size(); ++i)
        data->m_ConstantClip.data[i] = constants[i];
    // The value array has no entries; the clip's curves are described by the generic bindings
    // added below.
    data->m_Binding.Set(kinovar::CreateValueArrayConstant(0, blocks));
    clip->SetMuscleClipSize(1);
    for (const GenericBinding& binding : bindings)
        clip->GetGenericBindings().push_back(binding);
    // Every clip gets two default mapping entries, whether or not it has a reference binding.
    clip->GetPPtrCurveMapping().resize_initialized(2);
    BlockMemoryCacheWriter writer(kMemSerialization);
    BinaryWrite transfer(0, writer);
    clip->VirtualRedirectTransfer(transfer);
    transfer.CompleteWriting();
    std::vector<uint8_t> bytes(writer.GetDataLength());
    // Joins the writer's blocks into one run of bytes; the min keeps the last, partly used block
    // from being read past the data length.
    for (size_t i = 0; i < bytes.size(); i += BlockMemoryCacheWriter::kCacheSize)
        std::memcpy(bytes.data() + i, writer.GetBlocks()[i / BlockMemoryCacheWriter::kCacheSize],
                    std::min<size_t>(BlockMemoryCacheWriter::kCacheSize, bytes.size() - i));
    // The bytes are already copied out of the writer, so the clip can go before the return.
    Object::DestroySingleObject(clip);
    return bytes;
}

// Stores the flags, then each clip as a 4-byte length and its bytes, then 64 floats. No clip count
// has a field of its own; in the three seeds below, the low two bits of the flags equal the number
// of clips less one.
void WriteSetBindingsSeed(const std::string& folder, const char* name, uint8_t flags,
                          const std::vector<std::vector<uint8_t>>& clips)
{
    std::vector<uint8_t> seed = {flags};
    for (const std::vector<uint8_t>& clip : clips)
    {
        const uint32_t length = uint32_t(clip.size());
        // Appends the four bytes of the length in the host's order.
        seed.insert(seed.end(), reinterpret_cast<const uint8_t*>(&length), reinterpret_cast<const uint8_t*>(&length) + 4);
        seed.insert(seed.end(), clip.begin(), clip.end());
    }
    // The values cycle through nine steps from -0.5 to 1.5: i = 4 gives 0.25 * 4 - 0.5 = 0.5, and
    // i = 9 starts again at -0.5. Together they add 256 bytes.
    for (int i = 0; i < 64; ++i)
    {
        const float value = 0.25f * float(i % 9) - 0.5f;
        seed.insert(seed.end(), reinterpret_cast<const uint8_t*>(&value), reinterpret_cast<const uint8_t*>(&value) + 4);
    }
    const std::string path = folder + "/fuzz_animation_set_bindings/" + name;
    FILE* file = std::fopen(path.c_str(), "wb");
    if (file == nullptr || std::fwrite(seed.data(), 1, seed.size(), file) != seed.size())
    {
        std::fprintf(stderr, "cannot write %s\n", path.c_str());
        std::exit(1);
    }
    std::fclose(file);
}

void WriteSetBindingsSeeds(const std::string& folder)
{
    const uint32_t color = ComputeNameHash("m_Color.a");
    const uint32_t active = ComputeNameHash("m_IsActive");
    const uint32_t sprite = ComputeNameHash("m_Sprite");
    // The first five bindings take the 3 + 3 + 1 + 1 + 1 = 9 streamed curves. The six constants
    // serve the last two in order: (1, 1, 1) for the empty path and (0, 2, 0) for "Head".
    // Reordering the bindings would shift which values each one gets.
    const std::vector<uint8_t> moving =
        SeedClipBytes({SeedBinding("Body", 1, kClassTransform), SeedBinding("Body/Arm", 4, kClassTransform, 14),
                       SeedBinding("Body", color, kClassSpriteRenderer), SeedBinding("Body/Arm", active, kClassGameObject),
                       SeedBinding("Body", sprite, kClassSpriteRenderer, 0, true), SeedBinding("", 3, kClassTransform),
                       SeedBinding("Head", 1, kClassTransform)},
                      3 + 3 + 1 + 1 + 1, {1, 1, 1, 0, 2, 0});
    const std::vector<uint8_t> still = SeedClipBytes({SeedBinding("Head", 1, kClassTransform),
                                                      SeedBinding("Body/Arm", 2, kClassTransform)},
                                                     4, {0, 2, 0});
    // No streamed curves, so all three constants belong to "Head": (0, 2.5, 0) against (0, 2, 0)
    // in the moving clip. This is the pair of constants that differs between clips.
    const std::vector<uint8_t> differing = SeedClipBytes({SeedBinding("Head", 1, kClassTransform)}, 0, {0, 2.5f, 0});
    WriteSetBindingsSeed(folder, "one_clip", 0, {moving});
    WriteSetBindingsSeed(folder, "shared_constants_dropped", 1 | 4, {moving, still});
    WriteSetBindingsSeed(folder, "three_clips", 2 | 8, {moving, still, differing});
}

// The seed bytes of one clip for fuzz_clip_sampling.
struct ClipSamplingSeed
{
    uint8_t flags = 0;
    // Number of streamed curves; their frames are in words.
    uint16_t streamed = 0;
    uint16_t dense = 0;
    // Frame count of the dense part. The seeds below keep samples.size() equal to frames * dense.
    int32_t frames = 0;
    float rate = 0.0f;
    float begin = 0.0f;
    std::vector<float> samples{};
    std::vector<float> constants{};
    std::vector<uint32_t> words{};
    // How many curve values the seed asks for; in the seeds below it equals the total of streamed,
    // dense and constant curves.
    uint16_t requested = 0;
    // The count is written as one byte, so at most 255 times can be expressed.
    std::vector<float> times{};
    // Pairs of property number and curve index, written as 1 + 2 bytes.
    std::vector<std::pair<uint8_t, int16_t>> properties{};
};

// Appends the value's bytes in the host's order, without padding. The width comes from T, so the
// field types and the casts at the call sites define the file layout; changing a type there moves
// everything after it.
template<class T>
void PutSeedValue(std::vector<uint8_t>& bytes, T value)
{
    bytes.insert(bytes.end(), reinterpret_cast<const uint8_t*>(&value), reinterpret_cast<const uint8_t*>(&value) + sizeof(T));
}

// Frames {time, keys {curve, a, b, c, d}} as stream words.
std::vector<uint32_t> SeedStreamWords(const std::vector<std::pair<float, std::vector<std::vector<float>>>>& frames)
{
    std::vector<uint32_t> words;
    // Copies the bit pattern and does not convert the value: 1.0f becomes the word 0x3F800000,
    // while the integer 1 becomes 0x00000001. The argument has to be four bytes wide.
    auto put = [&words](auto value) {
        uint32_t word;
        std::memcpy(&word, &value, 4);
        words.push_back(word);
    };
    for (const auto& [time, keys] : frames)
    {
        put(time);
        // A frame without keys still writes its time and a count of 0, two words in all.
        put(int32_t(keys.size()));
        for (const std::vector<float>& key : keys)
        {
            // The curve index travels as a float in the key list and is turned into an integer
            // word here. Each key needs five entries, as indices 0 to 4 are read without a check.
            put(int32_t(key[0]));
            for (size_t i = 1; i < 5; ++i)
                put(key[i]);
        }
    }
    return words;
}

// Writes a 26-byte header (17 bytes up to begin, four 16-bit numbers and a one-byte count) and
// then the arrays in the order of their counts. The order and widths must match what the fuzz
// target reads.
void WriteClipSamplingSeed(const std::string& folder, const char* name, const ClipSamplingSeed& seed)
{
    std::vector<uint8_t> bytes;
    PutSeedValue(bytes, seed.flags);
    PutSeedValue(bytes, seed.streamed);
    PutSeedValue(bytes, seed.dense);
    PutSeedValue(bytes, seed.frames);
    PutSeedValue(bytes, seed.rate);
    PutSeedValue(bytes, seed.begin);
    PutSeedValue(bytes, uint16_t(seed.samples.size()));
    PutSeedValue(bytes, uint16_t(seed.constants.size()));
    PutSeedValue(bytes, uint16_t(seed.words.size()));
    PutSeedValue(bytes, seed.requested);
    PutSeedValue(bytes, uint8_t(seed.times.size()));
    for (float value : seed.samples)
        PutSeedValue(bytes, value);
    for (float value : seed.constants)
        PutSeedValue(bytes, value);
    for (uint32_t word : seed.words)
        PutSeedValue(bytes, word);
    for (float time : seed.times)
        PutSeedValue(bytes, time);
    // The number of properties is not stored; they fill the rest of the file at three bytes each.
    for (const auto& [property, curve] : seed.properties)
    {
        PutSeedValue(bytes, property);
        PutSeedValue(bytes, curve);
    }
    const std::string path = folder + "/fuzz_clip_sampling/" + name;
    FILE* file = std::fopen(path.c_str(), "wb");
    if (file == nullptr || std::fwrite(bytes.data(), 1, bytes.size(), file) != bytes.size())
    {
        std::fprintf(stderr, "cannot write %s\n", path.c_str());
        std::exit(1);
    }
    std::fclose(file);
}

void WriteClipSamplingSeeds(const std::string& folder)
{
    // Deliberately unsorted, with a negative time and times past 1, so sampling jumps backwards as
    // well as forwards.
    const std::vector<float> times = {0.0f, 0.25f, 0.5f, 1.5f, 0.1f, -0.3f, 2.75f};
    ClipSamplingSeed streamed;
    streamed.streamed = 2;
    // The frames take 2 + 2 * 5 = 12, 2 + 5 = 7 and 2 words, 21 in total. The last one has no keys
    // and a time of 1e30, later than every sampled time, so it closes the stream.
    streamed.words = SeedStreamWords({{0.0f, {{0, 0, 0, 1, 0}, {1, 0, 1, 0, 2}}}, {1.0f, {{0, 0, 0, 0, 5}}}, {1e30f, {}}});
    streamed.requested = 2;
    streamed.times = times;
    streamed.properties = {{0, 0}, {1, 1}};
    WriteClipSamplingSeed(folder, "streamed", streamed);

    ClipSamplingSeed dense;
    dense.dense = 2;
    dense.frames = 3;
    dense.rate = 30.0f;
    dense.begin = 0.5f;
    // Three frames of two curves make six samples. At 30 frames per second from 0.5, the frames
    // lie at about 0.5, 0.533 and 0.567, so most of the sampled times fall before or after them.
    dense.samples = {1, 10, 2, 20, 4, 40};
    dense.requested = 2;
    dense.times = times;
    WriteClipSamplingSeed(folder, "dense", dense);

    // Starts as a copy of the streamed seed and keeps its words and times; the assignments below
    // add the other two parts.
    ClipSamplingSeed mixed = streamed;
    mixed.flags = 1 | 4;
    mixed.dense = 2;
    mixed.frames = 2;
    mixed.rate = 1.0f;
    mixed.samples = {0, 1, 2, 0.5f};
    mixed.constants = {0.25f, 1.0f};
    // 2 streamed + 2 dense + 2 constant curves. The curve indices in the properties below, 0 to 5,
    // have to stay under this total.
    mixed.requested = 6;
    mixed.properties = {{7, 0}, {9, 2}, {11, 3}, {13, 5}, {14, 4}};
    WriteClipSamplingSeed(folder, "looping_root_curves", mixed);

    ClipSamplingSeed cut = streamed;
    // Of the 21 words 17 remain. That removes the closing frame and the last two words of the
    // second frame, which still announces one key of five words but has three left for it.
    cut.words.resize(cut.words.size() - 4);
    // Word 7 follows the first frame's time and count and the five words of its first key, so it
    // is the second key's curve index. As an integer the new value is 1,056,964,608, far beyond
    // the two streamed curves.
    cut.words[7] = 0x3F000000u;
    WriteClipSamplingSeed(folder, "cut_stream", cut);
}

// Passed to ControllerSeedBytes as its fill callback to add names and behaviours to the ring
// controller.
void FillSeedLists(AnimatorController& controller)
{
    controller.GetNameTable() = {{2000, "Idle"}, {2001, "Walk"}, {1001, "Speed"}};
    StateMachineBehaviourVectorDescription& description = controller.GetBehaviourDescriptionForEditing();
    // The range for state 2000 starts at 0 and covers 2 entries of the index list. Those entries
    // are 0 and 1, which select the two behaviours created below, so range, indices and behaviour
    // count have to change together.
    description.m_StateMachineBehaviourRanges.entries.push_back({{2000, 0}, {0, 2}});
    description.m_StateMachineBehaviourIndices.push_back(0);
    description.m_StateMachineBehaviourIndices.push_back(1);
    controller.GetStateMachineBehaviours().resize_initialized(2);
}

// Gives each of the ring's three states its own tree: one-dimensional, freeform directional and
// direct. Every tree is a node list with the blending node first, so children 1 and 2 are the two
// leaves after it.
cb::Controller BlendTreeSeed()
{
    cb::Controller c = cb::MakeRingController(3);
    cb::BlendNode leaf;
    leaf.clipID = 1;
    cb::BlendNode oneD;
    oneD.children = {1, 2};
    // One threshold per child, in ascending order.
    oneD.thresholds = {0.0f, 1.0f};
    cb::BlendNode twoD;
    twoD.blendType = kinovar::kBlendFreeformDirectional2D;
    twoD.children = {1, 2};
    twoD.positions = {Vector2f(0, 1), Vector2f(1, 0)};
    twoD.magnitudes = {1.0f, 1.0f};
    // A 2 by 2 table stored row by row, where entry row * 2 + column is the column's position less
    // the row's: entry 1 is (1, 0) - (0, 1) = (1, -1). The diagonal is zero. Moving a child means
    // recomputing this table, the magnitudes and the inverses.
    twoD.pairVectors = {Vector2f(0, 0), Vector2f(1, -1), Vector2f(-1, 1), Vector2f(0, 0)};
    // Same table order as the pair vectors: both magnitudes are 1, so their average is 1 and so is
    // its inverse; the diagonal stays 0.
    twoD.pairAverageMagnitudeInverses = {0.0f, 1.0f, 1.0f, 0.0f};
    // With two children, each has the other as its single neighbour.
    twoD.neighbours = {{1}, {0}};
    cb::BlendNode direct;
    direct.blendType = kinovar::kBlendDirect;
    direct.children = {1, 2};
    // One ID per child, in the order of the children.
    direct.directEventIDs = {1001, 1002};
    direct.normalizedBlendValues = true;
    c.stateMachines[0].states[0].trees = {{oneD, leaf, leaf}};
    c.stateMachines[0].states[1].trees = {{twoD, leaf, leaf}};
    c.stateMachines[0].states[2].trees = {{direct, leaf, leaf}};
    c.parameters.push_back({1003, kinovar::kValueTrigger});
    c.parameters.push_back({1004, kinovar::kValueRotation});
    return c;
}

cb::Controller SelectorSeed()
{
    cb::Controller c = cb::MakeRingController(2);
    cb::Selector entry;
    entry.isEntry = true;
    // The first transition depends on parameter 1003; the second has no conditions.
    entry.transitions = {{1, {{kinovar::kConditionIf, 1003}}}, {30001, {}}};
    cb::Selector exit;
    exit.transitions = {{0, {}}};
    c.stateMachines[0].selectors = {entry, exit};
    cb::Transition any;
    any.destination = 30000;
    any.conditions = {{kinovar::kConditionLess, 1001, 0.25f}};
    c.stateMachines[0].anyStateTransitions = {any};
    // Declares the parameter that the entry selector's first transition tests.
    c.parameters.push_back({1003, kinovar::kValueBool});
    cb::Layer synced;
    // The second layer uses motion set 1, which needs the state machine to have two sets, as set
    // below.
    synced.motionSet = 1;
    synced.skeletonMask = {{0, 1.0f}, {0x7B9AA48C, 0.0f}};
    c.layers.push_back(synced);
    c.stateMachines[0].motionSetCount = 2;
    // Each state needs one tree index per motion set: set 0 uses tree 0, and -1 leaves set 1
    // without a tree.
    for (cb::State& state : c.stateMachines[0].states)
        state.treeIndices = {0, -1};
    return c;
}
}

// Sets up the engine's classes, writes the three groups of seeds and tears everything down.
// Building and serializing controllers and clips needs the registered classes, so all seeds are
// written between InitializeAllClasses and CleanupAllClasses.
int main(int argc, char** argv)
{
    if (argc != 2)
    {
        std::fprintf(stderr, "usage: animator_fuzz_seeds <corpus folder>\n");
        return 2;
    }
    const std::string folder = argv[1];
    InitializeMemory();
    ExecuteRuntimeInitializations();
    InitializeFieldRenames();
    RegisterBasicTypeConversions();
    RegisterClassList();
    RegisterAllClasses();
    CreateMessageHandler();
    InitializeAllClasses();
    BuildMessageHandlerClassTables();

    // A default controller that exists just to generate the type tree; the tree is kept after the
    // controller is destroyed.
    AnimatorController* probe = cb::NewAnimatorController(cb::Controller{}, "Seed");
    TypeTree tree(kMemTypeTree);
    GenerateTypeTree(*probe, tree, 0);
    Object::DestroySingleObject(probe);

    // Built once, because the seeds with and without a stored tree use the same object bytes.
    const std::vector<uint8_t> ring = ControllerSeedBytes(cb::MakeRingController(5), 1, &FillSeedLists);
    WriteControllerSeed(folder, "empty", 0, nullptr, ControllerSeedBytes(cb::Controller{}, 0));
    WriteControllerSeed(folder, "ring", 0, nullptr, ring);
    WriteControllerSeed(folder, "blend_trees", 0, nullptr, ControllerSeedBytes(BlendTreeSeed(), 2));
    WriteControllerSeed(folder, "selectors", 0, nullptr, ControllerSeedBytes(SelectorSeed(), 1));
    cb::Controller refused = cb::MakeRingController(2);
    // Changes one transition of an otherwise regular ring, so the destination is the one thing
    // that sets this seed apart from a plain two-state ring.
    refused.stateMachines[0].states[1].transitions[0].destination = 30002;
    WriteControllerSeed(folder, "refused_destination", 0, nullptr, ControllerSeedBytes(refused, 1));
    WriteControllerSeed(folder, "ring_with_tree", 1, &tree, ring);
    // Edits the tree in place, so it has to follow the seed that stores the current tree. Every
    // node is visited because a type can occur at more than one place in the tree.
    for (TypeTreeNode& node : tree.GetNodes())
    {
        if (std::strcmp(tree.GetString(node.m_TypeStrOffset), "StateConstant") == 0)
            node.m_Version = 2;
        if (std::strcmp(tree.GetString(node.m_TypeStrOffset), "BlendTreeNodeConstant") == 0)
            node.m_Version = 1;
    }
    // The object bytes come from the blend tree controller and keep the current layout; only the
    // version numbers in the stored tree are changed.
    WriteControllerSeed(folder, "ring_older_states", 1, &tree, ControllerSeedBytes(BlendTreeSeed(), 2));
    WriteSetBindingsSeeds(folder);
    WriteClipSamplingSeeds(folder);

    // Teardown comes after the last seed, with the allocator's CleanupMemory at the very end,
    // since the earlier steps may still release memory.
    CleanupAllClasses();
    DestroyMessageHandler();
    ClearConversions();
    ExecuteRuntimeCleanups();
    CleanupMemory();
    return 0;
}
