#include "TestSupport.h"

#include <string>
#include <vector>

#include "Runtime/BaseClasses/EditorExtension.h"
#include "Runtime/BaseClasses/EventManager.h"
#include "Runtime/BaseClasses/InstanceIDMap.h"

namespace
{
std::vector<std::string> s_Calls;

// Records "tag:kind" for every call.
void Record(void* userData, Object*, int32_t kind)
{
    s_Calls.push_back(std::string(static_cast<const char*>(userData)) + ":" + std::to_string(kind));
}

void RemoveSelf(void* userData, Object* sender, int32_t kind)
{
    Record(userData, sender, kind);
    sender->RemoveEvent(&RemoveSelf, userData);
}

// Records its own clean-up in the same list, to show the order.
class CleanupProbe : public EditorExtension
{
public:
    CleanupProbe(int32_t label, int32_t mode) : EditorExtension(label, mode) {}
    void CleanupBeforeDestroy() override { s_Calls.push_back("cleanup"); }
};

char kA[] = "a";
char kB[] = "b";
char kC[] = "c";

class ObjectEvents : public testing::Test
{
protected:
    void SetUp() override
    {
        s_Calls.clear();
        object = Object::Produce(kClassEditorExtension, 0, kMemBaseObject, kCreateObjectDefault);
        ASSERT_NE(nullptr, object);
    }
    void TearDown() override { Object::DestroySingleObject(object); }
    Object* object = nullptr;
};
}

TEST_F(ObjectEvents, InvokeCallsNewestFirstAndSurvivesSelfRemoval)
{
    object->AddEvent(&Record, kA);
    object->AddEvent(&RemoveSelf, kB);
    object->AddEvent(&Record, kC);
    object->InvokeEvent(kBecameVisibleEvent);
    EXPECT_EQ((std::vector<std::string>{"c:0", "b:0", "a:0"}), s_Calls);
    EXPECT_FALSE(object->HasEvent(&RemoveSelf, kB));

    s_Calls.clear();
    object->InvokeEvent(kBecameInvisibleEvent);
    EXPECT_EQ((std::vector<std::string>{"c:1", "a:1"}), s_Calls);
}

TEST_F(ObjectEvents, DuplicatesAreKeptAndRemoveTakesTheNewest)
{
    object->AddEvent(&Record, kA);
    object->AddEvent(&Record, kB);
    object->AddEvent(&Record, kA);
    EXPECT_TRUE(object->HasEvent(&Record, kA));
    EXPECT_FALSE(object->HasEvent(&RemoveSelf, kA));

    object->RemoveEvent(&Record, kA);
    object->InvokeEvent(kBecameVisibleEvent);
    EXPECT_EQ((std::vector<std::string>{"b:0", "a:0"}), s_Calls);

    object->RemoveEvent(&Record, kA);
    object->RemoveEvent(&Record, kA);  // absent: nothing happens
    EXPECT_FALSE(object->HasEvent(&Record, kA));
    EXPECT_TRUE(object->HasEvent(&Record, kB));
}

TEST(ObjectDestruction, RaisesKindTwoOnceBeforeCleanupBeforeDestroy)
{
    s_Calls.clear();
    Object* probe = TAVIX_NEW(CleanupProbe, kMemBaseObject)(kMemBaseObject, kCreateObjectDefault);
    Object::AllocateAndAssignInstanceID(probe);
    probe->AddEvent(&Record, kA);
    probe->AddEvent(&Record, kB);
    Object::DestroySingleObject(probe);
    EXPECT_EQ((std::vector<std::string>{"b:2", "a:2", "cleanup"}), s_Calls);
}

TEST(EventManagerPool, RecyclesBlocksAndGrowsOneBubbleAtATime)
{
    EventManager pool;
    std::vector<EventEntry*> entries;
    for (int i = 0; i < 170; ++i)
        entries.push_back(pool.AllocateEntry());
    EXPECT_EQ(1, pool.GetBubbleCount());  // 4096 / 24 = 170 blocks
    EventEntry* extra = pool.AllocateEntry();
    EXPECT_EQ(2, pool.GetBubbleCount());
    pool.DeallocateEntry(entries[5]);
    pool.DeallocateEntry(entries[9]);
    EXPECT_EQ(entries[9], pool.AllocateEntry());  // last freed first
    EXPECT_EQ(entries[5], pool.AllocateEntry());
    pool.DeallocateEntry(extra);
    pool.DeallocateEntry(nullptr);
}
