// Stored audio settings: the input's first byte picks the read (binary,
// byte-swapped or versioned under the class's own tree), the rest is the
// AudioManager's stored bytes. The manager is checked (CheckConsistency) and
// awakened as after a load, so the sound library starts or restarts with what
// survived, mixing in pull mode. Nothing the bytes hold may end the process;
// afterwards every setting is finite and inside its range.
#include <cmath>
#include <cstdarg>
#include <cstdint>
#include <cstdlib>

#include "fuzz/ObjectReadFuzzSupport.h"
#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/Audio/AudioManager.h"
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

namespace
{
int DropConsoleLine(int32_t, const char*, va_list) { return 0; }

TypeTree* s_Tree;
AudioManager* s_Manager;

void SetUp()
{
    InitializeMemory();
    ExecuteRuntimeInitializations();
    RegisterClassList();
    RegisterAllClasses();
    CreateMessageHandler();
    ManagerContext::Initialize();
    InitializeAllClasses();
    PostInitializeAllClasses();
    BuildMessageHandlerClassTables();
    SetConsoleHook(&DropConsoleLine);
    AudioManager::SetOutputTypeOverride(FMOD_OUTPUTTYPE_PULL);
    s_Manager = static_cast<AudioManager*>(
        Object::Produce(kClassAudioManager, 0, kMemManager, kCreateObjectDefault));
    SetManagerPtrInContext(ManagerContext::kAudioManager, s_Manager);
    s_Tree = new TypeTree(kMemTypeTree);
    GenerateTypeTree(*s_Manager, *s_Tree, 0);
}

void Read(Object& object, const TypeTree& tree, const uint8_t* data, size_t size, int kind)
{
    ReadObjectAs(object, tree, data, size, kind);
}

void Check(bool holds)
{
    if (!holds)
        std::abort();
}
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const bool s_Ready = (SetUp(), true);
    (void)s_Ready;
    if (size < 1)
        return 0;
    AudioManager& manager = *s_Manager;
    manager.Reset();
    Read(manager, *s_Tree, data + 1, size - 1, data[0] % 3);
    manager.CheckConsistency();
    manager.AwakeFromLoad(kDidLoadFromDisk);
    if (manager.GetFMODSystem() != nullptr)
        manager.GetFMODSystem()->pull(nullptr, 256);

    Check(std::isfinite(manager.m_Volume) && manager.m_Volume >= 0 && manager.m_Volume <= 1);
    Check(std::isfinite(manager.m_RolloffScale) && manager.m_RolloffScale >= 0 && manager.m_RolloffScale <= 10);
    Check(std::isfinite(manager.m_DopplerFactor) && manager.m_DopplerFactor >= 0 && manager.m_DopplerFactor <= 10);
    Check(manager.m_DefaultSpeakerMode >= 1 && manager.m_DefaultSpeakerMode <= 7);
    Check(manager.m_SampleRate >= 0 && manager.m_SampleRate <= 96000);
    Check(manager.m_DSPBufferSize >= 0 && manager.m_DSPBufferSize <= 8192);
    Check(manager.m_VirtualVoiceCount >= 1 && manager.m_VirtualVoiceCount <= 4095);
    Check(manager.m_RealVoiceCount >= 1 && manager.m_RealVoiceCount <= 255);
    // A running System matches the settings it was awakened with (a disabled
    // manager leaves a running System as it was).
    if (!manager.m_DisableAudio && manager.GetFMODSystem() != nullptr &&
        manager.GetChannelGroup_FMODMaster() != nullptr)
        Check(manager.GetActiveOutput() == manager.GetOutputSettings());
    // A later input may clear the setting; the next awakening starts again.
    manager.m_DisableAudio = false;
    return 0;
}
