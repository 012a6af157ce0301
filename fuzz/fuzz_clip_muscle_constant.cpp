// A clip's muscle constant from any bytes: {"m_MuscleClipSize",
// "m_MuscleClip"} read into a new clip through the binary read, the
// byte-swapped read and the versioned read (under the generated tree or a
// fuzzed stored one), then written, read back and written again, which must
// repeat the first write's bytes. Memory stays within a small multiple of
// the input (run with -malloc_limit_mb).
//
// Input: one mode byte, a 16-bit tree length, the stored tree (flat form),
// then the data. Mode: bit 0 takes the tree from the input (else the
// generated one), bit 1 reads the versioned data byte-swapped, bit 2 swaps
// the tree's own metadata.

#include <cstdarg>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/Animation/AnimationClip.h"
#include "Runtime/BaseClasses/ClassRegistration.h"
#include "Runtime/BaseClasses/MessageHandler.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Player/ClassList/ClassList.h"
#include "Runtime/Serialize/BlockMemoryCacheWriter.h"
#include "Runtime/Serialize/MemoryCacherReadBlocks.h"
#include "Runtime/Serialize/SerializeConversions.h"
#include "Runtime/Serialize/TransferUtility.h"
#include "Runtime/Serialize/TypeTree.h"
#include "Runtime/Utilities/RuntimeInitializeAndCleanup.h"

namespace
{
// Stands in for the clip wherever a transfer root is expected, so that tree generation, writing
// and the three kinds of reading all go through TransferMuscleClip alone and cover the same
// fields. It borrows the clip; whoever made the clip destroys it.
struct MuscleClipFuzzRoot
{
    AnimationClip* clip;
    static const char* GetTypeString() { return "AnimationClip"; }
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        clip->TransferMuscleClip(transfer);
    }
};

int DropMuscleFuzzConsoleLine(int32_t, const char*, va_list)
{
    return 0;
}

// Built once at start and then only read. Inputs with mode bit 0 clear use it for the versioned
// read.
TypeTree* s_MuscleTree = nullptr;

// Runs at normal process exit. The tree is deleted first because it was allocated under a memory
// label, and CleanupMemory comes last because the steps before it may still release memory.
void StopMuscleFuzzEngine()
{
    delete s_MuscleTree;
    s_MuscleTree = nullptr;
    CleanupAllClasses();
    DestroyMessageHandler();
    ClearConversions();
    ExecuteRuntimeCleanups();
    CleanupMemory();
}

// The caller owns the clip and gives it back with Object::DestroySingleObject.
AnimationClip* NewFuzzClip()
{
    return static_cast<AnimationClip*>(
        Object::Produce(kClassAnimationClip, kInstanceIDNone, kMemBaseObject, kCreateObjectDefault));
}

// Memory comes first, since everything after it allocates, and the classes are registered and
// initialized before the first clip is produced.
void StartMuscleFuzzEngine()
{
    InitializeMemory();
    ExecuteRuntimeInitializations();
    InitializeFieldRenames();
    RegisterBasicTypeConversions();
    RegisterClassList();
    RegisterAllClasses();
    CreateMessageHandler();
    InitializeAllClasses();
    BuildMessageHandlerClassTables();
    SetConsoleHook(&DropMuscleFuzzConsoleLine);
    // This clip exists only so that the generator has an object to walk; the tree outlives it.
    AnimationClip* clip = NewFuzzClip();
    MuscleClipFuzzRoot root{clip};
    s_MuscleTree = new TypeTree(kMemTypeTree);
    GenerateTypeTree(root, "AnimationClip", *s_MuscleTree, 0);
    Object::DestroySingleObject(clip);
    std::atexit(&StopMuscleFuzzEngine);
}

std::vector<uint8_t> WriteMuscleClip(AnimationClip& clip)
{
    BlockMemoryCacheWriter writer(kMemSerialization);
    BinaryWrite transfer(0, writer);
    MuscleClipFuzzRoot root{&clip};
    TransferRoot(transfer, root, "AnimationClip");
    transfer.CompleteWriting();
    std::vector<uint8_t> bytes(writer.GetDataLength());
    // The writer keeps its data in blocks of kCacheSize, so the bytes are gathered block by block
    // and the last copy is cut to what remains. With blocks of 256, 600 bytes would be copied as
    // 256, 256 and 88.
    for (size_t i = 0; i < bytes.size(); i += BlockMemoryCacheWriter::kCacheSize)
        std::memcpy(bytes.data() + i, writer.GetBlocks()[i / BlockMemoryCacheWriter::kCacheSize],
                    std::min<size_t>(BlockMemoryCacheWriter::kCacheSize, bytes.size() - i));
    return bytes;
}

