#include "TestSupport.h"

#include <string>

#include "tests/Support/FakePersistentLoader.h"
#include "Runtime/BaseClasses/GameManager.h"
#include "Runtime/BaseClasses/ManagerContext.h"

namespace
{
const char kManagersFile[] = "globalgamemanagers";

class ManagerContextTest : public testing::Test
{
protected:
    void TearDown() override
    {
        for (int32_t slot = 0; slot < ManagerContext::kManagerCount; ++slot)
            SetManagerPtrInContext(slot, nullptr);
    }

    FakePersistentLoader loader;
};
}

TEST_F(ManagerContextTest, InitializeFillsTheSlotClassesByName)
{
    struct Case { int32_t slot; ClassID expected; };
    const Case cases[] = {{0, 129}, {1, 13}, {2, 78}, {5, 116}, {7, 5}, {8, 98}, {12, 147}, {14, 155},
                          {15, -1}, {16, 19}, {17, 292}, {18, -1}, {19, 300}, {22, -1}, {23, -1},
                          {24, 104}, {25, 157}, {26, -1}};
    for (const Case& c : cases)
        EXPECT_EQ(c.expected, GetManagerContext().m_ManagerClassIDs[c.slot]) << c.slot;
    EXPECT_STREQ("NavMeshAreas", ManagerContext::GetSlotName(15));
}

TEST_F(ManagerContextTest, EarlyLoadFillsTheSixEssentialSlots)
{
    loader.AddCorrectManagers(kManagersFile);
    EXPECT_EQ("", LoadEarlyGlobalGameManagers(kManagersFile));
    for (int32_t slot : {0, 1, 10, 6, 11, 19})
    {
        Object* manager = GetManagerFromContext(slot);
        ASSERT_NE(nullptr, manager) << slot;
        EXPECT_EQ(GetManagerContext().m_ManagerClassIDs[slot], manager->GetClassID());
    }
    EXPECT_FALSE(HasManagerInContext(2));  // not an early slot
}

TEST_F(ManagerContextTest, EarlyLoadStopsAtTheFirstMistypedSlot)
{
    loader.AddCorrectManagers(kManagersFile);
    loader.mapping[loader.LookupInstanceID(kManagersFile, 2)].classID = kClassTagManager;
    EXPECT_EQ("Failed to load InputManager (internal index #1).\r\nMost likely data file is corrupted, or built with mismatching\r\neditor and platform support versions.",
              LoadEarlyGlobalGameManagers(kManagersFile));
    EXPECT_NE(nullptr, GetManagerFromContext(0));
    EXPECT_FALSE(HasManagerInContext(10));  // later early slots are not attempted
}

TEST_F(ManagerContextTest, EarlyLoadWithoutAPersistentManagerFailsOnThePlayerSettings)
{
    SetPersistentObjectLoader(nullptr);
    const std::string result = LoadEarlyGlobalGameManagers(kManagersFile);
    EXPECT_EQ(0u, result.find("Failed to load PlayerSettings (internal index #0)."));
    SetPersistentObjectLoader(&loader);
}

TEST_F(ManagerContextTest, DestroyingAManagerEmptiesEverySlotHoldingIt)
{
    Object* manager = Object::Produce(kClassTagManager, 0, kMemBaseObject, kCreateObjectDefault);
    SetManagerPtrInContext(ManagerContext::kTagManager, manager);
    SetManagerPtrInContext(ManagerContext::kAudioManager, manager);
    Object::DestroySingleObject(manager);
    EXPECT_FALSE(HasManagerInContext(ManagerContext::kTagManager));
    EXPECT_FALSE(HasManagerInContext(ManagerContext::kAudioManager));
}

// A corrupt file can put any object in a slot; destroying it (the engine's
// clean-up deletes every non-manager first) must empty the slot too.
TEST_F(ManagerContextTest, DestroyingAnObjectOfAnotherClassInASlotEmptiesTheSlot)
{
    Object* mesh = Object::Produce(kClassMesh, 0, kMemBaseObject, kCreateObjectDefault);
    SetManagerPtrInContext(ManagerContext::kNetworkManager, mesh);
    Object::DestroySingleObject(mesh);
    EXPECT_FALSE(HasManagerInContext(ManagerContext::kNetworkManager));
    LogCapture capture;
    EXPECT_EQ(nullptr, GetManagerFromContext(ManagerContext::kNetworkManager));
}

TEST_F(ManagerContextTest, GettersRefuseAManagerOfTheWrongClass)
{
    Object* tags = Object::Produce(kClassTagManager, 0, kMemBaseObject, kCreateObjectDefault);
    SetManagerPtrInContext(ManagerContext::kInputManager, tags);
    LogCapture capture;
    EXPECT_EQ(nullptr, GetManagerFromContext(ManagerContext::kInputManager));
    EXPECT_EQ(nullptr, GetManagerIfExists(ManagerContext::kInputManager));
    const std::string log = capture.Stop();
    EXPECT_EQ(1, CountOccurrences(log, "slot 1 (InputManager) holds an object of class TagManager"));
    EXPECT_TRUE(HasManagerInContext(ManagerContext::kInputManager));

    SetManagerPtrInContext(ManagerContext::kTagManager, tags);
    EXPECT_EQ(tags, GetManagerFromContext(ManagerContext::kTagManager));
    Object::DestroySingleObject(tags);
}

TEST_F(ManagerContextTest, SlotsOutsideTheContextAreRefused)
{
    LogCapture capture;
    EXPECT_EQ(nullptr, GetManagerFromContext(27));
    EXPECT_EQ(nullptr, GetManagerFromContext(-1));
    SetManagerPtrInContext(27, nullptr);
    EXPECT_FALSE(HasManagerInContext(99));
    EXPECT_EQ(3, CountOccurrences(capture.Stop(), "does not exist"));
}

TEST_F(ManagerContextTest, TheWorldIsAlwaysPlaying)
{
    EXPECT_TRUE(IsWorldPlaying());
}
