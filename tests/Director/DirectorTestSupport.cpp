/*
 * Records what the test nodes, the fake player and the fake passes do as strings in one shared
 * list, which the tests compare in order. SetUp runs the phases, resets the manager and empties
 * pool and list, so a test starts from nothing. Node and Player hand out raw pointers that the
 * fixture keeps, and TearDown destroys the players first and the nodes after them.
 */
#include "tests/Director/DirectorTestSupport.h"

#include "Runtime/BaseClasses/ClassRegistration.h"
#include "Runtime/Director/PlayableConnectionsPool.h"

IMPLEMENT_OBJECT_CLASS(FakeDirectorPlayer, false)

std::vector<std::string>& DirectorEvents()
{
    // Built on the first call, so the list exists whenever a node or pass first records something.
    static std::vector<std::string> s_Events;
    return s_Events;
}

void RecordingPlayable::PrepareFrame(const PlayerFrameInfo& info)
{
    ++prepareCount;
    lastInfo = info;
    DirectorEvents().push_back("Prepare " + m_Name);
}

void RecordingPlayable::ProcessFrame(const PlayerFrameInfo& info)
{
    lastInfo = info;
    DirectorEvents().push_back("Process " + m_Name);
}

void FakeDirectorPlayer::GetPhaseCallbacks(dynamic_array<DirectorPhaseCallbackEntry>& callbacks)
{
    // While this is set, the entries in passes are ignored.
    if (useBasePasses)
    {
        DirectorPlayer::GetPhaseCallbacks(callbacks);
        return;
    }
    for (const DirectorPhaseCallbackEntry& pass : passes)
        callbacks.push_back(pass);
}

void FakeDirectorPlayer::OnGraphChanged(const PlayerFrameInfo&, Playable*, int32_t)
{
    ++graphChanges;
    DirectorEvents().push_back("GraphChanged");
}

void FakePassA(const dynamic_array<BindingEntry>& entries)
{
    // The number is the count of bindings handed to the pass, so one bound player gives "PassA 1".
    DirectorEvents().push_back("PassA " + std::to_string(entries.size()));
}

void FakePassB(const dynamic_array<BindingEntry>& entries)
{
    DirectorEvents().push_back("PassB " + std::to_string(entries.size()));
}

void RegisterDirectorTestClasses()
{
    AddClassRegistrationCallbacks(ClassID(kClassFakeDirectorPlayer), &FakeDirectorPlayer::RegisterClass, nullptr,
                                  nullptr, nullptr);
}

void DirectorTest::SetUp()
{
    // A fatal failure here leaves SetUp before Manager() dereferences the null pointer.
    ASSERT_NE(GetDirectorManagerPtr(), nullptr) << "the director manager is made at run-time initialisation";
    // Whatever an earlier test left: stopped bindings, queued nodes, blocks.
    for (int32_t phase = 0; phase < kDirectorPhaseCount; ++phase)
        Manager().RunPhase(phase);
    Manager().Reset();
    PlayableConnectionsPool::Purge();
    // Cleared after the phases above, whose passes may still have recorded events.
    DirectorEvents().clear();
}

void DirectorTest::TearDown()
{
    for (FakeDirectorPlayer* player : m_Players)
        Object::DestroySingleObject(player);
    m_Players.clear();
    // Bindings that were stopped leave the lists when a phase runs, so this has to happen while
    // the nodes they refer to still exist.
    for (int32_t phase = 0; phase < kDirectorPhaseCount; ++phase)
        Manager().RunPhase(phase);
    for (Playable* node : m_Nodes)
        DestroyPlayableNow(node);
    m_Nodes.clear();
    PlayableConnectionsPool::Purge();
}

RecordingPlayable* DirectorTest::Node(const char* name)
{
    RecordingPlayable* node = TAVIX_NEW(RecordingPlayable, kMemDirector)(name);
    // TearDown destroys this node, so a test must not destroy it itself.
    m_Nodes.push_back(node);
    return node;
}

FakeDirectorPlayer* DirectorTest::Player()
{
    Object* object = Object::Produce(ClassID(kClassFakeDirectorPlayer), 0, kMemDefault, kCreateObjectDefault);
    FakeDirectorPlayer* player = static_cast<FakeDirectorPlayer*>(object);
    m_Players.push_back(player);
    return player;
}
