#pragma once
// The main-thread message loop: code on other threads (platform callbacks,
// advertising and notification handlers) must not call into the engine or
// the script runtime directly; it posts a small job here, and the player
// loop runs every posted job once per frame on the main thread.
//
// Threads: Post from any thread, any number at once, without a lock (a
// lock-free queue with a pool of spare nodes: posting allocates a node only
// when the pool is empty). RunAll only on the main thread. Jobs run in
// posting order per posting thread.
//
//   GetMessageLoop()->Post(TAVIX_NEW(MessageLoopJobTypes::MessageLoopJob0<void (*)()>, kMemMessageLoop)(&Fn));
//   PostToMainThread(&Fn);                   // the same
//   PostToMainThread(&OnText, text, true);   // fn(const std::string&, bool)

#include "Runtime/Allocator/MemoryMacros.h"

#include <string>
#include <utility>

class AtomicQueue;
class AtomicStack;

namespace MessageLoopJobTypes
{
// A job allocated under kMemMessageLoop; the loop runs it once, then
// destroys and frees it.
class MessageLoopJob
{
public:
    virtual ~MessageLoopJob() {}
    virtual void Execute() = 0;
};

template<class Function>
class MessageLoopJob0;

template<>
class MessageLoopJob0<void (*)()> : public MessageLoopJob
{
public:
    explicit MessageLoopJob0(void (*function)()) : m_Function(function) {}
    void Execute() override { m_Function(); }

private:
    void (*m_Function)();
};

template<class Function, class Argument1, class Argument2>
class MessageLoopJob2 : public MessageLoopJob
{
public:
    MessageLoopJob2(Function function, Argument1 argument1, Argument2 argument2)
        : m_Function(function), m_Argument1(std::move(argument1)), m_Argument2(std::move(argument2))
    {
    }
    void Execute() override { m_Function(m_Argument1, m_Argument2); }

private:
    Function m_Function;
    Argument1 m_Argument1;
    Argument2 m_Argument2;
};
}

class MessageLoop
{
public:
    // Creates the queue and a pool of 8 spare nodes.
    MessageLoop();
    // Jobs still queued are destroyed without running; every node is freed.
    ~MessageLoop();
    MessageLoop(const MessageLoop&) = delete;
    MessageLoop& operator=(const MessageLoop&) = delete;

    // Any thread. The loop owns the job from here on.
    void Post(MessageLoopJobTypes::MessageLoopJob* job);
    // Main thread: runs queued jobs until the queue is empty, including jobs
    // posted while it runs.
    void RunAll();

    // Nodes waiting in the spare pool (for tests and statistics; racy while
    // other threads post).
    int GetPooledNodeCount() const;

private:
    AtomicQueue* m_Queue;
    AtomicStack* m_NodePool;
};

// The process-wide loop; null before run-time initialisation and after
// clean-up.
MessageLoop* GetMessageLoop();

// Posts fn() to the main thread. False when there is no loop (the job is
// not posted).
bool PostToMainThread(void (*function)());
bool PostToMainThread(void (*function)(const std::string&, bool), const std::string& text, bool flag);
