#pragma once
// The three abstract manager bases. Global managers (GlobalGameManager) are
// loaded once from "globalgamemanagers" and live for the whole run; level
// managers (LevelGameManager) belong to the active scene. Every manager is
// reached through the manager context (ManagerContext.h). Main thread only.

#include "Runtime/BaseClasses/ObjectDefines.h"

class GameManager : public Object
{
    DECLARE_OBJECT_CLASS(GameManager, Object, kClassGameManager)
public:
    GameManager(int32_t memoryLabel, int32_t creationMode) : Object(memoryLabel, creationMode) {}

    // Empties every manager-context slot that holds this manager.
    void CleanupBeforeDestroy() override;

    // Manager-specific operations, after Object's slots.
    virtual bool ManagerFlagQuery() const;
    // Called when the application quits / once per frame, on the managers of
    // context slots 13 and 14.
    virtual void NetworkOnApplicationQuit();
    virtual void NetworkUpdate();
};

class GlobalGameManager : public GameManager
{
    DECLARE_OBJECT_CLASS(GlobalGameManager, GameManager, kClassGlobalGameManager)
public:
    GlobalGameManager(int32_t memoryLabel, int32_t creationMode) : GameManager(memoryLabel, creationMode) {}
    // The registered name of the object's class.
    const char* GetName() const override;
};

class LevelGameManager : public GameManager
{
    DECLARE_OBJECT_CLASS(LevelGameManager, GameManager, kClassLevelGameManager)
public:
    LevelGameManager(int32_t memoryLabel, int32_t creationMode) : GameManager(memoryLabel, creationMode) {}
    const char* GetName() const override;
};
