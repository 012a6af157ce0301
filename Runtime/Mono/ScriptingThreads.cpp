#include "Runtime/Mono/ScriptingThreads.h"

#include <mono/metadata/appdomain.h>
#include <mono/metadata/threads.h>

#include "Runtime/Threads/CurrentThread.h"
#include "Runtime/Threads/Mutex.h"

namespace
{
struct AttachmentSlot
{
    ThreadId thread;
    ScriptingThread* runtimeThread;
    int32_t count;
    // False when the thread was attached already (the main thread): the
    // last detach then leaves it attached.
    bool attachedHere;
};

enum { kAttachmentSlots = 4 };

Mutex& AttachmentMutex()
{
    static Mutex s_Mutex;
    return s_Mutex;
}

AttachmentSlot s_Slots[kAttachmentSlots];
}

ScriptingThread* ScriptingThreadCurrent()
{
    // The runtime aborts when asked for the thread object of a thread it
    // does not know; such a thread has no current domain.
    return mono_domain_get() != nullptr ? mono_thread_current() : nullptr;
}

ScriptingThread* ScriptingThreadAttach(ScriptingDomain* domain)
{
    return domain != nullptr ? mono_thread_attach(domain) : nullptr;
}

void ScriptingThreadDetach(ScriptingThread* thread)
{
    if (thread != nullptr)
        mono_thread_detach(thread);
}

ScriptingThread* ScriptingAttachCurrentThread(ScriptingDomain* domain)
{
    const ThreadId self = GetCurrentThreadID();
    Mutex::AutoLock lock(AttachmentMutex());
    // The thread's own slot first: an emptied slot before it must not give
    // one thread two slots.
    AttachmentSlot* empty = nullptr;
    for (AttachmentSlot& slot : s_Slots)
    {
        if (slot.count > 0 && pthread_equal(slot.thread, self))
        {
            ++slot.count;
            return slot.runtimeThread;
        }
        if (slot.count == 0 && empty == nullptr)
            empty = &slot;
    }
    if (empty == nullptr)
        return nullptr;
    const bool attachedBefore = ScriptingThreadCurrent() != nullptr;
    ScriptingThread* runtimeThread = ScriptingThreadAttach(domain);
    if (runtimeThread == nullptr)
        return nullptr;
    *empty = AttachmentSlot{self, runtimeThread, 1, !attachedBefore};
    return runtimeThread;
}

bool ScriptingDetachCurrentThread()
{
    const ThreadId self = GetCurrentThreadID();
    Mutex::AutoLock lock(AttachmentMutex());
    for (AttachmentSlot& slot : s_Slots)
    {
        if (slot.count > 0 && pthread_equal(slot.thread, self))
        {
            if (--slot.count == 0)
            {
                if (slot.attachedHere)
                    ScriptingThreadDetach(slot.runtimeThread);
                slot = AttachmentSlot{};
            }
            return true;
        }
    }
    return false;
}
