// Stored audio clips and the download feed. The input's first byte picks the
// read of the clip's bytes (binary, byte-swapped or versioned under the
// class's own tree); the next two give how many of the following bytes are
// the clip's stored form. The clip is read, checked, opened as on a loading
// thread and awakened as after a load (a small sample bank "clip.bank" lies
// beside it in the current folder), played for one mix block and destroyed.
// The bytes left drive the four download file callbacks over a download
// whose received size and progress they change: every answer is one of the
// callbacks' codes, no read goes past what has arrived. Nothing the bytes
// hold may end the process.
#include <unistd.h>

#include <cmath>
#include <cstdarg>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <vector>

#include "fuzz/ObjectReadFuzzSupport.h"
#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/Audio/AudioClip.h"
#include "Runtime/Audio/AudioManager.h"
#include "Runtime/Audio/banks/writer/SampleBankWriter.h"
#include "Runtime/Audio/sound/SoundManager.h"
#include "Runtime/BaseClasses/ClassRegistration.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/BaseClasses/MessageHandler.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Player/ClassList/ClassList.h"
#include "Runtime/Serialize/BinaryRead.h"
#include "Runtime/Serialize/MemoryCacherReadBlocks.h"
#include "Runtime/Serialize/ObjectTransfer.h"
#include "Runtime/Serialize/TypeTree.h"
#include "Runtime/Serialize/VersionedRead.h"
#include "Runtime/Utilities/RuntimeInitializeAndCleanup.h"
#include "Runtime/VirtualFileSystem/FileSystem.h"
#include "tests/Audio/Clip/FakeDownload.h"

