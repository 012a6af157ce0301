#include "Runtime/Animation/AnimationClasses.h"

#include "Runtime/Animation/AnimationClip.h"
#include "Runtime/Animation/AnimationModule.h"
#include "Runtime/Animation/Motion.h"
#include "Runtime/BaseClasses/ClassRegistration.h"
#include "Runtime/Modules/ModuleRegistration.h"

namespace
{
// Beside the classes rather than the module: the class list links this file,
// so the module is installed whenever the animation classes are.
struct InstallAnimationModule
{
    InstallAnimationModule() { SetModuleRegistrationFunction(kModuleAnimation, &RegisterAnimationModule); }
} s_InstallAnimationModule;
}

void RegisterAnimationClasses()
{
    AddClassRegistration<Motion>();
    AddClassRegistration<AnimationClip>(&RegisterAnimationClipFieldRenames);
}
