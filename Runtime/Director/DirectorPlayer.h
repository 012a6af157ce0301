#pragma once
// DirectorPlayer (class 320, abstract): a component that plays one playable
// tree. Play makes a PlayerBinding (DirectorManager.h) holding the bound
// root, its clock and frame info, binds the root (its output 0 is given the
// player-output marker, and PrepareFrame reaches the tree once already) and
// registers the binding with the director manager, unless its time mode is
// manual (3), whose clock moves only through SetTime. Stop hands the
// binding to the manager's stop queue; the manager unregisters and frees it
// at its next phase. The Animator is the one concrete player.
//
// Stored form: Behaviour's ("m_Enabled"), the root node named "Base" of
// type "DirectorPlayer".
//
// Main thread.

#include "Runtime/Director/DirectorManager.h"
#include "Runtime/GameObject/Behaviour.h"

class DirectorPlayer : public Behaviour
{
    DECLARE_OBJECT_CLASS(DirectorPlayer, Behaviour, kClassDirectorPlayer)
public:
    DirectorPlayer(int32_t memoryLabel, int32_t creationMode);
    ~DirectorPlayer() override;

    // Leaves the manager and stops.
    void CleanupBeforeDestroy() override;

    // ---- Operations of DirectorPlayer's own, in slot order ----
    // A player joins no behaviour manager: the director drives it.
    void AddToManager() override {}
    void RemoveFromManager() override {}
    // The per-phase passes this player wants; the base asks for the
    // ProcessFrame pass in phase 2.
    virtual void GetPhaseCallbacks(dynamic_array<DirectorPhaseCallbackEntry>& callbacks);
    // The bound tree changed shape (nothing in the base).
    virtual void OnGraphChanged(const PlayerFrameInfo& info, Playable* playable, int32_t outputPort);
    // A notification no player of the engine acts on.
    virtual void OnPlayerNotification() {}
    virtual int32_t GetTimeUpdateMode() const { return kDirectorTimeGameTimeScaled; }
    // The binding's time (the previous time and the counter stay); nothing
    // when stopped.
    virtual void SetTime(double time);
    // 0 when stopped.
    virtual double GetTime() const;
    virtual void Play(Playable* root, ScriptingObject* userData);
    virtual void Stop();
    // The update phase of a binding not yet started: 2 in the base.
    virtual void SetUpdatePhase();

    PlayerBinding* GetBinding() const { return m_Binding; }

    template<class TransferFunction> void Transfer(TransferFunction& transfer) { Super::Transfer(transfer); }

protected:
    PlayerBinding* m_Binding;
};

// Binds a root to a binding for a player (port -1: the root's last output):
// logs "The playable you are trying to bind is null." or "The player you
// are trying to bind is null." and binds nothing for a missing one.
void BindPlayable(PlayerBinding& binding, Playable* root, DirectorPlayer* player, int32_t outputPort,
                  ScriptingObject* userData);
// Takes the user data into the frame info and registers the binding (not
// in manual mode); nothing for a binding already started.
void StartPlayerBinding(PlayerBinding& binding);
