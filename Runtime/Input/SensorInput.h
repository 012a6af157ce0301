#pragma once
// What the host's sensors, game pads and location services hand the engine:
// the motion state, the acceleration samples of the current input frame, the
// last location and heading, and joystick axes and buttons (passed on to
// the input manager).
//
// Main thread, except TavixDidAccelerate: samples arrive on the sensor
// source's own thread, so the acceleration queue and its companions sit
// under one recursive mutex (the only host-fed state with a lock).

#include <cstdint>

struct Vector3Sample
{
    float x, y, z;
};

struct MotionState
{
    Vector3Sample rotationRate;          // gyroscope, raw
    Vector3Sample rotationRateUnbiased;  // from device motion
    Vector3Sample gravity;
    Vector3Sample userAcceleration;
    float attitude[4];                   // quaternion x, y, z, w
};

struct AccelerationSample
{
    float x, y, z;
    float deltaTime;
};

struct LocationRecord
{
    double timestamp;  // seconds since 1970
    float latitude, longitude, altitude;
    float horizontalAccuracy, verticalAccuracy;
};

struct HeadingRecord
{
    float magneticHeading, trueHeading;
    float accuracy;  // not reported by the host; stays 0
    float rawX, rawY, rawZ;
    double timestamp;  // seconds since 1970
};

enum { kMaxAccelerationSamples = 120 };

// The gyroscope index is ignored: there is one gyroscope.
void TavixSetGyroRotationRate(int32_t gyro, float x, float y, float z);
void TavixSetGyroRotationRateUnbiased(int32_t gyro, float x, float y, float z);
void TavixSetGravity(int32_t gyro, float x, float y, float z);
void TavixSetUserAcceleration(int32_t gyro, float x, float y, float z);
void TavixSetAttitude(int32_t gyro, float x, float y, float z, float w);
const MotionState& TavixGetMotionState();

// Queues a sample for the current input frame (any thread): the first
// sample of a new frame replaces the previous frame's samples; the delta
// time is measured from the previous sample (0 for the first); past 120
// samples in one frame a sample is not queued.
void TavixDidAccelerate(float x, float y, float z, double timestamp);
void TavixClearAccelerationQueue();
// Copies at most capacity samples of the queue; answers the queue's size.
int32_t TavixGetAccelerationSamples(AccelerationSample* samples, int32_t capacity);
Vector3Sample TavixGetLastAcceleration();

void TavixSetLastLocation(double timestamp, float latitude, float longitude, float altitude,
                          float horizontalAccuracy, float verticalAccuracy);
void TavixSetLastHeading(float magneticHeading, float trueHeading, float rawX, float rawY, float rawZ, double timestamp);
LocationRecord TavixGetLastLocation();
HeadingRecord TavixGetLastHeading();

// Game pads through the input manager (nothing without one).
void TavixSetJoystickAxis(int32_t joystick, int32_t axis, float value);
void TavixSetJoystickButton(int32_t keyCode, bool pressed);
// The key code of a key or button name; 0 for null, empty or unknown names.
int32_t TavixKeyCodeFromName(const char* name);

// Every motion value back to its start (zeros, identity attitude), the
// location and heading cleared (tests and engine start).
void TavixResetSensorState();
