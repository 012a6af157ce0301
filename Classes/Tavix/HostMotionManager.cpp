/*
 * Queues acceleration samples on the main thread and hands them to the handler on a worker thread,
 * one at a time and in order. m_Mutex guards m_Pending, m_Delivering and m_Stop, and m_Changed
 * wakes both the worker and waitUntilDelivered, hence notify_all.
 */
#include "Classes/Tavix/HostMotionManager.h"

namespace
{
HostMotionSource s_Source;
}

HostMotionSource& GetHostMotionSource() { return s_Source; }
void ResetHostMotionSource() { s_Source = HostMotionSource(); }

HostMotionManager::~HostMotionManager() { stopAccelerometerUpdates(); }

void HostMotionManager::startAccelerometerUpdates(HostAccelerometerHandler handler)
{
    // A second start is ignored and the first handler stays.
    if (handler == nullptr || m_Handler != nullptr)
        return;
    // Written before the thread exists, so the worker sees them without the lock.
    m_Handler = handler;
    m_Stop = false;
    m_Thread = std::thread([this] { DeliverSamples(); });
}

void HostMotionManager::stopAccelerometerUpdates()
{
    if (m_Handler == nullptr)
        return;
    {
        std::lock_guard<std::mutex> lock(m_Mutex);
        m_Stop = true;
        m_Pending.clear();
    }
    m_Changed.notify_all();
    // Waits for a handler call in progress, so the handler must not stop the manager itself.
    // m_Handler is cleared only afterwards because the worker reads it without the lock.
    m_Thread.join();
    m_Handler = nullptr;
}

const HostGyroData* HostMotionManager::gyroData() const
{
    return m_GyroActive && s_Source.hasGyroData ? &s_Source.gyro : nullptr;
}

const HostDeviceMotion* HostMotionManager::deviceMotion() const
{
    return m_DeviceMotionActive && s_Source.hasDeviceMotion ? &s_Source.deviceMotion : nullptr;
}

void HostMotionManager::pushAcceleration(double x, double y, double z, double timestamp)
{
    if (m_Handler == nullptr)
        return;
    {
        std::lock_guard<std::mutex> lock(m_Mutex);
        HostAccelerometerData data;
        data.acceleration = {x, y, z};
        data.timestamp = timestamp;
        m_Pending.push_back(data);
    }
    m_Changed.notify_all();
}

void HostMotionManager::waitUntilDelivered()
{
    std::unique_lock<std::mutex> lock(m_Mutex);
    m_Changed.wait(lock, [this] { return m_Stop || (m_Pending.empty() && !m_Delivering); });
}

void HostMotionManager::DeliverSamples()
{
    std::unique_lock<std::mutex> lock(m_Mutex);
    for (;;)
    {
        m_Changed.wait(lock, [this] { return m_Stop || !m_Pending.empty(); });
        if (m_Stop)
            return;
        const HostAccelerometerData data = m_Pending.front();
        m_Pending.pop_front();
        // The queue may already be empty while the handler runs unlocked; this flag keeps
        // waitUntilDelivered waiting until it returns.
        m_Delivering = true;
        lock.unlock();
        m_Handler(data);
        lock.lock();
        m_Delivering = false;
        m_Changed.notify_all();
    }
}
