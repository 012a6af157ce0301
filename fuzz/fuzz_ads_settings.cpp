// Stored advertisement settings: any bytes read as a TavixAdsSettings
// through one of the three reads (plain, byte-swapped, versioned under the
// class's own type tree; input byte 0, bits 0-1), then every query the
// scripts make of it for platforms 0-40. The identifiers handed out must be
// the stored ones (or the invalid-id text), and a written copy must read
// back equal.

#include <algorithm>
#include <cstdarg>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "fuzz/ObjectReadFuzzSupport.h"
#include "Runtime/Advertisements/TavixAdsSettings.h"
#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/BaseClasses/ClassRegistration.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Serialize/BinaryWrite.h"
#include "Runtime/Serialize/BlockMemoryCacheWriter.h"
#include "Runtime/Serialize/ObjectTransfer.h"
#include "Runtime/Serialize/TypeTree.h"
#include "Runtime/Utilities/RuntimeInitializeAndCleanup.h"

namespace
{
// Generated once from a default object in StartAdsFuzz and shared by every read, including the one
// in CheckRoundTrip. StopAdsFuzz frees it.
TypeTree* s_AdsTree = nullptr;

int DropAdsFuzzConsoleLine(int32_t, const char*, va_list)
{
    return 0;
}

// The caller owns the result and hands it back through Object::DestroySingleObject; the prototype,
// the fuzzed object and the round-trip copy all do so.
TavixAdsSettings* NewFuzzAdsSettings()
{
    return static_cast<TavixAdsSettings*>(
        Object::Produce(kClassTavixAdsSettings, kInstanceIDNone, kMemManager, kCreateObjectDefault));
}

// Runs at process exit. CleanupMemory comes last because the tree, the classes and the runtime
// cleanups before it may still release engine memory.
void StopAdsFuzz()
{
    delete s_AdsTree;
    s_AdsTree = nullptr;
    CleanupAllClasses();
    ExecuteRuntimeCleanups();
    CleanupMemory();
}

void StartAdsFuzz()
{
    InitializeMemory();
    ExecuteRuntimeInitializations();
    // The class has to be registered before RegisterAllClasses and InitializeAllClasses process
    // the registrations, and NewFuzzAdsSettings can only produce it after that.
    AddClassRegistration<TavixAdsSettings>();
    RegisterAllClasses();
    InitializeAllClasses();
    SetConsoleHook(&DropAdsFuzzConsoleLine);
    TavixAdsSettings* prototype = NewFuzzAdsSettings();
    s_AdsTree = new TypeTree(kMemTypeTree);
    GenerateTypeTree(*prototype, *s_AdsTree, 0);
    Object::DestroySingleObject(prototype);
    std::atexit(&StopAdsFuzz);
}

// The object written and read back plainly.
void CheckRoundTrip(TavixAdsSettings& settings)
{
    BlockMemoryCacheWriter writer(kMemSerialization);
    BinaryWrite write(0, writer);
    settings.VirtualRedirectTransfer(write);
    if (!write.CompleteWriting())
        abort();
    std::vector<uint8_t> bytes(writer.GetDataLength());
    // The writer keeps its data in blocks of kCacheSize bytes, so they are joined here. With
    // kCacheSize + 10 bytes the loop runs twice: a full block, then the last 10 bytes, which the
    // min keeps from overrunning the vector.
    for (size_t i = 0; i < bytes.size(); i += BlockMemoryCacheWriter::kCacheSize)
        std::memcpy(bytes.data() + i, writer.GetBlocks()[i / BlockMemoryCacheWriter::kCacheSize],
                    std::min<size_t>(BlockMemoryCacheWriter::kCacheSize, bytes.size() - i));
    TavixAdsSettings* copy = NewFuzzAdsSettings();
    // Kind 0 is the plain read, the counterpart of the BinaryWrite above, whichever kind produced
    // the settings.
    ReadObjectAs(*copy, *s_AdsTree, bytes.data(), bytes.size(), 0);
    if (copy->m_Enabled != settings.m_Enabled || copy->m_InitializeOnStartup != settings.m_InitializeOnStartup ||
        copy->m_TestMode != settings.m_TestMode || copy->m_EnabledPlatforms != settings.m_EnabledPlatforms ||
        copy->m_IosGameId != settings.m_IosGameId || copy->m_AndroidGameId != settings.m_AndroidGameId)
        abort();
    Object::DestroySingleObject(copy);
}
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // The static initialiser starts the engine on the first input only; later inputs reuse it.
    static const bool s_Ready = (StartAdsFuzz(), true);
    (void)s_Ready;
    if (size < 1)
        return 0;
    // Two bits give 0 to 3 and the remainder folds 3 back to 0, so a first byte of 7 selects the
    // plain read.
    const int32_t kind = (data[0] & 3) % 3;
    TavixAdsSettings* settings = NewFuzzAdsSettings();
    ReadObjectAs(*settings, *s_AdsTree, data + 1, size - 1, kind);
    for (int32_t platform = 0; platform <= 40; ++platform)
    {
        const bool enabled = settings->IsPlatformEnabled(platform);
        // The mask wraps every 32 platforms: platform 40 tests bit 8, just as platform 8 does. The
        // identifier does not wrap, so 40 still expects the invalid-id text below.
        if (enabled != (((settings->m_EnabledPlatforms >> (platform % 32)) & 1u) != 0))
            abort();
        const std::string& id = settings->GetGameId(platform);
        const std::string& expected = platform == 8    ? settings->m_IosGameId
                                      : platform == 11 ? settings->m_AndroidGameId
                                                       : GetInvalidGameIdText();
        if (id != expected)
            abort();
    }
    CheckRoundTrip(*settings);
    Object::DestroySingleObject(settings);
    return 0;
}
