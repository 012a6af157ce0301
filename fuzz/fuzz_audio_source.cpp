// Stored audio sources. The input's first byte picks the read of the rest:
// the binary read, the byte-swapped read, or the versioned read under the
// class's tree at version 1 (the first layout, volume limits and a rolloff
// factor), 2, 3 or 4. The source, on an active game object, is then checked,
// awakened as after a load, given a one-shot of a small clip and placed in
// 3D once: every setting must be finite, every curve must keep at least one
// key and every key must be finite. Nothing the bytes hold may end the
// process.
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
#include "Runtime/Audio/AudioListener.h"
#include "Runtime/Audio/AudioManager.h"
#include "Runtime/Audio/AudioSource.h"
#include "Runtime/Audio/banks/writer/SampleBankWriter.h"
#include "Runtime/Audio/sound/SoundManager.h"
#include "Runtime/BaseClasses/ClassRegistration.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/BaseClasses/MessageHandler.h"
#include "Runtime/GameObject/GameObject.h"
#include "Runtime/GameObject/GameObjectUtility.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Player/ClassList/ClassList.h"
#include "Runtime/Serialize/TransferPPtr.h"
#include "Runtime/Serialize/TypeTree.h"
#include "Runtime/Serialize/TypeTreeGenerate.h"
#include "Runtime/Transform/Transform.h"
#include "Runtime/Utilities/RuntimeInitializeAndCleanup.h"
#include "Runtime/VirtualFileSystem/FileSystem.h"

namespace
{
int DropConsoleLine(int32_t, const char*, va_list) { return 0; }

// The first stored layout's fields, for its tree.
struct FirstLayoutSource
{
    PPtr<GameObject> gameObject;
    uint8_t enabled = 1;
    PPtr<AudioClip> clip;
    bool playOnAwake = true;
    float volume = 1.0f, pitch = 1.0f, minVolume = 0.0f, maxVolume = 1.0f, rolloffFactor = 1.0f;
    bool loop = false;
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.SetVersion(1);
        transfer.Transfer(gameObject, "m_GameObject");
        transfer.Transfer(enabled, "m_Enabled");
        transfer.Align();
        transfer.Transfer(clip, "m_audioClip");
        transfer.Transfer(playOnAwake, "m_PlayOnAwake");
        transfer.Align();
        transfer.Transfer(volume, "m_Volume");
        transfer.Transfer(pitch, "m_Pitch");
        transfer.Transfer(minVolume, "m_MinVolume");
        transfer.Transfer(maxVolume, "m_MaxVolume");
        transfer.Transfer(rolloffFactor, "m_RolloffFactor");
        transfer.Transfer(loop, "Loop");
        transfer.Align();
    }
};

TypeTree* s_Trees[4];  // versions 1-4
char s_Folder[] = "/tmp/tavix_fuzz_source_XXXXXX";
char s_Previous[4096];
AudioManager* s_Manager;
AudioClip* s_Clip;
GameObject* s_GameObject;
AudioSource* s_Source;

void Check(bool holds)
{
    if (!holds)
        std::abort();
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
    std::atexit([] { std::filesystem::remove_all(s_Folder); });
    SampleBanks::BankSample sample;
    sample.channels = 1;
    sample.rate = 44100;
    sample.data.assign(2 * 441, 0x20);
    std::vector<unsigned char> bank;
    Check(SampleBanks::WriteSampleBank(SampleBanks::BankOptions(), {sample}, &bank));
    FILE* file = std::fopen("clip.bank", "wb");
    std::fwrite(bank.data(), 1, bank.size(), file);
    std::fclose(file);

    AudioManager::SetOutputTypeOverride(FMOD_OUTPUTTYPE_PULL);
    s_Manager = static_cast<AudioManager*>(Object::Produce(kClassAudioManager, 0, kMemManager, kCreateObjectDefault));
    SetManagerPtrInContext(ManagerContext::kAudioManager, s_Manager);
    s_Manager->AwakeFromLoad(0);
    s_Clip = static_cast<AudioClip*>(
        Object::Produce(kClassAudioClip, kInstanceIDNone, kMemBaseObject, kCreateObjectDefault));
    s_Clip->m_Frequency = 44100;
    s_Clip->m_Channels = 1;
    s_Clip->m_Length = 0.01f;
    s_Clip->m_Resource = {"clip.bank", 0, bank.size()};
    s_Clip->AwakeFromLoad(kInstantiateOrCreateFromCodeAwakeFromLoad);

    // A listener away from the source, so distances are not all 0.
    GameObject* ear = CreateGameObjectWithComponents("ear", "Transform", "AudioListener", nullptr);
    ear->GetTransform().SetPosition(Vector3f(3.0f, 4.0f, 0.0f));
    s_GameObject = CreateGameObjectWithComponents("source", "Transform", nullptr);
    s_Source = static_cast<AudioSource*>(AddComponent(*s_GameObject, kClassAudioSource));
    Check(s_Source != nullptr);

    FirstLayoutSource first;
    for (int v = 0; v < 4; ++v)
    {
        s_Trees[v] = new TypeTree(kMemTypeTree);
        if (v == 0)
            GenerateTypeTree(first, "AudioSource", *s_Trees[v], 0);
        else
        {
            GenerateTypeTree(*s_Source, *s_Trees[v], 0);
            s_Trees[v]->GetNodes()[0].m_Version = uint16_t(v + 1);
        }
    }
    if (chdir(s_Previous) != 0)
        std::abort();
}

bool CurveHolds(const AnimationCurve& curve)
{
    if (curve.GetKeyCount() < 1)
        return false;
    for (const Keyframe& key : curve.GetKeys())
        if (!std::isfinite(key.time) || !std::isfinite(key.value) || !std::isfinite(key.inSlope) ||
            !std::isfinite(key.outSlope))
            return false;
    return true;
}

void FuzzSource(const uint8_t* data, size_t size, int kind)
{
    AudioSource& source = *s_Source;
    source.Stop(true);
    // The stored game object reference names anything or nothing: the
    // source stays on its own.
    ReadObjectAs(source, kind >= 2 ? *s_Trees[kind - 2] : *s_Trees[3], data, size, kind >= 2 ? 2 : kind);
    source.SetGameObjectInternal(s_GameObject);
    source.CheckConsistency();
    source.AwakeFromLoad(kDidLoadFromDisk);

    Check(std::isfinite(source.GetVolume()) && std::isfinite(source.GetPitch()) &&
          std::isfinite(source.GetDopplerLevel()) && std::isfinite(source.GetMinDistance()) &&
          std::isfinite(source.GetMaxDistance()) && std::isfinite(source.Pan2D));
    Check(CurveHolds(source.rolloffCustomCurve) && CurveHolds(source.panLevelCustomCurve) &&
          CurveHolds(source.spreadCustomCurve) && CurveHolds(source.reverbZoneMixCustomCurve));

    source.SetEnabled(true);
    source.PlayOneShot(s_Clip, 1.0f);
    source.UpdateChannels();
    Check(std::isfinite(source.CalculateAttenuation()));
    source.Stop(true);
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const bool s_Ready = (SetUp(), true);
    (void)s_Ready;
    if (size < 1)
        return 0;
    const int kind = data[0] % 6;
    if (chdir(s_Folder) != 0)
        std::abort();
    FuzzSource(data + 1, size - 1, kind);
    if (chdir(s_Previous) != 0)
        std::abort();
    return 0;
}
