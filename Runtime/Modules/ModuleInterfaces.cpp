/*
 * Keeps the published module interfaces in one table of untyped pointers, indexed by slot. The
 * typed setters and getters are thin wrappers that agree on a slot and a type, so a reader gets
 * back what was last stored there, or null. The colour space is kept beside the table as a last
 * known value.
 */
#include "Runtime/Modules/ModuleInterfaces.h"

#include "Runtime/Jobs/JobTypes.h"

namespace
{
void* s_Interfaces[kModuleSlotCount] = {};
int32_t s_CachedColorSpace = -1;

template<class T>
T* Get(ModuleInterfaceSlot slot)
{
    // The cast is valid because the setter's parameter turns a module's pointer into the same
    // interface type before it is stored as void*.
    return static_cast<T*>(s_Interfaces[slot]);
}
}

JobFence& IAnimation::GetAnimatorFence(Object&)
{
    // Shared by every animator whose module keeps the default, and created on the first call.
    static JobFence s_NeverScheduled;
    return s_NeverScheduled;
}

IAnimation* GetIAnimation() { return Get<IAnimation>(kModuleSlotAnimation); }
void SetIAnimation(IAnimation* module) { s_Interfaces[kModuleSlotAnimation] = module; }
IEnlighten* GetIEnlighten() { return Get<IEnlighten>(kModuleSlotEnlighten); }
void SetIEnlighten(IEnlighten* module) { s_Interfaces[kModuleSlotEnlighten] = module; }
IIMGUI* GetIIMGUI() { return Get<IIMGUI>(kModuleSlotIMGUI); }
void SetIIMGUI(IIMGUI* module) { s_Interfaces[kModuleSlotIMGUI] = module; }
IPhysics2D* GetIPhysics2D() { return Get<IPhysics2D>(kModuleSlotPhysics2D); }
void SetIPhysics2D(IPhysics2D* module) { s_Interfaces[kModuleSlotPhysics2D] = module; }
IPhysics* GetIPhysics() { return Get<IPhysics>(kModuleSlotPhysics); }
void SetIPhysics(IPhysics* module) { s_Interfaces[kModuleSlotPhysics] = module; }
ITextRendering* GetITextRendering() { return Get<ITextRendering>(kModuleSlotTextRendering); }
void SetITextRendering(ITextRendering* module) { s_Interfaces[kModuleSlotTextRendering] = module; }
IRaycast* GetIRaycast() { return Get<IRaycast>(kModuleSlotRaycast); }
void SetIRaycast(IRaycast* module) { s_Interfaces[kModuleSlotRaycast] = module; }
IAudio* GetIAudio() { return Get<IAudio>(kModuleSlotAudio); }
void SetIAudio(IAudio* module) { s_Interfaces[kModuleSlotAudio] = module; }
IParticleSystem* GetIParticleSystem() { return Get<IParticleSystem>(kModuleSlotParticleSystem); }
void SetIParticleSystem(IParticleSystem* module) { s_Interfaces[kModuleSlotParticleSystem] = module; }
IVRDevice* GetVRDevice() { return Get<IVRDevice>(kModuleSlotVRDevice); }
void SetVRDevice(IVRDevice* device) { s_Interfaces[kModuleSlotVRDevice] = device; }

void* GetModuleInterfaceSlot(int32_t slot)
{
    // Slots -1 and 15 both give null instead of reading outside the table.
    return slot >= 0 && slot < kModuleSlotCount ? s_Interfaces[slot] : nullptr;
}

int32_t FilterPauseThroughVRDevice(int32_t pauseState)
{
    return pauseState;
}

int32_t GetActiveColorSpace()
{
    const ModuleInterfaceSeams& seams = Seam<ModuleInterfaceSeams>();
    if (seams.desiredColorSpace == nullptr)
        return -1;
    s_CachedColorSpace = seams.desiredColorSpace();
    return s_CachedColorSpace;
}

int32_t GetCachedActiveColorSpace()
{
    // Does not ask the player settings: the answer is -1 until GetActiveColorSpace has run with
    // its entry installed, and a changed setting shows here after the next such call.
    return s_CachedColorSpace;
}
