/*
 * Checks how engine modules are registered, created and cleaned up, along with the interface slots
 * and player loop hooks they fill. Fake modules write each callback to a shared trace, so the
 * tests compare the exact order of calls. Later tests cover the colour space cache, box overlap
 * and union, and the interning of shader property names. Interfaces, hooks and registration
 * functions are global, so a test that installs some also takes them out again; the first test
 * expects all of them to be empty.
 */
#include <gtest/gtest.h>

#include <cstddef>
#include <limits>
#include <string>

#include "Runtime/Modules/ModuleInterfaces.h"
#include "Runtime/Modules/ModuleRegistration.h"
#include "Runtime/Modules/PlayerLoopHooks.h"
#include "Runtime/Shaders/Vocabulary/ShaderPropertyName.h"

namespace
{
std::string s_Trace;

// Fake modules: each registration appends its creation and clean-up
// callbacks; creation publishes the interface and fills the module's hooks.
class FakeAudio : public IAudio
{
public:
    void SetPause(bool) override {}
} s_Audio;
class FakeIMGUI : public IIMGUI {} s_IMGUI;

// Animation registers no clean-up, so it appears in the creation traces but not in the clean-up
// ones.
void AnimationCreate() { s_Trace += "create-animation "; }
void AudioCreate() { s_Trace += "create-audio "; SetIAudio(&s_Audio); }
void AudioCleanup() { s_Trace += "cleanup-audio "; SetIAudio(nullptr); }
void IMGUIRenderDisplay(int32_t display) { s_Trace += "render-" + std::to_string(display) + " "; }
void IMGUIProcessEvents() { s_Trace += "process-events "; }
void IMGUICreate()
{
    s_Trace += "create-imgui ";
    SetIIMGUI(&s_IMGUI);
    GetPlayerLoopHooks().IMGUIRenderDisplay = &IMGUIRenderDisplay;
    GetPlayerLoopHooks().IMGUIProcessEvents = &IMGUIProcessEvents;
}
// Undoes everything IMGUICreate published. A hook left set would still be called by RunGUISteps
// after the module is gone.
void IMGUICleanup()
{
    s_Trace += "cleanup-imgui ";
    SetIIMGUI(nullptr);
    GetPlayerLoopHooks().IMGUIRenderDisplay = nullptr;
    GetPlayerLoopHooks().IMGUIProcessEvents = nullptr;
}
// Takes up a callback entry without leaving a trace, for the tests that look at counts and limits.
void Nothing() {}

void RegisterAnimation(ModuleCallbackBlock& block)
{
    s_Trace += "register-animation ";
    block.AddCreation(&AnimationCreate);
    block.AddPerModule(&Nothing);
}
void RegisterAudio(ModuleCallbackBlock& block)
{
    s_Trace += "register-audio ";
    block.AddCreation(&AudioCreate);
    block.AddPerModule(&Nothing);
    block.AddCleanup(&AudioCleanup);
}
void RegisterIMGUI(ModuleCallbackBlock& block)
{
    s_Trace += "register-imgui ";
    block.AddCreation(&IMGUICreate);
    block.AddPerModule(&Nothing);
    block.AddCleanup(&IMGUICleanup);
}
// Runs once all modules have registered and before the first creation callback, which is where
// "after " stands in the trace.
void AfterRegistration(ModuleCallbackBlock&) { s_Trace += "after "; }
void RegisterAfter(ModuleCallbackBlock& block) { block.AddAfterRegistration(&AfterRegistration); }

// What the player loop does with the GUI hooks: call them only when set.
void RunGUISteps()
{
    CallPlayerLoopHook(GetPlayerLoopHooks().IMGUIProcessEvents);
    CallPlayerLoopHook(GetPlayerLoopHooks().IMGUIRenderDisplay, 1);
}

TEST(Modules, EmptyRegistryAndHooksAreSkipped)
{
    // Runs one past each end on purpose: -1 and kModuleSlotCount are not valid slots and must give
    // null as well.
    for (int32_t slot = -1; slot <= kModuleSlotCount; ++slot)
        EXPECT_EQ(GetModuleInterfaceSlot(slot), nullptr);
    EXPECT_EQ(GetITerrain(), nullptr);
    EXPECT_EQ(GetVRDevice(), nullptr);
    const PlayerLoopHooks& hooks = GetPlayerLoopHooks();
    // Reads the hook struct as a plain array of pointers, which works only while it holds nothing
    // but pointer-sized members.
    const void* const* slots = reinterpret_cast<const void* const*>(&hooks);
    for (int i = 0; i < PlayerLoopHooks::kHookCount; ++i)
        EXPECT_EQ(slots[i], nullptr) << i;
    s_Trace.clear();
    RunGUISteps();
    EXPECT_EQ(s_Trace, "");
    // With no VR device the pause state passes through unchanged.
    EXPECT_EQ(FilterPauseThroughVRDevice(2), 2);
}

// Dividing the byte offset by the pointer size gives the slot index: with 8-byte pointers, offset
// 16 is slot 2. Adding, removing or moving a hook ahead of one of these shifts it and fails the
// test.
TEST(Modules, HookSlotsSitAtTheirFixedPositions)
{
    EXPECT_EQ(offsetof(PlayerLoopHooks, PhysicsFixedUpdate) / sizeof(void*), 2u);
    EXPECT_EQ(offsetof(PlayerLoopHooks, CanvasRenderOverlay) / sizeof(void*), 13u);
    EXPECT_EQ(offsetof(PlayerLoopHooks, TextRenderingFrameUpdate) / sizeof(void*), 19u);
    EXPECT_EQ(offsetof(PlayerLoopHooks, DirectorStage2) / sizeof(void*), 23u);
    EXPECT_EQ(offsetof(PlayerLoopHooks, WindUpdate) / sizeof(void*), 32u);
    EXPECT_EQ(offsetof(PlayerLoopHooks, IMGUIRenderDisplay) / sizeof(void*), 42u);
    EXPECT_EQ(offsetof(PlayerLoopHooks, IMGUIProcessEvents) / sizeof(void*), 43u);
}

TEST(Modules, RegisterInModuleOrderAndCreateOnEveryInitialize)
{
    // Must start zeroed: the counts and the initialized flag live in the block, and that flag
    // decides whether registration still has to run.
    ModuleCallbackBlock block = {};
    // Installed out of order: registration still follows the module order.
    SetModuleRegistrationFunction(kModuleIMGUI, &RegisterIMGUI);
    SetModuleRegistrationFunction(kModuleAudio, &RegisterAudio);
    SetModuleRegistrationFunction(kModuleAnimation, &RegisterAnimation);
    SetModuleRegistrationFunction(kModuleParticles, &RegisterAfter);
    s_Trace.clear();
    InitializeModules(block);
    EXPECT_EQ(s_Trace, "register-animation register-audio register-imgui after "
                       "create-animation create-audio create-imgui ");
    // The UI and advertisement modules, all managed, add three empty callbacks each.
    EXPECT_EQ(block.perModuleCount, 5);
    EXPECT_EQ(block.creationCount, 5);
    // Two clean-ups from audio and IMGUI plus one from each of the two managed modules make 4.
    // Creations and per-module callbacks are three from the fakes plus two, so 5 each.
    EXPECT_EQ(block.cleanupCount, 4);
    EXPECT_EQ(GetIAudio(), &s_Audio);
    EXPECT_EQ(GetIIMGUI(), &s_IMGUI);
    EXPECT_EQ(GetModuleInterfaceSlot(kModuleSlotAudio), &s_Audio);

    s_Trace.clear();
    RunGUISteps();
    EXPECT_EQ(s_Trace, "process-events render-1 ");

    // A second call does not register again but creates again.
    s_Trace.clear();
    InitializeModules(block);
    EXPECT_EQ(s_Trace, "create-animation create-audio create-imgui ");

    s_Trace.clear();
    // One clean-up is enough after two initializations, and it runs in registration order, audio
    // before IMGUI, not in reverse.
    CleanupModules(block);
    EXPECT_EQ(s_Trace, "cleanup-audio cleanup-imgui ");
    EXPECT_EQ(GetIAudio(), nullptr);
    EXPECT_EQ(GetIIMGUI(), nullptr);
    s_Trace.clear();
    RunGUISteps();
    EXPECT_EQ(s_Trace, "");

    // The registration functions outlive this test's block, so they are all removed or the next
    // test would register these fakes too.
    for (int32_t module = 0; module < kModuleKindCount; ++module)
        SetModuleRegistrationFunction(ModuleKind(module), nullptr);
}

// Cleaning up a fresh block registers the modules first, because the clean-up callbacks are only
// known after that. Nothing is created on the way.
TEST(Modules, CleanupBeforeInitializeStillRegistersOnce)
{
    ModuleCallbackBlock block = {};
    SetModuleRegistrationFunction(kModuleAudio, &RegisterAudio);
    s_Trace.clear();
    CleanupModules(block);
    EXPECT_EQ(s_Trace, "register-audio cleanup-audio ");
    EXPECT_TRUE(block.initialized);
    SetModuleRegistrationFunction(kModuleAudio, nullptr);
}

TEST(Modules, CallbackArraysRefuseOverflow)
{
    ModuleCallbackBlock block = {};
    for (int i = 0; i < ModuleCallbackBlock::kMaxCallbacks; ++i)
        ASSERT_TRUE(block.AddCreation(&Nothing));
    testing::internal::CaptureStdout();
    testing::internal::CaptureStderr();
    // One entry past the limit is refused with a message and the count stays put, so the array is
    // not written past its end. Both output streams are captured, so the check does not depend on
    // which one the message goes to.
    EXPECT_FALSE(block.AddCreation(&Nothing));
    const std::string printed = testing::internal::GetCapturedStdout() + testing::internal::GetCapturedStderr();
    EXPECT_NE(printed.find("Callback registration failed. Increase kMaxCallback."), std::string::npos);
    EXPECT_EQ(block.creationCount, ModuleCallbackBlock::kMaxCallbacks);
}

int32_t Linear() { return 1; }

// The active value is asked for through the hook on each call and is -1 when there is none. The
// cached value keeps the last answer a hook gave, so it stays 1 after the hook is removed.
TEST(Modules, ActiveColorSpaceCache)
{
    EXPECT_EQ(GetActiveColorSpace(), -1);
    EXPECT_EQ(GetCachedActiveColorSpace(), -1);
    Seam<ModuleInterfaceSeams>().desiredColorSpace = &Linear;
    EXPECT_EQ(GetActiveColorSpace(), 1);
    Seam<ModuleInterfaceSeams>().desiredColorSpace = nullptr;
    EXPECT_EQ(GetActiveColorSpace(), -1);
    EXPECT_EQ(GetCachedActiveColorSpace(), 1);
}
}

