#include "Runtime/Audio/SoundThreadAttachment.h"

#include "Runtime/Mono/ScriptRuntime.h"
#include "Runtime/Mono/ScriptingThreads.h"
#include "Runtime/Threads/CurrentThread.h"

namespace
{
// Runs on the thread itself as it exits (thread-local destructors run
// before the runtime's own thread clean-up), so the detach happens on the
// thread that attached.
struct SoundThreadAttachment
{
    bool attached = false;
    ~SoundThreadAttachment()
    {
        if (attached && IsScriptRuntimeRunning())
            ScriptingDetachCurrentThread();
    }
};

thread_local SoundThreadAttachment t_Attachment;
}

bool AttachSoundThreadToScripts(ScriptingDomain* domain)
{
    if (t_Attachment.attached || CurrentThread::IsMainThread())
        return true;
    if (domain == nullptr || ScriptingAttachCurrentThread(domain) == nullptr)
        return false;
    t_Attachment.attached = true;
    return true;
}
