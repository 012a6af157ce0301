/*
 * Waiting, signalling and destroying all check m_Created first, so after a failed sem_init they
 * return at once instead of blocking.
 */
#include "Runtime/Threads/Semaphore.h"

#include <cerrno>

void Semaphore::Create()
{
    // POSIX leaves initialising a live semaphore again undefined.
    Destroy();
    m_Created = sem_init(&m_Semaphore, 0, 0) == 0;
}

void Semaphore::Destroy()
{
    if (!m_Created)
        return;
    sem_destroy(&m_Semaphore);
    m_Created = false;
}

void Semaphore::Reset()
{
    Create();
}

void Semaphore::WaitForSignal()
{
    if (!m_Created)
        return;
    // A signal handler interrupting the wait must not count as a signal.
    while (sem_wait(&m_Semaphore) != 0 && errno == EINTR)
    {
    }
}

bool Semaphore::TryWait()
{
    if (!m_Created)
        return false;
    // Zero count fails with EAGAIN, which gives false.
    return sem_trywait(&m_Semaphore) == 0;
}

void Semaphore::Signal()
{
    if (m_Created)
        sem_post(&m_Semaphore);
}
