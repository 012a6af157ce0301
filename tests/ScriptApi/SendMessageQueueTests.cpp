// Messages native code queues for named game objects: delivered once per
// frame in sending order, from any thread, with the console lines for
// messages nobody receives, and the argument conversions.
#include "tests/ScriptApi/ScriptFramesTest.h"

#include <thread>

#include "Runtime/Mono/ScriptRuntime.h"
#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/Player/SendMessageQueue.h"
#include "Runtime/Player/ShellEvents.h"
#include "Runtime/Transform/Transform.h"
#include "tests/Support/LogCapture.h"

namespace
{
// Lets a receiver send from managed code while the queue is being delivered. The three UTF-8
// strings are temporaries that end with the statement, so the queue has to copy their text.
void SendMessageFromTest(ScriptingString* path, ScriptingString* method, ScriptingString* message)
{
    TavixSendMessage(ScriptingStringToUTF8(path).c_str(), ScriptingStringToUTF8(method).c_str(),
                     ScriptingStringToUTF8(message).c_str());
}

// An array argument nested `depth` levels: each level holds the int of its
// level and the next level.
SendMessageValue NestedArrays(int32_t depth)
{
    // Depth 3 gives [3,[2,[1]]]: the numbers count down towards the inside, and the innermost
    // array holds its int alone.
    SendMessageValue value;
    value.type = SendMessageValue::kTypeArray;
    SendMessageValue level;
    level.type = SendMessageValue::kTypeInt;
    level.intValue = depth;
    value.arrayValue.push_back(level);
    if (depth > 1)
        value.arrayValue.push_back(NestedArrays(depth - 1));
    return value;
}

// Connects the queue to the frame loop and keeps it empty between tests, since it outlives each
// fixture.
class SendMessageQueueTest : public ScriptFramesTest
{
protected:
    void SetUp() override
    {
        ScriptFramesTest::SetUp();
        ScriptingAddInternalCall("TavixEngine.Tests.ShellEventNatives::SendMessage",
                                 reinterpret_cast<const void*>(&SendMessageFromTest));
        // Set after the base SetUp, whose two warm-up frames therefore run without delivering. The
        // base TearDown replaces the whole service table, which removes the hook again.
        Seam<PlayerLoopServices>().deliverSendMessageQueue = &DeliverSendMessageQueue;
        // Drains what earlier code may have left in the queue; the console is cleared next because
        // undeliverable messages print a line each.
        GetSendMessageQueue().Deliver();
        m_Console.Clear();
    }
    void TearDown() override
    {
        // Leftover messages go out while the receivers and managers still exist, so this must stay
        // ahead of the base TearDown.
        GetSendMessageQueue().Deliver();
        ScriptFramesTest::TearDown();
    }

    // Messages find their target by name, and AddBehaviour names the object after the class, so it
    // is renamed before anything is sent to it.
    GameObject* Receiver(const char* name)
    {
        GameObject* go = nullptr;
        AddBehaviour("SendMessageRecorder", &go);
        go->SetName(name);
        return go;
    }

    LogCapture m_Console;
};
}

TEST_F(SendMessageQueueTest, MessagesFromFourThreadsArriveOnceEachInEachThreadsOrder)
{
    Receiver("Counter");
    std::vector<std::thread> senders;
    // Each of the four threads sends 100 messages such as "2.57", the thread and its running
    // number. How the threads interleave is open; the order within one thread is not.
    for (int thread = 0; thread < 4; ++thread)
        senders.emplace_back([thread] {
            for (int i = 0; i < 100; ++i)
                TavixSendMessage("Counter", "Count", (std::to_string(thread) + "." + std::to_string(i)).c_str());
        });
    // All senders are finished before the frame, so one delivery pass has to bring all 400.
    for (std::thread& sender : senders)
        sender.join();
    EXPECT_EQ(TakeCalls(), "") << "nothing before the frame";
    Frame(0.016);
    const std::string calls = TakeCalls();
    EXPECT_EQ(GetSendMessageQueue().GetCount(), 0);

    // The number expected next from each thread; a lost, doubled or swapped message makes the
    // comparison below fail.
    int next[4] = {0, 0, 0, 0};
    size_t start = 0;
    int received = 0;
    while (start < calls.size())
    {
        // The last call has no space after it, so find gives npos and min brings it back to the
        // end of the text; start then passes the size and the loop ends.
        const size_t end = std::min(calls.find(' ', start), calls.size());
        const std::string call = calls.substr(start, end - start);
        start = end + 1;
        if (call == "Render")
            continue;
        // One digit names the thread and a dot follows, so "3.42" splits into thread 3 and "42".
        // The assertion after it protects the index into next.
        const int thread = call[0] - '0';
        ASSERT_TRUE(thread >= 0 && thread < 4) << call;
        EXPECT_EQ(call.substr(2), std::to_string(next[thread])) << "thread " << thread;
        ++next[thread];
        ++received;
    }
    EXPECT_EQ(received, 400);
    Frame(0.016);
    EXPECT_EQ(TakeCalls(), "Render") << "each message once";
}

