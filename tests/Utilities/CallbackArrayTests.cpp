/*
 * Tests the fixed-capacity list of function pointers and the global set of such lists. The
 * callbacks append to one shared string, which each test clears before an Invoke to see who ran
 * and in what order. The tests cover removal, also from inside a running Invoke, duplicate entries
 * and the refusal of a registration when the list is full.
 */
#include "Runtime/Utilities/CallbackArray.h"
#include "Runtime/Utilities/GlobalCallbacks.h"

#include <gtest/gtest.h>

#include <string>

#include "tests/Support/LogCapture.h"

namespace
{
std::string g_Calls;
typedef void (*Callback)(int);

// Adds its letter and the argument, so "a1b1c1" tells both the order of the calls and which Invoke
// made them.
void A(int n) { g_Calls += "a" + std::to_string(n); }
void B(int n) { g_Calls += "b" + std::to_string(n); }
void C(int n) { g_Calls += "c" + std::to_string(n); }

}

TEST(CallbackArrayTest, CallsInRegistrationOrderAndUnregisterKeepsOrder)
{
    CallbackArray<Callback> list;
    g_Calls.clear();
    list.Register(A);
    list.Register(B);
    list.Register(C);
    list.Invoke(1);
    EXPECT_EQ(g_Calls, "a1b1c1");

    list.Unregister(B);
    g_Calls.clear();
    list.Invoke(2);
    EXPECT_EQ(g_Calls, "a2c2");

    // Unknown functions are ignored.
    list.Unregister(B);
    EXPECT_EQ(list.GetCount(), 2u);
}

namespace
{
// Global because a plain function pointer carries no state, and the callback has to reach the list
// that is calling it.
CallbackArray<Callback> g_SelfRemovingList;
void RemovesItself(int n)
{
    g_Calls += "r" + std::to_string(n);
    g_SelfRemovingList.Unregister(RemovesItself);
}
}

// A callback that unregisters itself while the list is being called must not
// make the list skip the one registered after it (a clean-up list lost its
// screenshot this way).
TEST(CallbackArrayTest, ACallbackUnregisteringItselfDuringInvokeSkipsNoOther)
{
    g_SelfRemovingList.Clear();
    g_Calls.clear();
    g_SelfRemovingList.Register(A);
    g_SelfRemovingList.Register(RemovesItself);
    g_SelfRemovingList.Register(B);
    g_SelfRemovingList.Register(C);
    g_SelfRemovingList.Invoke(1);
    // With the second of four entries removing itself, B moves into its place; it must still run
    // in this same pass.
    EXPECT_EQ(g_Calls, "a1r1b1c1");
    EXPECT_EQ(g_SelfRemovingList.GetCount(), 3u);
    g_Calls.clear();
    g_SelfRemovingList.Invoke(2);
    EXPECT_EQ(g_Calls, "a2b2c2");
    g_SelfRemovingList.Clear();
}

TEST(CallbackArrayTest, DuplicateRegistrationGivesTwoEntriesAndUnregisterRemovesTheFirst)
{
    CallbackArray<Callback> list;
    list.Register(A);
    list.Register(B);
    list.Register(A);
    // Only the first A goes, so A, B, A becomes B, A.
    list.Unregister(A);
    ASSERT_EQ(list.GetCount(), 2u);
    EXPECT_EQ(list[0], &B);
    EXPECT_EQ(list[1], &A);
}

TEST(CallbackArrayTest, The65thRegistrationFailsWithAnError)
{
    CallbackArray<Callback> list;
    // Duplicates take up room like any other entry, so one function is enough to fill the list.
    for (int i = 0; i < kMaxCallback; ++i)
        EXPECT_TRUE(list.Register(A));

    LogCapture capture;
    EXPECT_FALSE(list.Register(B));
    EXPECT_EQ(list.GetCount(), 64u);
    ASSERT_EQ(capture.Lines().size(), 1u);
    EXPECT_EQ(capture.Lines()[0].type, kLogConsoleError);
    // Only the start is compared, because the source file's name follows.
    EXPECT_EQ(capture.Lines()[0].text.rfind("Callback registration failed. Increase kMaxCallback. (Filename: ", 0), 0u)
        << capture.Lines()[0].text;
}

TEST(GlobalCallbacksTest, ListsStartEmptyAtFixedPositions)
{
    GlobalCallbacks& callbacks = GlobalCallbacks::Get();
    EXPECT_EQ(&callbacks, &GlobalCallbacks::Get());
    EXPECT_TRUE(callbacks.sceneUnloaded.IsEmpty());
    EXPECT_TRUE(callbacks.rendererBecameVisible[10].IsEmpty());
}
