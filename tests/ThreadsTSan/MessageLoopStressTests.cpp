// Several threads post to the message loop while the test thread runs it.
#include "Runtime/Threads/MessageLoop.h"
#include "tests/Threads/ThreadTestUtilities.h"

#include <gtest/gtest.h>

#include <atomic>
#include <vector>

namespace
{
// Jobs write this inside RunAll and the test reads it once the loop has been drained, so plain
// integers are enough. lastSequence has to start at -1, because the first job of each poster
// carries 0 and is compared with the last value plus one.
struct Tally
{
    std::vector<int> lastSequence;
    std::vector<int> counts;
    int orderErrors = 0;
};

class SequenceJob : public MessageLoopJobTypes::MessageLoopJob
{
public:
    SequenceJob(Tally* tally, int poster, int sequence) : m_Tally(tally), m_Poster(poster), m_Sequence(sequence) {}
    void Execute() override
    {
        // Runs on the thread calling RunAll only: no lock needed.
        if (m_Sequence != m_Tally->lastSequence[m_Poster] + 1)
            m_Tally->orderErrors++;
        // Stored after a mismatch too, so one gap counts once: if 6 follows 4, that is one error
        // and 7 then matches again.
        m_Tally->lastSequence[m_Poster] = m_Sequence;
        m_Tally->counts[m_Poster]++;
    }

private:
    Tally* m_Tally;
    int m_Poster;
    int m_Sequence;
};
}

TEST(MessageLoop, StressPostersOnManyThreadsWhileTheMainThreadRuns)
{
    const int kPosters = 4;
    const int kPerPoster = 3000;
    MessageLoop loop;
    Tally tally;
    tally.lastSequence.assign(kPosters, -1);
    tally.counts.assign(kPosters, 0);
    std::atomic<int> postersDone{0};

    std::vector<std::unique_ptr<Thread>> threads;
    struct Context { MessageLoop* loop; Tally* tally; std::atomic<int>* done; int poster; };
    std::vector<Context> contexts;
    // Each thread keeps a pointer to its element, so the vector must not reallocate while later
    // posters are added.
    contexts.reserve(kPosters);
    for (int poster = 0; poster < kPosters; ++poster)
    {
        contexts.push_back({ &loop, &tally, &postersDone, poster });
        threads.emplace_back(new Thread());
        ASSERT_TRUE(threads.back()->Run(
            [](void* data) -> void* {
                Context* context = static_cast<Context*>(data);
                for (int i = 0; i < kPerPoster; ++i)
                    context->loop->Post(TAVIX_NEW(SequenceJob, kMemMessageLoop)(context->tally, context->poster, i));
                (*context->done)++;
                return nullptr;
            },
            &contexts.back()));
    }
    while (postersDone.load() < kPosters)
        loop.RunAll();
    // The last posts and the final increment can land after a RunAll has returned but before the
    // condition is tested again. This extra run executes those jobs.
    loop.RunAll();
    for (auto& thread : threads)
        thread->WaitForExit();

    EXPECT_EQ(tally.orderErrors, 0);
    for (int poster = 0; poster < kPosters; ++poster)
        EXPECT_EQ(tally.counts[poster], kPerPoster) << poster;
}