TEST_F(SendMessageQueueTest, MessagesNobodyReceivesPrintWhyAndAreDropped)
{
    GameObject* parent = Receiver("Parent");
    GameObject* child = Receiver("Sleeper");
    child->GetTransform().SetParent(&parent->GetTransform());
    child->SetActive(false);

    TavixSendMessage("Nobody", "Receive", "x");
    TavixSendMessage("Parent", "Missing", "x");
    // The path lookup finds active game objects only.
    TavixSendMessage("Parent/Sleeper", "Receive", "x");
    // A null path is accepted and reported with an empty name, which leaves the two spaces in the
    // last console line.
    TavixSendMessage(nullptr, "Receive", "x");
    // An empty text still arrives as an argument: the receiver logs an empty string and not null.
    TavixSendMessage("Parent", "Receive", "");
    Frame(0.016);
    EXPECT_EQ(TakeCalls(), "Receive(\"\") Render");
    EXPECT_EQ(m_Console.Text(), "SendMessage: object Nobody not found!\n"
                                "SendMessage: object Parent does not have receiver for function Missing!\n"
                                "SendMessage: object Parent/Sleeper not found!\n"
                                "SendMessage: object  not found!\n");
    EXPECT_EQ(GetSendMessageQueue().GetCount(), 0);
}

// The two messages sent from inside SendMore join the end of the queue, behind "second", and the
// running pass goes on until they are delivered too.
TEST_F(SendMessageQueueTest, AReceiverThatSendsIsAnsweredInTheSamePass)
{
    Receiver("Echo");
    TavixSendMessage("Echo", "SendMore", "first");
    TavixSendMessage("Echo", "Receive", "second");
    Frame(0.016);
    EXPECT_EQ(TakeCalls(), "SendMore(first) Receive(\"second\") Receive(\"later 1\") Receive(\"later 2\") Render");
    EXPECT_EQ(GetSendMessageQueue().GetCount(), 0);
}

TEST_F(SendMessageQueueTest, ArgumentsBecomeManagedValuesAndDeepNestingBecomesNull)
{
    Receiver("Values");
    SendMessageRecord records[4];
    for (SendMessageRecord& record : records)
    {
        record.objectPath = SendMessageString("Values", -1);
        record.methodName = SendMessageString("Receive", -1);
    }
    records[0].argument.type = SendMessageValue::kTypeInt;
    records[0].argument.intValue = -7;
    records[1].argument.type = SendMessageValue::kTypeFloat;
    records[1].argument.floatValue = 2.5f;
    records[2].argument.type = 9;  // no argument
    records[2].methodName = SendMessageString("Ping", -1);
    // Eleven levels go one past the limit. Nine arrays keep their ints, 11 down to 3; the tenth
    // survives, but both of its elements, the int 2 and the innermost array, become null.
    records[3].argument = NestedArrays(11);
    GetSendMessageQueue().Push(records, 4);
    // The queue holds copies: the sender's records may go.
    for (SendMessageRecord& record : records)
        record = SendMessageRecord();
    Frame(0.016);
    EXPECT_EQ(TakeCalls(), "Receive(Int32 -7) Receive(Single 2.5) Ping "
                           "Receive([Int32 11,[Int32 10,[Int32 9,[Int32 8,[Int32 7,[Int32 6,[Int32 5,[Int32 4,"
                           "[Int32 3,[null,null]]]]]]]]]]) Render")
        << "the tenth level's values are the eleventh conversion deep";
}

// A length of -1 takes the text up to its terminator. Empty and null input both leave no buffer,
// so GetBuffer gives null where GetText gives "".
TEST(SendMessageString, CopiesOwnTheirTextAndEmptyMeansNull)
{
    const SendMessageString cut("abcdef", 3);
    EXPECT_STREQ(cut.GetBuffer(), "abc");
    EXPECT_EQ(cut.GetLength(), 3u);
    SendMessageString copy = cut;
    EXPECT_NE(copy.GetBuffer(), cut.GetBuffer());
    EXPECT_STREQ(copy.GetBuffer(), "abc");
    EXPECT_EQ(SendMessageString(nullptr, -1).GetBuffer(), nullptr);
    EXPECT_EQ(SendMessageString("", -1).GetBuffer(), nullptr);
    EXPECT_STREQ(SendMessageString("", -1).GetText(), "");
    EXPECT_EQ(SendMessageString("xyz", -1).GetLength(), 3u);
}

TEST_F(SendMessageQueueTest, AnEmptyPassAndAQuietDispatchAllocateNothing)
{
    Receiver("Warm");
    // One delivered message first, so that whatever is allocated on first use is already there
    // when the count is taken.
    TavixSendMessage("Warm", "Count", "warm");
    Frame(0.016);
    TakeCalls();
    // The loop holds no assertions or string work of its own, so any rise in the count comes from
    // the two calls under test.
    const uint64_t before = GetMemoryManager().GetHeapAllocationCount();
    for (int i = 0; i < 100; ++i)
    {
        DeliverSendMessageQueue();
        TavixDispatchShellEvents();
    }
    EXPECT_EQ(GetMemoryManager().GetHeapAllocationCount(), before);
}
