/*
 * Drives the GUI event queue through its public calls: events enter by QueueEvent and are read
 * back in order, by index or by display. The button field serves as a tag that tells otherwise
 * equal events apart. Each test builds its own queue, so nothing carries over from one to the
 * next.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "Runtime/IMGUI/GUIEventManager.h"

namespace
{
InputEvent MakeEvent(uint64_t type, int32_t display, int32_t button = 0)
{
    InputEvent event(display);
    event.type = type;
    event.button = button;
    return event;
}

TEST(GUIEventManager, QueuesInOrderAndDropsIgnoredTypes)
{
    GUIEventManager queue;
    queue.QueueEvent(InputEvent(0));  // type 11
    queue.QueueEvent(MakeEvent(InputEvent::kPointerEvent16, 0));
    EXPECT_EQ(queue.GetEventCount(), 0);

    // A failed pop must leave the target as it was, so it starts with recognisable values: button
    // 42 on display 5.
    InputEvent target(5);
    target.button = 42;
    EXPECT_FALSE(queue.GetNextEvent(target));
    EXPECT_EQ(target.button, 42);
    EXPECT_EQ(target.displayIndex, 5);

    for (int32_t i = 0; i < 3; ++i)
        queue.QueueEvent(MakeEvent(InputEvent::kMouseDown, 0, i));
    for (int32_t i = 0; i < 3; ++i)
    {
        ASSERT_TRUE(queue.GetNextEvent(target));
        EXPECT_EQ(target.button, i);
    }
    EXPECT_FALSE(queue.GetNextEvent(target));

    queue.QueueEvent(MakeEvent(InputEvent::kMouseUp, 0));
    queue.Clear();
    EXPECT_EQ(queue.GetEventCount(), 0);
    EXPECT_FALSE(queue.GetNextEvent(target));
}

TEST(GUIEventManager, CommandNamesAreOwnedCopies)
{
    GUIEventManager queue;
    InputEvent event = MakeEvent(InputEvent::kMouseDown, 0);
    event.SetCommandName("Copy");
    queue.QueueEvent(event);
    event.SetCommandName("Paste");

    InputEvent popped(0);
    // The target already holds a name, so the pop has to replace it and not merely fill an empty
    // field.
    popped.SetCommandName("Old");
    queue.QueueEvent(MakeEvent(InputEvent::kMouseUp, 0));
    ASSERT_TRUE(queue.GetNextEvent(popped));
    // The mouse-up is still queued here. Clearing before the name is read shows that the popped
    // event does not lean on the queue's storage.
    queue.Clear();
    ASSERT_NE(popped.GetCommandName(), nullptr);
    EXPECT_STREQ(popped.GetCommandName(), "Copy");

    // Assigning a record without a name clears the target's; self-assignment keeps it.
    InputEvent copy(popped);
    const InputEvent& sameRecord = copy;
    copy = sameRecord;
    EXPECT_STREQ(copy.GetCommandName(), "Copy");
    copy = InputEvent(1);
    EXPECT_EQ(copy.GetCommandName(), nullptr);
    EXPECT_EQ(copy.type, uint64_t(InputEvent::kIgnore));
}

TEST(GUIEventManager, DisplayLookupAndRemovalByPosition)
{
    GUIEventManager queue;
    queue.QueueEvent(MakeEvent(InputEvent::kMouseDown, 0, 10));
    queue.QueueEvent(MakeEvent(InputEvent::kMouseDrag, 1, 11));
    queue.QueueEvent(MakeEvent(InputEvent::kMouseUp, 0, 12));
    ASSERT_NE(queue.GetLastEventForDisplay(0), nullptr);
    EXPECT_EQ(queue.GetLastEventForDisplay(0)->button, 12);
    EXPECT_EQ(queue.GetLastEventForDisplay(1)->button, 11);
    EXPECT_EQ(queue.GetLastEventForDisplay(2), nullptr);

    // Removal closes the gap: buttons 10, 11, 12 become 10, 12, so the last event moves from index
    // 2 to index 1.
    queue.RemoveEventAtIndex(1);
    queue.RemoveEventAtIndex(7);  // outside: nothing
    ASSERT_EQ(queue.GetEventCount(), 2);
    EXPECT_EQ(queue.GetEventAtIndex(0).button, 10);
    EXPECT_EQ(queue.GetEventAtIndex(1).button, 12);
}
}
