/*
 * Registers the 2D physics classes and the module with the engine. Two lifetimes run side by side:
 * the start-up and clean-up of the Physics2DSettings class make and destroy the world, while the
 * module's callbacks make and destroy the manager. Neither path calls the other, so code that
 * needs both has to allow for one being absent.
 */
#include "Runtime/Physics2D/Physics2DClasses.h"

#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/BaseClasses/ClassRegistration.h"
#include "Runtime/Modules/ModuleInterfaces.h"
#include "Runtime/Modules/ModuleRegistration.h"
#include "Runtime/Physics2D/BoxCollider2D.h"
#include "Runtime/Physics2D/Collider2D.h"
#include "Runtime/Physics2D/Physics2DBindings.h"
#include "Runtime/Physics2D/Physics2DManager.h"
#include "Runtime/Physics2D/Physics2DSettings.h"
#include "Runtime/Physics2D/Rigidbody2D.h"
#include "Runtime/Serialize/SerializeConversions.h"
#include "Runtime/Utilities/GlobalCallbacks.h"

namespace
{
void InitializePhysics2DSettingsClass()
{
    RegisterFieldRename("Physics2DSettings", "m_DeleteStopsCallbacks", "m_ChangeStopsCallbacks");
    GlobalCallbacks::Get().worldDestroyed.Register(&RecreateEmptyWorld2D);
    InitializeWorld2D();
}

void CleanupPhysics2DSettingsClass()
{
    GlobalCallbacks::Get().worldDestroyed.Unregister(&RecreateEmptyWorld2D);
    CleanupWorld2D();
}

void CreatePhysics2DModule()
{
    // A repeated creation call keeps the existing manager, and with it the lists and ignored pairs
    // it holds.
    if (GetPhysics2DManagerPtr() != nullptr)
        return;
    Physics2DManager* manager = TAVIX_NEW(Physics2DManager, kMemPhysics2D)();
    // One object is published twice: as the concrete manager for the 2D code and as the IPhysics2D
    // interface.
    SetPhysics2DManager(manager);
    SetIPhysics2D(manager);
    RegisterPhysics2DScriptingClasses();
}

void EmptyPhysics2DModuleCallback() {}

void DestroyPhysics2DModule()
{
    Physics2DManager* manager = GetPhysics2DManagerPtr();
    // Both pointers are cleared before the delete, so nothing can reach the manager through them
    // while it is being destroyed.
    SetIPhysics2D(nullptr);
    SetPhysics2DManager(nullptr);
    if (manager != nullptr)
        TAVIX_DELETE(manager, kMemPhysics2D);
}

void RegisterPhysics2DModule(ModuleCallbackBlock& block)
{
    block.AddCreation(&CreatePhysics2DModule);
    block.AddPerModule(&EmptyPhysics2DModuleCallback);
    block.AddCleanup(&DestroyPhysics2DModule);
}

struct InstallPhysics2DModule
{
    // The constructor of this static object runs during static initialisation. It only stores a
    // function pointer; the manager is made later, when the creation callback runs.
    InstallPhysics2DModule() { SetModuleRegistrationFunction(kModulePhysics2D, &RegisterPhysics2DModule); }
} s_InstallPhysics2DModule;
}

void RegisterPhysics2DClasses()
{
    AddClassRegistration<Physics2DSettings>(&InitializePhysics2DSettingsClass, nullptr,
                                            &CleanupPhysics2DSettingsClass);
    AddClassRegistration<Rigidbody2D>(&Rigidbody2D::InitializeClass, nullptr, &Rigidbody2D::CleanupClass);
    AddClassRegistration<Collider2D>(&Collider2D::InitializeClass, nullptr, &Collider2D::CleanupClass);
    AddClassRegistration<BoxCollider2D>();
}