namespace
{
int DropConsoleLine(int32_t, const char*, va_list) { return 0; }

TypeTree* s_Tree;
// The bank's folder: made current only while an input runs (the fuzzer
// reads its corpus by relative paths).
char s_Folder[] = "/tmp/tavix_fuzz_clip_XXXXXX";
char s_Previous[4096];
AudioManager* s_Manager;
FakeDownload* s_Download;

void WriteBank()
{
    SampleBanks::BankSample sample;
    sample.channels = 1;
    sample.rate = 44100;
    sample.data.assign(2 * 441, 0x20);
    std::vector<unsigned char> bytes;
    if (!SampleBanks::WriteSampleBank(SampleBanks::BankOptions(), {sample, sample}, &bytes))
        std::abort();
    FILE* file = std::fopen("clip.bank", "wb");
    std::fwrite(bytes.data(), 1, bytes.size(), file);
    std::fclose(file);
}

void SetUp()
{
    InitializeMemory();
    ExecuteRuntimeInitializations();
    CreateFileSystem();
    RegisterClassList();
    RegisterAllClasses();
    CreateMessageHandler();
    ManagerContext::Initialize();
    InitializeAllClasses();
    PostInitializeAllClasses();
    BuildMessageHandlerClassTables();
    SetConsoleHook(&DropConsoleLine);

    if (mkdtemp(s_Folder) == nullptr || getcwd(s_Previous, sizeof(s_Previous)) == nullptr || chdir(s_Folder) != 0)
        std::abort();
    WriteBank();
    std::atexit([] { std::filesystem::remove_all(s_Folder); });

    AudioManager::SetOutputTypeOverride(FMOD_OUTPUTTYPE_PULL);
    s_Manager = static_cast<AudioManager*>(
        Object::Produce(kClassAudioManager, 0, kMemManager, kCreateObjectDefault));
    SetManagerPtrInContext(ManagerContext::kAudioManager, s_Manager);
    s_Manager->AwakeFromLoad(0);
    AudioClip* clip = static_cast<AudioClip*>(
        Object::Produce(kClassAudioClip, kInstanceIDNone, kMemBaseObject, kCreateObjectDefault));
    s_Tree = new TypeTree(kMemTypeTree);
    GenerateTypeTree(*clip, *s_Tree, 0);
    Object::DestroySingleObject(clip);
    s_Download = FakeDownload::Make("http://host/a.wav");
    if (chdir(s_Previous) != 0)
        std::abort();
}

void Read(Object& object, const uint8_t* data, size_t size, int kind)
{
    ReadObjectAs(object, *s_Tree, data, size, kind);
}

void Check(bool holds)
{
    if (!holds)
        std::abort();
}

void FuzzClip(const uint8_t* data, size_t size, int kind)
{
    AudioClip* clip = static_cast<AudioClip*>(
        Object::Produce(kClassAudioClip, kInstanceIDNone, kMemBaseObject, kCreateObjectDefault));
    Read(*clip, data, size, kind);
    clip->CheckConsistency();
    Check(clip->m_LoadType >= 0 && clip->m_LoadType <= 2);
    clip->AwakeFromLoadThreaded();
    clip->AwakeFromLoad(kDidLoadFromDisk);
    SoundManager* sounds = GetSoundManager();
    sounds->Update();
    sounds->Update();
    SoundChannel channel = clip->CreateChannel(false, 0);
    clip->LoadAudioData();
    clip->GetLength();
    s_Manager->GetFMODSystem()->pull(nullptr, 256);
    clip->UnloadAudioData();
    channel.Release();
    Object::DestroySingleObject(clip);
    sounds->FlushDisposedSounds();
}

// Each step is 5 bytes: the operation, then a 32-bit argument.
void FuzzDownload(const uint8_t* data, size_t size)
{
    FakeDownload& download = *s_Download;
    download.bytes.assign(65536, 0);
    for (size_t i = 0; i < download.bytes.size(); ++i)
        download.bytes[i] = uint8_t(i);
    download.received = 0;
    download.progress = 0;
    void* handle = nullptr;
    void* cursor = nullptr;
    std::vector<uint8_t> buffer(8192);
    const char* name = reinterpret_cast<const char*>(static_cast<WWW*>(s_Download));
    for (; size >= 5; data += 5, size -= 5)
    {
        uint32_t argument = 0;
        std::memcpy(&argument, data + 1, 4);
        FMOD_RESULT result = FMOD_OK;
        switch (data[0] % 6)
        {
        case 0: download.received = argument % (download.bytes.size() + 1); break;
        case 1: std::memcpy(&download.progress, &argument, 4); break;
        case 2:
            if (cursor != nullptr)
                break;
            {
                unsigned int fileSize = 0;
                result = AudioClipDownloadOpen(name, 0, &fileSize, &handle, &cursor);
                Check(result == FMOD_OK || result == FMOD_ERR_NOTREADY);
                if (result == FMOD_OK)
                    Check(fileSize >= download.received || fileSize == 0xFFFFFFFFu);
            }
            break;
        case 3:
        {
            unsigned int read = 0;
            const unsigned int want = argument % (buffer.size() + 1);
            result = AudioClipDownloadRead(handle, buffer.data(), want, &read, cursor);
            Check(result == FMOD_OK || result == FMOD_ERR_FILE_EOF || result == FMOD_ERR_NOTREADY ||
                  result == FMOD_ERR_INVALID_PARAM);
            Check(read <= want);
            break;
        }
        case 4:
            result = AudioClipDownloadSeek(handle, argument, cursor);
            Check(result == FMOD_OK || result == FMOD_ERR_FILE_COULDNOTSEEK || result == FMOD_ERR_INVALID_PARAM);
            break;
        case 5:
            result = AudioClipDownloadClose(handle, cursor);
            Check(result == FMOD_OK || result == FMOD_ERR_INVALID_PARAM);
            handle = nullptr;
            cursor = nullptr;
            break;
        }
    }
    if (cursor != nullptr)
        AudioClipDownloadClose(handle, cursor);
    Check(download.unlockedReads == 0);
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const bool s_Ready = (SetUp(), true);
    (void)s_Ready;
    if (size < 3)
        return 0;
    const int kind = data[0] % 3;
    size_t clipSize = size_t(data[1]) | (size_t(data[2]) << 8);
    data += 3;
    size -= 3;
    if (clipSize > size)
        clipSize = size;
    if (chdir(s_Folder) != 0)
        std::abort();
    FuzzClip(data, clipSize, kind);
    FuzzDownload(data + clipSize, size - clipSize);
    if (chdir(s_Previous) != 0)
        std::abort();
    return 0;
}
