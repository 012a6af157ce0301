// Script fields read from untrusted bytes: the field-zoo fixture (every
// field kind, enumerations, nested classes and structs, arrays and lists of
// each, callbacks) is read from the input by the binary read's cached
// command list, or by the byte-swapped read. The first byte picks the
// loading-thread flag (bit 0), the fixture (bit 1: the zoo, or the counts
// holder of arrays of nested classes) and the byte order (bit 2: swapped).
//
// Whatever was read is then written, read back into a new instance and
// written again: the two writes must be the same bytes.
//
// The script runtime cannot start twice in a process: it starts once, in
// LLVMFuzzerInitialize (or on the first input when replayed).

#include <cstdarg>
#include <cstdint>
#include <algorithm>
#include <cstring>
#include <type_traits>
#include <vector>

#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/BaseClasses/BaseObject.h"
#include "Runtime/BaseClasses/ClassRegistration.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/BaseClasses/MessageHandler.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Mono/MonoManager.h"
#include "Runtime/Mono/MonoScriptCache.h"
#include "Runtime/Mono/ScriptFieldBinaryRead.h"
#include "Runtime/Mono/ScriptFieldBinaryWrite.h"
#include "Runtime/Mono/ScriptRuntime.h"
#include "Runtime/Mono/ScriptingClasses.h"
#include "Runtime/Mono/ScriptingGC.h"
#include "Runtime/Mono/ScriptingObjects.h"
#include "Runtime/Player/ClassList/ClassList.h"
#include "Runtime/Player/InternalCalls/InternalCallRegistration.h"
#include "Runtime/Serialize/BinaryRead.h"
#include "Runtime/Serialize/BinaryWrite.h"
#include "Runtime/Serialize/BlockMemoryCacheWriter.h"
#include "Runtime/Serialize/MemoryCacherReadBlocks.h"
#include "Runtime/Serialize/SerializeConversions.h"
#include "Runtime/Serialize/TransferFlags.h"
#include "Runtime/Threads/CurrentThread.h"
#include "Runtime/Utilities/RuntimeInitializeAndCleanup.h"

// The script runtime keeps what it allocates for the life of the process.
extern "C" const char* __lsan_default_suppressions()
{
    return "leak:libmonosgen-2.0.so\n";
}

namespace
{
int DropConsoleLine(int32_t, const char*, va_list)
{
    return 0;
}

struct Fixture
{
    ScriptingClass* klass;
    MonoScriptCache* cache;
};
Fixture s_Fixtures[2];
bool s_Started = false;

void Start(int argc, char** argv)
{
    if (s_Started)
        return;
    s_Started = true;
    SetCurrentThreadAsMain();
    InitializeMemory();
    ExecuteRuntimeInitializations();
    InitializeFieldRenames();
    RegisterBasicTypeConversions();
    RegisterClassList();
    RegisterAllClasses();
    CreateMessageHandler();
    ManagerContext::Initialize();
    InitializeAllClasses();
    PostInitializeAllClasses();
    BuildMessageHandlerClassTables();
    SetConsoleHook(&DropConsoleLine);
    Seam<ScriptRuntimeSeams>().registerInternalCalls = &RegisterAllInternalCalls;
    if (!InitializeScriptRuntime(TAVIX_FUZZ_MANAGED_FOLDER, TAVIX_FUZZ_MANAGED_FOLDER, argc, argv))
        std::abort();
    MonoManager* manager =
        static_cast<MonoManager*>(Object::Produce(kClassMonoManager, 0, kMemManager, kCreateObjectDefault));
    manager->m_AssemblyNames = {"TavixEngine.dll", "FieldZoo.dll"};
    manager->AwakeFromLoad(kDidLoadFromDisk);
    const char* names[] = {"FieldZoo", "CountHolder"};
    for (int i = 0; i < 2; ++i)
    {
        ScriptingClass* klass = FindScriptingClass("FieldZoo.dll", "TavixEngine.Tests", names[i]);
        if (klass == nullptr)
            std::abort();
        s_Fixtures[i] = {klass, MonoScriptCache::Create(klass, 0)};
    }
}
}

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    Start(*argc, *argv);
    return 0;
}

namespace
{
std::vector<uint8_t> Written(const Fixture& fixture, ScriptingObject* instance)
{
    BlockMemoryCacheWriter writer(kMemTempAlloc);
    BinaryWrite write(0, writer);
    TransferScriptFields(write, instance, fixture.klass, fixture.cache);
    write.CompleteWriting();
    std::vector<uint8_t> bytes(writer.GetDataLength());
    for (size_t i = 0; i < bytes.size(); i += BlockMemoryCacheWriter::kCacheSize)
        std::memcpy(bytes.data() + i, writer.GetBlocks()[i / BlockMemoryCacheWriter::kCacheSize],
                    std::min<size_t>(BlockMemoryCacheWriter::kCacheSize, bytes.size() - i));
    return bytes;
}

template<class Reader>
void Read(const Fixture& fixture, ScriptingObject* instance, std::vector<uint8_t>& bytes, uint32_t flags)
{
    uint8_t* blocks[1] = {bytes.data()};
    MemoryCacherReadBlocks source(blocks, bytes.size(), bytes.size() > 0 ? bytes.size() : 1);
    Reader read(flags, kMemTempAlloc);
    read.GetCachedReader().InitRead(source, 0, bytes.size());
    if constexpr (std::is_same_v<Reader, BinaryReadSwapped>)
        TransferScriptFields(read, instance, fixture.klass);
    else
        TransferScriptFields(read, instance, fixture.klass, fixture.cache);
    read.GetCachedReader().End();
}
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    Start(0, nullptr);
    if (size == 0)
        return 0;
    const uint8_t mode = data[0];
    const Fixture& fixture = s_Fixtures[(mode >> 1) & 1];
    std::vector<uint8_t> bytes(data + 1, data + size);
    const uint32_t flags = (mode & 1) != 0 ? uint32_t(kThreadedSerialization) : 0u;

    ScriptingObject* instance = ScriptingObjectNew(fixture.klass);
    const ScriptingGCHandle handle = ScriptingGCHandleNew(instance);
    if ((mode & 4) != 0)
        Read<BinaryReadSwapped>(fixture, instance, bytes, flags);
    else
        Read<BinaryRead>(fixture, instance, bytes, flags);

    std::vector<uint8_t> first = Written(fixture, instance);
    ScriptingObject* copy = ScriptingObjectNew(fixture.klass);
    const ScriptingGCHandle copyHandle = ScriptingGCHandleNew(copy);
    Read<BinaryRead>(fixture, copy, first, 0);
    if (Written(fixture, copy) != first)
        std::abort();  // the write and the read disagree
    ScriptingGCHandleFree(copyHandle);
    ScriptingGCHandleFree(handle);
    return 0;
}
