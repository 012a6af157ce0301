/*
 * Keeps the latest sensor readings pushed in by the host for others to read. Motion, location and
 * heading are records that each report overwrites, while acceleration samples gather in a
 * fixed-size queue under a mutex. That queue is tied to the input frame number: the first sample
 * to see a new number empties it. Joystick calls keep nothing here and go straight to the input
 * manager.
 */
#include "Runtime/Input/SensorInput.h"

#include <string>

#include "Runtime/Input/InputManager.h"
#include "Runtime/Input/KeyNames.h"
#include "Runtime/Input/TouchInput.h"
#include "Runtime/Threads/Mutex.h"

namespace
{
const MotionState kMotionAtStart = {{0, 0, 0}, {0, 0, 0}, {0, 0, 0}, {0, 0, 0}, {0, 0, 0, 1}};

MotionState s_Motion = kMotionAtStart;
LocationRecord s_Location = {};
HeadingRecord s_Heading = {};

// The acceleration queue and its companions, all under s_AccelerationMutex.
struct AccelerationQueue
{
    AccelerationSample samples[kMaxAccelerationSamples];
    int32_t count = 0;
    Vector3Sample last = {0, 0, 0};
    // Negative means that no sample has arrived yet, which gives the next one a delta of 0.
    double lastSampleTime = -1.0;
    uint32_t frame = 0;
};

// Created on first use, so the lock exists however early a sample arrives.
Mutex& AccelerationMutex()
{
    static Mutex mutex;
    return mutex;
}

AccelerationQueue s_Acceleration;

// The caller must hold AccelerationMutex. lastSampleTime is kept, so the first sample of a new
// frame still measures its delta from the last one of the frame before.
void ClearAccelerationQueueLocked()
{
    s_Acceleration.count = 0;
    s_Acceleration.last = {0, 0, 0};
}
}  // namespace

void TavixSetGyroRotationRate(int32_t, float x, float y, float z) { s_Motion.rotationRate = {x, y, z}; }
void TavixSetGyroRotationRateUnbiased(int32_t, float x, float y, float z) { s_Motion.rotationRateUnbiased = {x, y, z}; }
void TavixSetGravity(int32_t, float x, float y, float z) { s_Motion.gravity = {x, y, z}; }
void TavixSetUserAcceleration(int32_t, float x, float y, float z) { s_Motion.userAcceleration = {x, y, z}; }

void TavixSetAttitude(int32_t, float x, float y, float z, float w)
{
    s_Motion.attitude[0] = x;
    s_Motion.attitude[1] = y;
    s_Motion.attitude[2] = z;
    s_Motion.attitude[3] = w;
}

const MotionState& TavixGetMotionState() { return s_Motion; }

void TavixDidAccelerate(float x, float y, float z, double timestamp)
{
    Mutex::AutoLock lock(AccelerationMutex());
    const uint32_t frame = TavixGetInputFrame();
    // The samples of one frame replace those of the frame before.
    if (s_Acceleration.frame != frame)
        ClearAccelerationQueueLocked();
    // Subtracted in double and only then narrowed, because a large timestamp in a float would lose
    // the small difference. Timestamps 10.00 and 10.02 give 0.02, even if a frame change emptied
    // the queue in between.
    const float deltaTime = s_Acceleration.lastSampleTime > 0.0 ? float(timestamp - s_Acceleration.lastSampleTime) : 0.0f;
    // A full queue drops the sample, yet the lines below still record it as the latest, so
    // TavixGetLastAcceleration stays current and the next delta counts from it.
    if (s_Acceleration.count < kMaxAccelerationSamples)
        s_Acceleration.samples[s_Acceleration.count++] = {x, y, z, deltaTime};
    s_Acceleration.last = {x, y, z};
    s_Acceleration.lastSampleTime = timestamp;
    s_Acceleration.frame = frame;
}

void TavixClearAccelerationQueue()
{
    Mutex::AutoLock lock(AccelerationMutex());
    ClearAccelerationQueueLocked();
}

int32_t TavixGetAccelerationSamples(AccelerationSample* samples, int32_t capacity)
{
    Mutex::AutoLock lock(AccelerationMutex());
    for (int32_t i = 0; i < s_Acceleration.count && i < capacity; ++i)
        samples[i] = s_Acceleration.samples[i];
    // May exceed capacity, so a caller must not read past its own buffer on the strength of this
    // number. With capacity 0 the buffer is never touched and only the size is answered.
    return s_Acceleration.count;
}

// Copied out under the lock, so x, y and z belong to the same sample.
Vector3Sample TavixGetLastAcceleration()
{
    Mutex::AutoLock lock(AccelerationMutex());
    return s_Acceleration.last;
}

void TavixSetLastLocation(double timestamp, float latitude, float longitude, float altitude,
                          float horizontalAccuracy, float verticalAccuracy)
{
    s_Location = {timestamp, latitude, longitude, altitude, horizontalAccuracy, verticalAccuracy};
}

void TavixSetLastHeading(float magneticHeading, float trueHeading, float rawX, float rawY, float rawZ, double timestamp)
{
    s_Heading = {magneticHeading, trueHeading, 0.0f, rawX, rawY, rawZ, timestamp};
}

LocationRecord TavixGetLastLocation() { return s_Location; }
HeadingRecord TavixGetLastHeading() { return s_Heading; }

void TavixSetJoystickAxis(int32_t joystick, int32_t axis, float value)
{
    if (InputManager* input = GetInputManagerPtr())
        input->SetJoystickPosition(joystick, axis, value);
}

void TavixSetJoystickButton(int32_t keyCode, bool pressed)
{
    if (InputManager* input = GetInputManagerPtr())
        input->SetKeyState(keyCode, pressed);
}

int32_t TavixKeyCodeFromName(const char* name)
{
    // Tested before the conversion, since building a std::string from a null pointer is undefined.
    if (name == nullptr || name[0] == '\0')
        return 0;
    return StringToKey(std::string(name));
}

void TavixResetSensorState()
{
    s_Motion = kMotionAtStart;
    s_Location = {};
    s_Heading = {};
    Mutex::AutoLock lock(AccelerationMutex());
    ClearAccelerationQueueLocked();
    // Goes further than a plain clear: forgetting the time makes the next sample start with a
    // delta of 0 instead of a gap reaching back before the reset.
    s_Acceleration.lastSampleTime = -1.0;
    s_Acceleration.frame = 0;
}
