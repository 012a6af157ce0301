// An AnimatorController from any bytes: read into a new controller through
// the binary read, the byte-swapped read and the versioned read (under the
// generated tree or a fuzzed stored one). Each read ends in a logged refusal
// or a controller whose constant passes the check; a controller is then
// awakened, written, read back and written again, which must repeat the
// first write's bytes. Memory stays within a small multiple of the input
// (run with -malloc_limit_mb).
//
// Input: one mode byte, a 16-bit tree length, the stored tree (flat form),
// then the object's bytes. Mode: bit 0 takes the tree from the input (else
// the generated one), bit 1 reads the versioned data byte-swapped, bit 2
// swaps the tree's own metadata.

#include <cstdarg>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/BaseClasses/ClassRegistration.h"
#include "Runtime/BaseClasses/MessageHandler.h"
#include "Runtime/Director/Constant/ConstantValidation.h"
#include "Runtime/Director/Controller/AnimatorController.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Player/ClassList/ClassList.h"
#include "Runtime/Serialize/BlockMemoryCacheWriter.h"
#include "Runtime/Serialize/MemoryCacherReadBlocks.h"
#include "Runtime/Serialize/ObjectTransfer.h"
#include "Runtime/Serialize/SerializeConversions.h"
#include "Runtime/Serialize/TransferUtility.h"
#include "Runtime/Serialize/TypeTree.h"
#include "Runtime/Utilities/RuntimeInitializeAndCleanup.h"

namespace
{
TypeTree* s_ControllerTree = nullptr;

int DropControllerFuzzConsoleLine(int32_t, const char*, va_list)
{
    return 0;
}

void StopControllerFuzzEngine()
{
    delete s_ControllerTree;
    s_ControllerTree = nullptr;
    CleanupAllClasses();
    DestroyMessageHandler();
    ClearConversions();
    ExecuteRuntimeCleanups();
    CleanupMemory();
}

AnimatorController* NewFuzzController()
{
    return static_cast<AnimatorController*>(
        Object::Produce(kClassAnimatorController, kInstanceIDNone, kMemBaseObject, kCreateObjectDefault));
}

void StartControllerFuzzEngine()
{
    InitializeMemory();
    ExecuteRuntimeInitializations();
    InitializeFieldRenames();
    RegisterBasicTypeConversions();
    kinovar::RegisterControllerConstantFieldRenames();
    RegisterClassList();
    RegisterAllClasses();
    CreateMessageHandler();
    InitializeAllClasses();
    BuildMessageHandlerClassTables();
    SetConsoleHook(&DropControllerFuzzConsoleLine);
    AnimatorController* controller = NewFuzzController();
    s_ControllerTree = new TypeTree(kMemTypeTree);
    GenerateTypeTree(*controller, *s_ControllerTree, 0);
    Object::DestroySingleObject(controller);
    std::atexit(&StopControllerFuzzEngine);
}

std::vector<uint8_t> WriteFuzzController(AnimatorController& controller)
{
    BlockMemoryCacheWriter writer(kMemSerialization);
    BinaryWrite transfer(0, writer);
    controller.VirtualRedirectTransfer(transfer);
    transfer.CompleteWriting();
    std::vector<uint8_t> bytes(writer.GetDataLength());
    for (size_t i = 0; i < bytes.size(); i += BlockMemoryCacheWriter::kCacheSize)
        std::memcpy(bytes.data() + i, writer.GetBlocks()[i / BlockMemoryCacheWriter::kCacheSize],
                    std::min<size_t>(BlockMemoryCacheWriter::kCacheSize, bytes.size() - i));
    return bytes;
}

// kind 0 binary, 1 swapped, 2 versioned (swap: the data byte-swapped).
void ReadFuzzController(AnimatorController& controller, const TypeTree& tree, const uint8_t* data, size_t size, int kind,
                        bool swap)
{
    static const uint8_t kEmpty = 0;
    if (size == 0)
    {
        data = &kEmpty;
        size = 1;
    }
    uint8_t* block = const_cast<uint8_t*>(data);
    MemoryCacherReadBlocks source(&block, size, size);
    if (kind == 2)
    {
        VersionedRead transfer;
        transfer.InitRead(tree.Root(), 0, size, swap ? uint32_t(kSwapEndianess) : 0u, kMemSerialization)
            .InitRead(source, 0, size);
        TransferObjectVersioned(controller, transfer);
        transfer.GetCachedReader().End();
    }
    else if (kind == 1)
    {
        BinaryReadSwapped transfer(0, kMemSerialization);
        transfer.GetCachedReader().InitRead(source, 0, size);
        controller.VirtualRedirectTransfer(transfer);
        transfer.GetCachedReader().End();
    }
    else
    {
        BinaryRead transfer(0, kMemSerialization);
        transfer.GetCachedReader().InitRead(source, 0, size);
        controller.VirtualRedirectTransfer(transfer);
        transfer.GetCachedReader().End();
    }
}

// A kept constant passes the check; the controller then awakes, and writes,
// reads back and writes again the same bytes.
void CheckController(AnimatorController& controller)
{
    const kinovar::ControllerConstant* constant = controller.GetControllerConstant();
    std::string reason;
    if (constant != nullptr &&
        !kinovar::ValidateControllerConstant(*constant, uint32_t(controller.GetAnimationClipList().size()), reason))
        std::abort();
    controller.AwakeFromLoad(kDidLoadFromDisk);
    const std::vector<uint8_t> first = WriteFuzzController(controller);
    AnimatorController* again = NewFuzzController();
    ReadFuzzController(*again, *s_ControllerTree, first.data(), first.size(), 0, false);
    if (WriteFuzzController(*again) != first)
        std::abort();
    Object::DestroySingleObject(again);
}
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const bool s_Started = (StartControllerFuzzEngine(), true);
    (void)s_Started;
    if (size < 3)
        return 0;
    const uint8_t mode = data[0];
    size_t treeSize = size_t(data[1]) | (size_t(data[2]) << 8);
    if (treeSize > size - 3)
        treeSize = size - 3;
    const uint8_t* treeBytes = data + 3;
    const uint8_t* objectBytes = treeBytes + treeSize;
    const size_t objectSize = size - 3 - treeSize;

    for (int kind : {0, 1})
    {
        AnimatorController* controller = NewFuzzController();
        ReadFuzzController(*controller, *s_ControllerTree, objectBytes, objectSize, kind, false);
        CheckController(*controller);
        Object::DestroySingleObject(controller);
    }

    TypeTree fuzzedTree(kMemTypeTree);
    const TypeTree* tree = s_ControllerTree;
    if (mode & 1)
    {
        const uint8_t* cursor = treeBytes;
        if (!TypeTree::Read(fuzzedTree, cursor, treeBytes + treeSize, 17, (mode & 4) != 0))
            return 0;
        tree = &fuzzedTree;
    }
    AnimatorController* versioned = NewFuzzController();
    ReadFuzzController(*versioned, *tree, objectBytes, objectSize, 2, (mode & 2) != 0);
    CheckController(*versioned);
    Object::DestroySingleObject(versioned);
    return 0;
}
