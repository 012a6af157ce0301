// Completion callbacks bound to an object, and the reference count.
#include <gtest/gtest.h>

#include "PreloadTestSupport.h"
#include "Runtime/BaseClasses/BaseObject.h"
#include "Runtime/BaseClasses/ClassIDs.h"

using namespace preloadtest;

namespace
{
// Counts how often an operation runs its completion and cleanup callbacks, and on which Release it
// is deleted. Both callbacks get the address of a CallbackRecord on the test's stack as user data
// and write their counts there, so the record has to stay alive while it is registered. Deletion
// shows up in the journal's destroyed counter, which is read after the operation is gone.
struct CallbackRecord
{
    int completions = 0;
    int cleanups = 0;
    Object* object = nullptr;
};

void OnComplete(Object* object, void* userData)
{
    CallbackRecord* record = static_cast<CallbackRecord*>(userData);
    ++record->completions;
    record->object = object;
}

void OnCleanup(void* userData)
{
    ++static_cast<CallbackRecord*>(userData)->cleanups;
}

Object* MakeObject()
{
    return Object::Produce(kClassGameObject, 0, kMemBaseObject, kCreateObjectDefault);
}
}

TEST(AsyncOperationCallbacks, InvokeRunsCallbackOnlyForLiveBoundObject)
{
    enum Binding { kLive, kDestroyed, kNone };
    // A destroyed object and no object at all give the same result: 0 completions, yet the cleanup
    // still runs once.
    const struct
    {
        Binding binding;
        int completions;
    } cases[] = { { kLive, 1 }, { kDestroyed, 0 }, { kNone, 0 } };

    for (const auto& entry : cases)
    {
        Journal journal;
        TestOperation* operation = new TestOperation(journal, 1);
        CallbackRecord record;
        Object* object = entry.binding == kNone ? nullptr : MakeObject();
        operation->SetCompletionCallback(OnComplete, object, &record, OnCleanup);
        // The object dies after registration, so the operation is left bound to an object that no
        // longer exists. Nulling the local pointer keeps the end of the loop from destroying it
        // twice.
        if (entry.binding == kDestroyed)
        {
            Object::DestroySingleObject(object);
            object = nullptr;
        }

        operation->InvokeCompletionCallbacks();
        operation->InvokeCompletionCallbacks();  // cleared: nothing runs twice
        EXPECT_EQ(entry.completions, record.completions) << "binding " << entry.binding;
        EXPECT_EQ(1, record.cleanups) << "binding " << entry.binding;
        if (entry.binding == kLive)
        {
            EXPECT_EQ(object, record.object);
        }
        EXPECT_FALSE(operation->HasCompletionCallback());

        if (object != nullptr)
            Object::DestroySingleObject(object);
        // A new operation starts with one reference, so this single Release deletes it.
        operation->Release();
        EXPECT_EQ(1, journal.destroyed.load());
    }
}

TEST(AsyncOperationCallbacks, CancelRunsOnlyCleanupOnce)
{
    Journal journal;
    TestOperation* operation = new TestOperation(journal, 1);
    Object* object = MakeObject();
    CallbackRecord record;
    operation->SetCompletionCallback(OnComplete, object, &record, OnCleanup);

    operation->CancelCompletionCallbacks();
    operation->CancelCompletionCallbacks();
    // The cancel has already used up the registration, so this invoke finds no callback to run
    // although the object is still alive.
    operation->InvokeCompletionCallbacks();
    EXPECT_EQ(0, record.completions);
    EXPECT_EQ(1, record.cleanups);

    // All nulls clear a registration without running anything.
    operation->SetCompletionCallback(OnComplete, object, &record, OnCleanup);
    operation->SetCompletionCallback(nullptr, nullptr, nullptr, nullptr);
    operation->InvokeCompletionCallbacks();
    EXPECT_EQ(0, record.completions);
    // Still 1, from the cancel above: clearing with nulls dropped the second registration without
    // its cleanup, so user data that needs freeing stays with the caller.
    EXPECT_EQ(1, record.cleanups);

    Object::DestroySingleObject(object);
    operation->Release();
}

TEST(AsyncOperationCallbacks, LastReleaseDeletesOperation)
{
    Journal journal;
    TestOperation* operation = new TestOperation(journal, 1);
    // The count goes 1, 2, 1, 0, and destroyed changes only at the last step.
    operation->Retain();
    EXPECT_EQ(2, operation->GetRefCount());
    operation->Release();
    EXPECT_EQ(0, journal.destroyed.load());
    operation->Release();
    EXPECT_EQ(1, journal.destroyed.load());
}
