/*
 * Creates test objects through the engine's class system and totals their destruction in atomics,
 * which deleting threads can update without a lock.
 */
#include "CountedObject.h"

#include "Runtime/BaseClasses/ClassRegistration.h"

std::atomic<int32_t> CountedObject::s_Destroyed{0};
std::atomic<int32_t> CountedObject::s_DestroyedOffMainThread{0};
std::atomic<int64_t> CountedObject::s_PayloadSum{0};
// Static initialization normally runs on the thread that later enters main, so this id identifies
// the main thread.
std::thread::id CountedObject::s_MainThread = std::this_thread::get_id();

IMPLEMENT_OBJECT_CLASS(CountedObject, false)

CountedObject::~CountedObject()
{
    s_PayloadSum += payload;
    if (std::this_thread::get_id() != s_MainThread)
        ++s_DestroyedOffMainThread;
    // Counted last, so an object included here has already added its payload.
    ++s_Destroyed;
}

void AddCountedObjectClass()
{
    AddClassRegistrationCallbacks(ClassID(312), &CountedObject::RegisterClass, nullptr, nullptr, nullptr);
}

CountedObject* MakeCountedObject(int64_t payload)
{
    CountedObject* object =
        static_cast<CountedObject*>(Object::Produce(ClassID(312), 0, kMemBaseObject, kCreateObjectDefault));
    object->payload = payload;
    return object;
}
