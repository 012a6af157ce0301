/*
 * Posts jobs to a MessageLoop and checks, on one thread, the order they run in, how the node pool
 * empties and refills, and that jobs still queued at destruction are deleted without running. Jobs
 * report through file-level pointers and variables, so a test points s_Ran or s_Loop at its own
 * locals before RunAll. Those pointers dangle once the test returns, so a new test must set them
 * again first.
 */
#include "Runtime/Threads/MessageLoop.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{
std::vector<int>* s_Ran = nullptr;

class RecordJob : public MessageLoopJobTypes::MessageLoopJob
{
public:
    RecordJob(int value, int* destroyed = nullptr) : m_Value(value), m_Destroyed(destroyed) {}
    ~RecordJob() override
    {
        if (m_Destroyed != nullptr)
            ++*m_Destroyed;
    }
    void Execute() override { s_Ran->push_back(m_Value); }

private:
    int m_Value;
    int* m_Destroyed;
};

MessageLoop* s_Loop = nullptr;
void PostsAnother()
{
    // Records 1 before posting, so the 2 reaches the list only if RunAll also takes jobs queued
    // while it is running.
    s_Ran->push_back(1);
    s_Loop->Post(TAVIX_NEW(RecordJob, kMemMessageLoop)(2));
}

std::string s_Text;
bool s_Flag = false;
void TakeTextAndFlag(const std::string& text, bool flag)
{
    s_Text = text;
    s_Flag = flag;
}
}

TEST(MessageLoop, RunsJobsInOrderAndReusesNodesAfterAllocatingExtraOnes)
{
    std::vector<int> ran;
    s_Ran = &ran;
    MessageLoop loop;
    EXPECT_EQ(loop.GetPooledNodeCount(), 8);
    for (int i = 0; i < 10; ++i)
        loop.Post(TAVIX_NEW(RecordJob, kMemMessageLoop)(i));
    // The first eight posts drain the pool and the last two find it empty, so the count stays at
    // 0.
    EXPECT_EQ(loop.GetPooledNodeCount(), 0) << "two more nodes were allocated";
    loop.RunAll();
    EXPECT_EQ(ran, (std::vector<int>{ 0, 1, 2, 3, 4, 5, 6, 7, 8, 9 }));
    // Ten nodes in the pool now: the queue keeps one node as its dummy.
    EXPECT_EQ(loop.GetPooledNodeCount(), 10);
    for (int i = 0; i < 10; ++i)
        loop.Post(TAVIX_NEW(RecordJob, kMemMessageLoop)(i));
    loop.RunAll();
    EXPECT_EQ(loop.GetPooledNodeCount(), 10) << "later posts reuse the pooled nodes";
    loop.RunAll(); // empty: nothing happens
    EXPECT_EQ(ran.size(), 20u);
}

TEST(MessageLoop, AJobPostedByAJobRunsInTheSameRun)
{
    std::vector<int> ran;
    s_Ran = &ran;
    MessageLoop loop;
    s_Loop = &loop;
    loop.Post(TAVIX_NEW(MessageLoopJobTypes::MessageLoopJob0<void (*)()>, kMemMessageLoop)(&PostsAnother));
    loop.RunAll();
    EXPECT_EQ(ran, (std::vector<int>{ 1, 2 }));
}

TEST(MessageLoop, TwoArgumentJobsCarryTheirCopies)
{
    MessageLoop loop;
    std::string text = "campaign available";
    // The function takes a reference, but the job type names std::string by value, so changing the
    // local text after Post must not reach the job.
    typedef MessageLoopJobTypes::MessageLoopJob2<void (*)(const std::string&, bool), std::string, bool> Job;
    loop.Post(TAVIX_NEW(Job, kMemMessageLoop)(&TakeTextAndFlag, text, true));
    text = "changed after posting";
    loop.RunAll();
    EXPECT_EQ(s_Text, "campaign available");
    EXPECT_TRUE(s_Flag);
}

TEST(MessageLoop, JobsLeftAtDestructionAreDestroyedWithoutRunning)
{
    std::vector<int> ran;
    s_Ran = &ran;
    int destroyed = 0;
    {
        MessageLoop loop;
        for (int i = 0; i < 3; ++i)
            loop.Post(TAVIX_NEW(RecordJob, kMemMessageLoop)(i, &destroyed));
    }
    EXPECT_TRUE(ran.empty());
    EXPECT_EQ(destroyed, 3);
}
