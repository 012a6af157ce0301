/*
 * Gives the manager bases their registration, default answers, empty network hooks and
 * class-derived names.
 */
#include "Runtime/BaseClasses/GameManager.h"

#include "Runtime/BaseClasses/ManagerContext.h"

IMPLEMENT_OBJECT_CLASS(GameManager, true)
IMPLEMENT_OBJECT_CLASS(GlobalGameManager, true)
IMPLEMENT_OBJECT_CLASS(LevelGameManager, true)

void GameManager::CleanupBeforeDestroy()
{
    // Comes before the base clean-up, so no slot still names a manager being torn down.
    ForgetManagerInContext(this);
    Super::CleanupBeforeDestroy();
}

bool GameManager::ManagerFlagQuery() const { return true; }
void GameManager::NetworkOnApplicationQuit() {}
void GameManager::NetworkUpdate() {}

const char* GlobalGameManager::GetName() const { return GetClassName(); }
const char* LevelGameManager::GetName() const { return GetClassName(); }
