#pragma once
// A test object whose destructor counts itself and records the thread it ran
// on and a payload the creating thread wrote, so a test can see that the
// batch thread deleted it after the main thread's writes.

#include <atomic>
#include <cstdint>
#include <thread>

#include "Runtime/BaseClasses/EditorExtension.h"

class CountedObject : public EditorExtension
{
    DECLARE_OBJECT_CLASS(CountedObject, EditorExtension, ClassID(312))
public:
    CountedObject(int32_t label, int32_t mode) : EditorExtension(label, mode) {}
    ~CountedObject() override;

    int64_t payload = 0;

    static std::atomic<int32_t> s_Destroyed;
    static std::atomic<int32_t> s_DestroyedOffMainThread;
    static std::atomic<int64_t> s_PayloadSum;
    static std::thread::id s_MainThread;
};

// Adds the class to the class list; before RegisterAllClasses.
void AddCountedObjectClass();
CountedObject* MakeCountedObject(int64_t payload);
