/*
 * Links single-job groups through their queue nodes into a private chain, which KickJobs submits
 * whole once the batch size is reached, on demand or at destruction. Until then no worker can take
 * these jobs, though their fences are already handed out.
 */
#include "Runtime/Jobs/JobBatchDispatcher.h"

#include "Runtime/Jobs/JobQueue.h"
#include "Runtime/Jobs/Jobs.h"
#include "Runtime/Threads/AtomicNode.h"
#include "Runtime/Threads/CurrentThread.h"

JobBatchDispatcher::JobBatchDispatcher(int32_t kindFlags, int32_t batchSize, JobQueue* queue)
    : m_Queue(queue != nullptr ? queue : &GetJobQueue())
{
    if ((kindFlags & 2) == 0)
        m_DefaultDependency = m_Queue->GetRootFence();
    if (batchSize == kBatchSizeWorkerCount)
        batchSize = m_Queue->GetWorkerCount() > 0 ? m_Queue->GetWorkerCount() : 1;
    else if (batchSize == 0 || batchSize < kBatchSizeWorkerCount)
        batchSize = 1;
    m_BatchSize = batchSize;
}

JobBatchDispatcher::~JobBatchDispatcher() { KickJobs(); }

void JobBatchDispatcher::ScheduleJobDepends(JobFence& fence, JobFunc function, void* userData, JobFence dependency)
{
    if (!fence.IsEmpty())
    {
        m_Queue->WaitForJobGroup(fence, CurrentThread::IsMainThread());
        fence.Clear();
    }
    JobGroup* group = m_Queue->CreateSingleJobGroup(function, userData,
                                                    dependency.IsEmpty() ? m_DefaultDependency : dependency);
    AtomicNode* node = JobQueue::GetQueueNode(group);
    // The new node becomes the tail, so its link must end the chain.
    node->SetNext(nullptr);
    if (m_Last != nullptr)
        m_Last->SetNext(node);
    else
        m_First = node;
    m_Last = node;
    fence = JobQueue::FenceForGroup(group);
    ++m_JobCount;
    if (m_BatchSize != kBatchSizeNever && m_JobCount >= m_BatchSize)
        KickJobs();
}

void JobBatchDispatcher::KickJobs()
{
    if (m_JobCount == 0)
        return;
    m_Queue->SubmitQueuedChain(m_First, m_Last, m_JobCount);
    // The submitted nodes now belong to the queue; the next job must start a fresh chain.
    m_First = m_Last = nullptr;
    m_JobCount = 0;
}
