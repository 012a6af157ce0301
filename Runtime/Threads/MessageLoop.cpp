#include "Runtime/Threads/MessageLoop.h"

#include "Runtime/Threads/AtomicQueue.h"
#include "Runtime/Threads/AtomicStack.h"
#include "Runtime/Utilities/RuntimeStatic.h"

namespace
{
const int kInitialNodeCount = 8;

AtomicNode* NewNode()
{
    return static_cast<AtomicNode*>(TAVIX_MALLOC_ALIGNED(kMemMessageLoop, sizeof(AtomicNode), 16));
}

RuntimeStatic<MessageLoop> s_MessageLoop(kMemMessageLoop, 16, "", "", kRuntimeStaticCreateAtInitialize, 0);
}

MessageLoop::MessageLoop()
    : m_Queue(CreateAtomicQueue())
    , m_NodePool(CreateAtomicStack())
{
    for (int i = 0; i < kInitialNodeCount; ++i)
    {
        if (AtomicNode* node = NewNode())
            m_NodePool->Push(node);
    }
}

MessageLoop::~MessageLoop()
{
    // Queued jobs are dropped unrun: their callers' state may be gone.
    while (AtomicNode* node = m_Queue->Dequeue())
    {
        TAVIX_DELETE(static_cast<MessageLoopJobTypes::MessageLoopJob*>(node->data[0]), kMemMessageLoop);
        m_NodePool->Push(node);
    }
    // Nodes circulate through the queue, so the pool may hold the queue's
    // first dummy and the queue one of ours: the owner search of the memory
    // manager frees each under whichever label it came from.
    while (AtomicNode* node = m_NodePool->Pop())
        TAVIX_FREE(kMemMessageLoop, node);
    DestroyAtomicQueue(m_Queue);
    DestroyAtomicStack(m_NodePool);
}

void MessageLoop::Post(MessageLoopJobTypes::MessageLoopJob* job)
{
    if (job == nullptr)
        return;
    AtomicNode* node = m_NodePool->Pop();
    if (node == nullptr)
        node = NewNode();
    if (node == nullptr)
    {
        // Reported by the memory manager; the job cannot be queued.
        TAVIX_DELETE(job, kMemMessageLoop);
        return;
    }
    node->data[0] = job;
    node->data[1] = nullptr;
    node->data[2] = nullptr;
    m_Queue->Enqueue(node);
}

void MessageLoop::RunAll()
{
    while (AtomicNode* node = m_Queue->Dequeue())
    {
        MessageLoopJobTypes::MessageLoopJob* job = static_cast<MessageLoopJobTypes::MessageLoopJob*>(node->data[0]);
        job->Execute();
        TAVIX_DELETE(job, kMemMessageLoop);
        m_NodePool->Push(node);
    }
}

int MessageLoop::GetPooledNodeCount() const
{
    // Counted by taking the chain and putting it back.
    AtomicNode* chain = m_NodePool->PopAll();
    if (chain == nullptr)
        return 0;
    int count = 1;
    AtomicNode* last = chain;
    while (AtomicNode* next = last->Next())
    {
        last = next;
        ++count;
    }
    m_NodePool->PushAll(chain, last);
    return count;
}

MessageLoop* GetMessageLoop()
{
    return s_MessageLoop.Get();
}

bool PostToMainThread(void (*function)())
{
    MessageLoop* loop = GetMessageLoop();
    if (loop == nullptr || function == nullptr)
        return false;
    loop->Post(TAVIX_NEW(MessageLoopJobTypes::MessageLoopJob0<void (*)()>, kMemMessageLoop)(function));
    return true;
}

bool PostToMainThread(void (*function)(const std::string&, bool), const std::string& text, bool flag)
{
    MessageLoop* loop = GetMessageLoop();
    if (loop == nullptr || function == nullptr)
        return false;
    typedef MessageLoopJobTypes::MessageLoopJob2<void (*)(const std::string&, bool), std::string, bool> Job;
    loop->Post(TAVIX_NEW(Job, kMemMessageLoop)(function, text, flag));
    return true;
}
