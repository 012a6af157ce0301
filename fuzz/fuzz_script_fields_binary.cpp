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
// The engine and the fixture start once (fuzz/ScriptFieldFuzzSupport.h).

#include <cstdint>
#include <algorithm>
#include <cstring>
#include <type_traits>
#include <vector>

#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/BaseClasses/BaseObject.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Mono/MonoScriptCache.h"
#include "Runtime/Mono/ScriptFieldBinaryRead.h"
#include "Runtime/Mono/ScriptFieldBinaryWrite.h"
#include "Runtime/Mono/ScriptingClasses.h"
#include "Runtime/Mono/ScriptingGC.h"
#include "Runtime/Mono/ScriptingObjects.h"
#include "Runtime/Serialize/BinaryRead.h"
#include "Runtime/Serialize/BinaryWrite.h"
#include "Runtime/Serialize/BlockMemoryCacheWriter.h"
#include "Runtime/Serialize/MemoryCacherReadBlocks.h"
#include "Runtime/Serialize/TransferFlags.h"
#include "fuzz/ScriptFieldFuzzSupport.h"

namespace
{
using Fixture = FieldZooFuzzClass;
const Fixture* s_Fixtures = nullptr;

void Start(int argc, char** argv)
{
    s_Fixtures = StartFieldZooFuzzing(argc, argv);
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
    ClearFieldZooCalls();
    return 0;
}
