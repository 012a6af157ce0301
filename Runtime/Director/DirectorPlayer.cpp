/*
 * Runs the life of a playable binding: Play builds one, binds a root to it and starts it, and Stop
 * detaches it from the player. Whether a binding was started decides how it ends: an unstarted one
 * is destroyed on the spot, a started one goes to the stop queue. The order in Play matters,
 * because SetUpdatePhase acts only before the start and StartPlayerBinding reads the time mode and
 * user data handle set earlier.
 */
#include "Runtime/Director/DirectorPlayer.h"

#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Mono/ScriptingGC.h"

IMPLEMENT_OBJECT_CLASS(DirectorPlayer, true)

DirectorPlayer::DirectorPlayer(int32_t memoryLabel, int32_t creationMode)
    : Behaviour(memoryLabel, creationMode), m_Binding(nullptr)
{
}

DirectorPlayer::~DirectorPlayer()
{
    // A player destroyed without its clean-up (never the engine's way) must
    // still not leave a binding pointing at it.
    if (m_Binding != nullptr)
    {
        if (DirectorManager* manager = GetDirectorManagerPtr())
            manager->RemovePlayer(this);
        // Virtual dispatch in a destructor ends at this class, so DirectorPlayer::Stop runs here
        // even for a derived player.
        Stop();
    }
}

void DirectorPlayer::CleanupBeforeDestroy()
{
    if (DirectorManager* manager = GetDirectorManagerPtr())
        manager->RemovePlayer(this);
    // Once this has cleared m_Binding, the destructor finds null and skips its own release.
    Stop();
    Super::CleanupBeforeDestroy();
}

void DirectorPlayer::GetPhaseCallbacks(dynamic_array<DirectorPhaseCallbackEntry>& callbacks)
{
    callbacks.push_back(DirectorPhaseCallbackEntry{&DirectorProcessFramePass, 2});
}

void DirectorPlayer::OnGraphChanged(const PlayerFrameInfo&, Playable*, int32_t) {}

void DirectorPlayer::SetTime(double time)
{
    if (m_Binding != nullptr)
        m_Binding->frameInfo.time = time;
}

double DirectorPlayer::GetTime() const
{
    return m_Binding != nullptr ? m_Binding->frameInfo.time : 0.0;
}

void DirectorPlayer::Play(Playable* root, ScriptingObject* userData)
{
    // Releases the previous binding before the pointer to it is overwritten; without one it
    // returns at once.
    Stop();
    m_Binding = TAVIX_NEW(PlayerBinding, kMemDirector)();
    m_Binding->timeUpdateMode = GetTimeUpdateMode();
    SetUpdatePhase();
    BindPlayable(*m_Binding, root, this, -1, userData);
    StartPlayerBinding(*m_Binding);
}

void DirectorPlayer::Stop()
{
    if (m_Binding == nullptr)
        return;
    PlayerBinding* binding = m_Binding;
    // Cleared first, so from here on GetTime gives 0 and a second Stop does nothing.
    m_Binding = nullptr;
    binding->destroyRequested = true;
    if (binding->userDataHandle != 0)
        ScriptingGCHandleFree(binding->userDataHandle);
    // StartPlayerBinding copied the handle into the frame info, so both copies are zeroed; a
    // queued binding must not carry a freed handle.
    binding->userDataHandle = 0;
    binding->frameInfo.userData = 0;
    if (!binding->started)
    {
        // Never registered: nothing can still read it.
        DestroyPlayerBinding(binding);
        return;
    }
    binding->started = false;
    // A manual-mode binding comes here too, since it counts as started although it was never
    // registered.
    QueueStoppedBinding(binding);
}

void DirectorPlayer::SetUpdatePhase()
{
    if (m_Binding != nullptr && !m_Binding->started)
        m_Binding->updatePhase = 2;
}

void BindPlayable(PlayerBinding& binding, Playable* root, DirectorPlayer* player, int32_t outputPort,
                  ScriptingObject* userData)
{
    if (root == nullptr)
    {
        ErrorString("The playable you are trying to bind is null.");
        return;
    }
    if (player == nullptr)
    {
        ErrorString("The player you are trying to bind is null.");
        return;
    }
    // A root already feeding another node keeps that link; binding goes on.
    root->SetOutputConnection(PLAYABLE_PLAYER_OUTPUT_MARKER, -1);
    // The lists grow together, shapeHashes included, so one index describes one bound root; the
    // null checks return before the first push to keep them level.
    binding.players.push_back(player);
    // With port -1, a root with three outputs is bound at port 2.
    binding.outputPorts.push_back(outputPort == -1 ? root->GetOutputCount() - 1 : outputPort);
    binding.playables.push_back(root);
    binding.frameInfo.updateCounter = 0;
    if (userData != nullptr && binding.userDataHandle == 0)
        binding.userDataHandle = ScriptingGCHandleNew(userData);
    bool threadSafe = true;
    binding.shapeHashes.push_back(TraversePrepareFrame(root, binding.frameInfo, threadSafe));
    binding.threadSafe = threadSafe;
}

void StartPlayerBinding(PlayerBinding& binding)
{
    if (binding.started)
        return;
    binding.frameInfo.userData = binding.userDataHandle;
    if (binding.timeUpdateMode != kDirectorTimeManual)
    {
        if (DirectorManager* manager = GetDirectorManagerPtr())
            manager->RegisterBinding(&binding);
    }
    binding.started = true;
}
