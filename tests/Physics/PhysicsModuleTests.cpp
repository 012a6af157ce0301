// The module's registration publishes its interface and its shut-down
// withdraws it.

#include <gtest/gtest.h>

#include "Runtime/Modules/ModuleInterfaces.h"
#include "Runtime/Modules/ModuleRegistration.h"
#include "Runtime/Physics/PhysicsModule.h"

// Runs the module's registered creation and cleanup callbacks by hand, checking that the shared
// interface pointer is set by the first and null after the second.
TEST(PhysicsModuleRegistration, CreationPublishesAndShutDownWithdrawsTheInterface)
{
    IPhysics* before = GetIPhysics();
    // Cleared first, so a pointer found later must come from the callback.
    SetIPhysics(nullptr);
    ModuleCallbackBlock block{};
    RegisterPhysicsModule(block);
    ASSERT_EQ(block.creationCount, 1);
    ASSERT_EQ(block.cleanupCount, 1);
    block.creation[0]();
    IPhysics* published = GetIPhysics();
    ASSERT_NE(published, nullptr);
    float gravity[3];
    published->GetGravity(gravity);
    EXPECT_FLOAT_EQ(gravity[1], -9.81f);
    block.cleanup[0]();
    EXPECT_EQ(GetIPhysics(), nullptr);
    SetIPhysics(before);
}
