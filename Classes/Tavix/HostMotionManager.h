#pragma once
// The host's motion source: a scripted stand-in for the device's motion
// hardware. What it offers (accelerometer, gyroscope, device motion) and
// the values it reports are set by the host's input file or by tests;
// acceleration samples pushed into it are delivered to the accelerometer
// handler on the source's own thread, as a device delivers them on its
// motion queue.
//
// The manager's calls are main-thread calls; the handler runs on the
// source's thread.

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <mutex>
#include <thread>

struct HostMotionVector
{
    double x = 0.0, y = 0.0, z = 0.0;
};

struct HostAccelerometerData
{
    HostMotionVector acceleration;
    double timestamp = 0.0;  // seconds
};

struct HostGyroData
{
    HostMotionVector rotationRate;
};

struct HostDeviceMotion
{
    double attitude[4] = {0.0, 0.0, 0.0, 1.0};  // quaternion x, y, z, w
    HostMotionVector rotationRate;
    HostMotionVector userAcceleration;
    HostMotionVector gravity;
};

// What the scripted source offers and reports (main thread).
struct HostMotionSource
{
    bool accelerometerAvailable = true;
    bool gyroAvailable = true;
    bool deviceMotionAvailable = true;
    bool hasGyroData = false;
    bool hasDeviceMotion = false;
    HostGyroData gyro;
    HostDeviceMotion deviceMotion;
};
HostMotionSource& GetHostMotionSource();
void ResetHostMotionSource();

typedef void (*HostAccelerometerHandler)(const HostAccelerometerData& data);

class HostMotionManager
{
public:
    HostMotionManager() = default;
    ~HostMotionManager();
    HostMotionManager(const HostMotionManager&) = delete;
    HostMotionManager& operator=(const HostMotionManager&) = delete;

    bool isAccelerometerAvailable() const { return GetHostMotionSource().accelerometerAvailable; }
    bool isGyroAvailable() const { return GetHostMotionSource().gyroAvailable; }
    bool isDeviceMotionAvailable() const { return GetHostMotionSource().deviceMotionAvailable; }

    void startGyroUpdates() { m_GyroActive = true; }
    void stopGyroUpdates() { m_GyroActive = false; }
    void setGyroUpdateInterval(double seconds) { m_GyroInterval = seconds; }
    void startDeviceMotionUpdates() { m_DeviceMotionActive = true; }
    void stopDeviceMotionUpdates() { m_DeviceMotionActive = false; }
    void setDeviceMotionUpdateInterval(double seconds) { m_DeviceMotionInterval = seconds; }
    // Starts the source's thread, which hands every pushed sample to handler.
    void startAccelerometerUpdates(HostAccelerometerHandler handler);
    void stopAccelerometerUpdates();
    void setAccelerometerUpdateInterval(double seconds) { m_AccelerometerInterval = seconds; }

    bool isGyroActive() const { return m_GyroActive; }
    bool isDeviceMotionActive() const { return m_DeviceMotionActive; }
    bool isAccelerometerActive() const { return m_Handler != nullptr; }
    double accelerometerUpdateInterval() const { return m_AccelerometerInterval; }
    double gyroUpdateInterval() const { return m_GyroInterval; }

    // The latest readings; null when not running or the source has none.
    const HostGyroData* gyroData() const;
    const HostDeviceMotion* deviceMotion() const;

    // The scripted samples: queued by the host, delivered on the source's
    // thread (dropped while the accelerometer is off).
    void pushAcceleration(double x, double y, double z, double timestamp);
    // Waits until every pushed sample was handled (tests, frame boundaries).
    void waitUntilDelivered();

private:
    void DeliverSamples();

    bool m_GyroActive = false;
    bool m_DeviceMotionActive = false;
    double m_GyroInterval = 0.0;
    double m_DeviceMotionInterval = 0.0;
    double m_AccelerometerInterval = 0.0;
    HostAccelerometerHandler m_Handler = nullptr;

    std::mutex m_Mutex;
    std::condition_variable m_Changed;
    std::deque<HostAccelerometerData> m_Pending;
    bool m_Delivering = false;
    bool m_Stop = false;
    std::thread m_Thread;
};