#include "Runtime/Modules/RaycastBounds.h"

namespace
{
TEST(RaycastBounds, BoxOverlapAndUnion)
{
    // The bounds span 0 to 2 on each axis. The first box, centre 5 and extent 1, spans 4 to 6 and
    // misses; the second spans 2 to 4 in x and shares only the face at 2, which counts as an
    // overlap. The last argument limits how many boxes are looked at.
    const TaggedMinMaxBounds bounds = {0, {0, 0, 0}, {2, 2, 2}};
    const CenterExtentsBox boxes[] = {{{5, 5, 5}, {1, 1, 1}}, {{3, 1, 1}, {1, 0.5f, 0.5f}}};
    EXPECT_FALSE(AnyBoxIntersects(bounds, boxes, 0));
    EXPECT_FALSE(AnyBoxIntersects(bounds, boxes, 1));
    EXPECT_TRUE(AnyBoxIntersects(bounds, boxes, 2));  // touching at x = 2

    float min[3], max[3];
    // An empty union is inverted, with min at +infinity and max at -infinity, so that merging any
    // finite box into it gives that box.
    UnionOfBoxes(nullptr, 0, min, max);
    for (int axis = 0; axis < 3; ++axis)
    {
        EXPECT_EQ(min[axis], std::numeric_limits<float>::infinity());
        EXPECT_EQ(max[axis], -std::numeric_limits<float>::infinity());
    }
    // The records are mixed so that no single one supplies the result: min takes x from the first
    // and y and z from the second, max takes y from the second and x and z from the first.
    const BoundsRecord records[] = {{0, {-1, 0, 2}, {1, 1, 3}, 0}, {0, {0, -4, 1}, {0.5f, 6, 2}, 0}};
    UnionOfBoxes(records, 2, min, max);
    EXPECT_EQ(min[0], -1); EXPECT_EQ(min[1], -4); EXPECT_EQ(min[2], 1);
    EXPECT_EQ(max[0], 1); EXPECT_EQ(max[1], 6); EXPECT_EQ(max[2], 3);
}
}

namespace
{
// The absent terrain module still interns its property names at start-up.
TEST(Modules, TerrainTablesInternTheirNamesAtStartUp)
{
    ASSERT_EQ(GetITerrain(), nullptr);
    InitializeShaderPropertyNames();
    const int32_t count = GetShaderPropertyNameCount();
    EXPECT_EQ(count, 50); // 53 names, repeats interned once
    EXPECT_NE(ShaderPropertyName("_TreeBillboardDistances").GetID(), -1);
    EXPECT_NE(ShaderPropertyName("_Splat3").GetID(), -1);
    // Looking up names that are already interned must not add entries, so the count is the same as
    // before the two lookups.
    EXPECT_EQ(GetShaderPropertyNameCount(), count);
    CleanupShaderPropertyNames();
}
}