template<class Kind>
void ReadMuscleClip(AnimationClip& clip, const uint8_t* data, size_t size)
{
    static const uint8_t kEmpty = 0;
    // An empty input becomes a single zero byte, so the reader gets a valid block pointer and a
    // size above zero.
    if (size == 0)
    {
        data = &kEmpty;
        size = 1;
    }
    uint8_t* block = const_cast<uint8_t*>(data);
    // The whole input is one block: the block size equals the total size, so the list of block
    // pointers needs just one entry.
    MemoryCacherReadBlocks source(&block, size, size);
    Kind transfer(0, kMemSerialization);
    transfer.GetCachedReader().InitRead(source, 0, size);
    MuscleClipFuzzRoot root{&clip};
    TransferRoot(transfer, root, "AnimationClip");
    transfer.GetCachedReader().End();
}

void ReadMuscleClipVersioned(AnimationClip& clip, const TypeTree& tree, const uint8_t* data, size_t size, bool swap)
{
    static const uint8_t kEmpty = 0;
    if (size == 0)
    {
        data = &kEmpty;
        size = 1;
    }
    uint8_t* block = const_cast<uint8_t*>(data);
    MemoryCacherReadBlocks source(&block, size, size);
    VersionedRead transfer;
    // The first InitRead takes the tree that describes the stored layout, the chained one the data
    // itself. The swap flag concerns the data only; swapping of the tree's metadata is settled
    // when the tree is read.
    transfer.InitRead(tree.Root(), 0, size, swap ? uint32_t(kSwapEndianess) : 0u, kMemSerialization)
        .InitRead(source, 0, size);
    MuscleClipFuzzRoot root{&clip};
    TransferRoot(transfer, root, "AnimationClip");
    transfer.GetCachedReader().End();
}

// Write, read back, write again: the two writes are equal.
void CheckRoundTrip(AnimationClip& clip)
{
    // The input itself is not compared, as it may be cut short or laid out differently. Whatever
    // the clip holds after reading is what the first write fixes and the second must repeat.
    const std::vector<uint8_t> first = WriteMuscleClip(clip);
    AnimationClip* again = NewFuzzClip();
    ReadMuscleClip<BinaryRead>(*again, first.data(), first.size());
    if (WriteMuscleClip(*again) != first)
        std::abort();
    Object::DestroySingleObject(again);
}
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const bool s_Started = (StartMuscleFuzzEngine(), true);
    (void)s_Started;
    if (size < 3)
        return 0;
    const uint8_t mode = data[0];
    size_t treeSize = size_t(data[1]) | (size_t(data[2]) << 8);
    // The announced length is cut to what follows the three header bytes. For 10 bytes of input
    // announcing 256, treeSize becomes 7 and objectSize 0.
    if (treeSize > size - 3)
        treeSize = size - 3;
    const uint8_t* treeBytes = data + 3;
    const uint8_t* objectBytes = treeBytes + treeSize;
    const size_t objectSize = size - 3 - treeSize;

    // The plain and swapped reads run for every input whatever the mode byte says, and the tree
    // bytes are skipped even when the generated tree is used.
    AnimationClip* plain = NewFuzzClip();
    ReadMuscleClip<BinaryRead>(*plain, objectBytes, objectSize);
    CheckRoundTrip(*plain);
    Object::DestroySingleObject(plain);

    AnimationClip* swapped = NewFuzzClip();
    ReadMuscleClip<BinaryReadSwapped>(*swapped, objectBytes, objectSize);
    CheckRoundTrip(*swapped);
    Object::DestroySingleObject(swapped);

    TypeTree fuzzedTree(kMemTypeTree);
    const TypeTree* tree = s_MuscleTree;
    if (mode & 1)
    {
        const uint8_t* cursor = treeBytes;
        // A tree that cannot be read ends the input here, after the first two reads have been
        // checked. No clip is alive at this point, so nothing has to be destroyed.
        if (!TypeTree::Read(fuzzedTree, cursor, treeBytes + treeSize, 17, (mode & 4) != 0))
            return 0;
        tree = &fuzzedTree;
    }
    AnimationClip* versioned = NewFuzzClip();
    ReadMuscleClipVersioned(*versioned, *tree, objectBytes, objectSize, (mode & 2) != 0);
    CheckRoundTrip(*versioned);
    Object::DestroySingleObject(versioned);
    return 0;
}
