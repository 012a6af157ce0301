// Stored animation clips from any bytes: read through the binary, the
// byte-swapped or the versioned read (under the clip's own tree, an old
// version of it, or a fuzzed stored tree), then awakened, asked whether it
// is humanoid and for its length, remapped with a counting remapper, written,
// read back and written again. An uncompressed clip's second write repeats
// the first (compressed rotation curves are quantised again on every write);
// memory stays within a small multiple of the input (-malloc_limit_mb).
//
// Input: one mode byte (bits 0-1: binary, swapped, versioned, versioned
// under a fuzzed tree; bit 2: the generated tree at version 4; bit 3: swap
// the fuzzed tree's metadata; bit 4: leave compressed rotation curves out),
// a 16-bit tree length, the stored tree (flat form), then the clip.

#include <cstdarg>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "ObjectReadFuzzSupport.h"
#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/Animation/AnimationClip.h"
#include "Runtime/BaseClasses/ClassRegistration.h"
#include "Runtime/BaseClasses/MessageHandler.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Player/ClassList/ClassList.h"
#include "Runtime/Serialize/BlockMemoryCacheWriter.h"
#include "Runtime/Serialize/GenerateIDFunctor.h"
#include "Runtime/Serialize/ReferenceRemap.h"
#include "Runtime/Serialize/SerializeConversions.h"
#include "Runtime/Serialize/TypeTreeGenerate.h"
#include "Runtime/Utilities/RuntimeInitializeAndCleanup.h"

namespace
{
TypeTree* s_ClipTree = nullptr;
TypeTree* s_OldClipTree = nullptr;

int DropClipFuzzConsoleLine(int32_t, const char*, va_list)
{
    return 0;
}

AnimationClip* NewClipForFuzzing()
{
    return static_cast<AnimationClip*>(
        Object::Produce(kClassAnimationClip, kInstanceIDNone, kMemBaseObject, kCreateObjectDefault));
}

void StopClipFuzzEngine()
{
    delete s_ClipTree;
    delete s_OldClipTree;
    s_ClipTree = s_OldClipTree = nullptr;
    CleanupAllClasses();
    DestroyMessageHandler();
    ClearConversions();
    ExecuteRuntimeCleanups();
    CleanupMemory();
}

void StartClipFuzzEngine()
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
    SetConsoleHook(&DropClipFuzzConsoleLine);
    AnimationClip* clip = NewClipForFuzzing();
    s_ClipTree = new TypeTree(kMemTypeTree);
    GenerateTypeTree(*clip, *s_ClipTree, 0);
    s_OldClipTree = new TypeTree(kMemTypeTree);
    GenerateTypeTree(*clip, *s_OldClipTree, 0);
    s_OldClipTree->GetNodes()[0].m_Version = 4;
    Object::DestroySingleObject(clip);
    std::atexit(&StopClipFuzzEngine);
}

std::vector<uint8_t> WriteClipForFuzzing(AnimationClip& clip, uint32_t flags)
{
    BlockMemoryCacheWriter writer(kMemSerialization);
    BinaryWrite transfer(flags, writer);
    clip.VirtualRedirectTransfer(transfer);
    transfer.CompleteWriting();
    std::vector<uint8_t> bytes(writer.GetDataLength());
    for (size_t i = 0; i < bytes.size(); i += BlockMemoryCacheWriter::kCacheSize)
        std::memcpy(bytes.data() + i, writer.GetBlocks()[i / BlockMemoryCacheWriter::kCacheSize],
                    std::min<size_t>(BlockMemoryCacheWriter::kCacheSize, bytes.size() - i));
    return bytes;
}

struct CountingClipRemapper : GenerateIDFunctor
{
    int32_t calls = 0;
    int32_t GenerateInstanceID(int32_t instanceID, uint32_t) override
    {
        ++calls;
        return instanceID;
    }
};
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const bool s_Started = (StartClipFuzzEngine(), true);
    (void)s_Started;
    if (size < 3)
        return 0;
    const uint8_t mode = data[0];
    size_t treeSize = size_t(data[1]) | (size_t(data[2]) << 8);
    if (treeSize > size - 3)
        treeSize = size - 3;
    const uint8_t* treeBytes = data + 3;
    const uint8_t* clipBytes = treeBytes + treeSize;
    const size_t clipSize = size - 3 - treeSize;
    const uint32_t flags = (mode & 16) ? uint32_t(kLeaveOutCompressedRotationCurves) : 0u;

    TypeTree fuzzedTree(kMemTypeTree);
    const TypeTree* tree = (mode & 4) ? s_OldClipTree : s_ClipTree;
    int kind = mode & 3;
    if (kind == 3)
    {
        const uint8_t* cursor = treeBytes;
        if (!TypeTree::Read(fuzzedTree, cursor, treeBytes + treeSize, 17, (mode & 8) != 0))
            return 0;
        tree = &fuzzedTree;
        kind = 2;
    }

    AnimationClip* clip = NewClipForFuzzing();
    ReadObjectAs(*clip, *tree, clipBytes, clipSize, kind);
    clip->AwakeFromLoad(kDidLoadFromDisk);
    clip->IsHumanMotion();
    clip->GetLength();
    CountingClipRemapper remapper;
    ReferenceRemap remap(remapper, true);
    clip->VirtualRedirectTransfer(remap);

    const std::vector<uint8_t> first = WriteClipForFuzzing(*clip, flags);
    AnimationClip* again = NewClipForFuzzing();
    {
        uint8_t* block = const_cast<uint8_t*>(first.data());
        MemoryCacherReadBlocks source(&block, first.size(), first.size());
        BinaryRead transfer(flags, kMemSerialization);
        transfer.GetCachedReader().InitRead(source, 0, first.size());
        again->VirtualRedirectTransfer(transfer);
        if (transfer.GetCachedReader().End() != first.size())
            std::abort();
    }
    const std::vector<uint8_t> second = WriteClipForFuzzing(*again, flags);
    if (!clip->IsCompressed() && second != first)
        std::abort();
    Object::DestroySingleObject(again);
    Object::DestroySingleObject(clip);
    return 0;
}
