#pragma once
// Counting semaphore over a POSIX unnamed semaphore. Any thread may signal or
// wait; Create, Reset and Destroy belong to the owner while nobody waits.

#include <semaphore.h>

class Semaphore
{
public:
    // Created with count 0.
    Semaphore() { Create(); }
    ~Semaphore() { Destroy(); }
    Semaphore(const Semaphore&) = delete;
    Semaphore& operator=(const Semaphore&) = delete;

    // Creates the semaphore with count 0 (a created one is destroyed first).
    void Create();
    // Destroys the semaphore; waiting or signalling afterwards does nothing.
    void Destroy();
    // Destroys it and creates it again with count 0 (pending signals are dropped).
    void Reset();

    // Waits without time-out until the count is above 0 and takes one.
    void WaitForSignal();
    // Takes one when the count is above 0 without waiting; true when taken.
    bool TryWait();
    // Adds one to the count, waking one waiter.
    void Signal();

    bool IsValid() const { return m_Created; }

private:
    sem_t m_Semaphore;
    bool m_Created = false;
};
