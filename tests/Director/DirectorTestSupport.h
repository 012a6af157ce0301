#pragma once
// The director suite's fixtures: a recording node (not thread-safe, so its
// traversals stay on the main thread), a fake player whose phase passes,
// time mode and graph-change notices the tests choose and read, and a
// fixture that starts every test from an empty registry, empty phase lists
// and an empty connection pool, and destroys the nodes it made.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Runtime/Director/DirectorManager.h"
#include "Runtime/Director/DirectorPlayer.h"
#include "Runtime/Director/Playable.h"
#include "Runtime/Director/PlayableRegistry.h"

enum : int32_t { kClassFakeDirectorPlayer = 7 };

// What the recording nodes and the fake passes did, in order.
std::vector<std::string>& DirectorEvents();

class RecordingPlayable : public Playable
{
public:
    explicit RecordingPlayable(const char* name) : Playable(static_cast<ScriptingObject*>(nullptr)), m_Name(name) {}
    bool IsThreadSafe() const override { return threadSafe; }
    void PrepareFrame(const PlayerFrameInfo& info) override;
    void ProcessFrame(const PlayerFrameInfo& info) override;

    bool threadSafe = false;
    int prepareCount = 0;
    PlayerFrameInfo lastInfo = {};

private:
    std::string m_Name;
};

class FakeDirectorPlayer : public DirectorPlayer
{
    DECLARE_OBJECT_CLASS(FakeDirectorPlayer, DirectorPlayer, ClassID(kClassFakeDirectorPlayer))
public:
    FakeDirectorPlayer(int32_t label, int32_t mode) : DirectorPlayer(label, mode) {}

    void GetPhaseCallbacks(dynamic_array<DirectorPhaseCallbackEntry>& callbacks) override;
    void OnGraphChanged(const PlayerFrameInfo& info, Playable* playable, int32_t outputPort) override;
    int32_t GetTimeUpdateMode() const override { return timeMode; }
    void SetUpdatePhase() override
    {
        if (m_Binding != nullptr && !m_Binding->started)
            m_Binding->updatePhase = phase;
    }

    int32_t timeMode = kDirectorTimeGameTimeScaled;
    int32_t phase = 2;
    // Empty: the base player's pass.
    std::vector<DirectorPhaseCallbackEntry> passes;
    bool useBasePasses = true;
    int graphChanges = 0;
};

void RegisterDirectorTestClasses();
void FakePassA(const dynamic_array<BindingEntry>& entries);
void FakePassB(const dynamic_array<BindingEntry>& entries);

class DirectorTest : public ::testing::Test
{
protected:
    void SetUp() override;
    void TearDown() override;

    static DirectorManager& Manager() { return *GetDirectorManagerPtr(); }
    RecordingPlayable* Node(const char* name);
    FakeDirectorPlayer* Player();

private:
    std::vector<Playable*> m_Nodes;
    std::vector<FakeDirectorPlayer*> m_Players;
};
