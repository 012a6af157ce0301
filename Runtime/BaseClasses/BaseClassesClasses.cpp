/*
 * Adds the register callbacks of four base classes to the registration table, with no initialise,
 * post-initialise or clean-up callbacks.
 */
#include "Runtime/BaseClasses/BaseClassesClasses.h"

#include "Runtime/BaseClasses/ClassRegistration.h"
#include "Runtime/BaseClasses/EditorExtension.h"
#include "Runtime/BaseClasses/GameManager.h"

void RegisterBaseClassesClasses()
{
    AddClassRegistration<EditorExtension>();
    AddClassRegistration<GameManager>();
    AddClassRegistration<GlobalGameManager>();
    AddClassRegistration<LevelGameManager>();
}
