/*
 * Registers the director classes with the class system, passing static set-up and clean-up
 * functions where a class has them.
 */
#include "Runtime/Director/DirectorClasses.h"

#include "Runtime/BaseClasses/ClassRegistration.h"
#include "Runtime/Director/Animator/Animator.h"
#include "Runtime/Director/Controller/AnimatorController.h"
#include "Runtime/Director/Controller/RuntimeAnimatorController.h"
#include "Runtime/Director/DirectorPlayer.h"

void RegisterDirectorClasses()
{
    AddClassRegistration<DirectorPlayer>();
    AddClassRegistration<RuntimeAnimatorController>();
    AddClassRegistration<AnimatorController>(&AnimatorController::InitializeClass);
    // The null fills the second argument so that CleanupClass arrives as the third.
    AddClassRegistration<Animator>(&Animator::InitializeClass, nullptr, &Animator::CleanupClass);
}
