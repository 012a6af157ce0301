// Fuzzes the streamed bundle load: untrusted bytes fed to the stream
// operation in blocks of pseudo-random sizes (the first four bytes seed the
// sizes; the lowest bit of the first picks the threaded conversion), then
// finished; a stored archive is integrated (mounted, its serialized files
// opened, the bundle created), its assets loaded and the bundle unloaded.
// The cache is off (no library folder): storage goes to "mem:/".

#include <cstdarg>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/AssetBundles/AssetBundle.h"
#include "Runtime/AssetBundles/AssetBundleLoadFromStreamAsyncOperation.h"
#include "Runtime/AssetBundles/AssetBundleUnload.h"
#include "Runtime/BaseClasses/ClassRegistration.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/BaseClasses/MessageHandler.h"
#include "Runtime/BaseClasses/InstanceIDMap.h"
#include "Runtime/Files/AsyncReadManager.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/PersistentManager/PersistentManager.h"
#include "Runtime/Player/ClassList/ClassList.h"
#include "Runtime/Serialize/SerializeConversions.h"
#include "Runtime/Utilities/RuntimeInitializeAndCleanup.h"
#include "Runtime/VirtualFileSystem/FileSystem.h"

namespace
{
// Damaged input logs on nearly every run; printing it would dominate.
int DropConsoleLine(int32_t, const char*, va_list)
{
    return 0;
}

void InitializeBundleFuzzing()
{
    static const bool initialized = [] {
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
        CreateFileSystem();
        GetFileSystem()->AcquireMemoryFileSystem();
        CreatePersistentManager();
        CreateAsyncReadManager();
        SetConsoleHook(&DropConsoleLine);
        return true;
    }();
    (void)initialized;
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    InitializeBundleFuzzing();
    if (size < 4)
        return 0;
    uint32_t state = (uint32_t(data[0]) | uint32_t(data[1]) << 8 | uint32_t(data[2]) << 16 | uint32_t(data[3]) << 24) | 1u;
    const bool threaded = (data[0] & 1) != 0;
    data += 4;
    size -= 4;

    AssetBundleLoadFromStreamAsyncOperation* operation = new AssetBundleLoadFromStreamAsyncOperation("fuzz");
    operation->SetThreadedConversion(threaded);
    bool fed = true;
    for (size_t at = 0; at < size && fed;)
    {
        state ^= state << 13;
        state ^= state >> 17;
        state ^= state << 5;
        const size_t block = std::min<size_t>(1 + state % 9000, size - at);
        fed = operation->FeedData(data + at, block);
        at += block;
    }
    if (fed && operation->FinishData())
    {
        operation->IntegrateMainThread();
        if (AssetBundle* bundle = dynamic_object_cast<AssetBundle>(FindLiveObject(operation->GetAssetBundleInstanceID())))
        {
            std::vector<Object*> assets;
            bundle->LoadAssetWithSubAssets("", AssetBundleRequestedType(), assets);
            UnloadAssetBundle(bundle);
        }
    }
    operation->Release();
    operation->Release();
    return 0;
}
