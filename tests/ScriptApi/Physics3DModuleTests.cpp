// The 3D physics module's cache of managed classes follows the assemblies:
// freed with their caches, rebuilt with them.
#include <gtest/gtest.h>

#include "Runtime/Mono/ScriptingLookup.h"
#include "Runtime/Physics/PhysicsModule.h"

TEST(Physics3DModuleCache, RebuiltAfterAReloadWithTheLoadedClasses)
{
    const PhysicsScriptingClasses& before = GetPhysicsScriptingClasses();
    ASSERT_NE(before.collision, nullptr);
    EXPECT_GE(before.collisionContacts, 0);
    // The script layer's unload and reload run these (the other modules'
    // caches are left alone here).
    FreePhysicsScriptingClasses();
    EXPECT_FALSE(IsPhysicsScriptingClassCacheBuilt());
    BuildPhysicsScriptingClasses();
    ASSERT_TRUE(IsPhysicsScriptingClassCacheBuilt());
    const PhysicsScriptingClasses& after = GetPhysicsScriptingClasses();
    EXPECT_EQ(after.collision, FindOptionalScriptingClass("TavixEngine.dll", "TavixEngine", "Collision"));
    EXPECT_EQ(after.contactPoint, FindOptionalScriptingClass("TavixEngine.dll", "TavixEngine", "ContactPoint"));
    EXPECT_EQ(after.raycastHit, FindOptionalScriptingClass("TavixEngine.dll", "TavixEngine", "RaycastHit"));
}
