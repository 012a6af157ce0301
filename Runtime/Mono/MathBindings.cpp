// The native side of TavixEngine.Quaternion's rotations and of
// TavixEngine.Random: pure functions over the values the script passes by
// address, on the engine's maths and its process-wide generator.
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Math/FloatConversion.h"
#include "Runtime/Math/Matrix3x3.h"
#include "Runtime/Math/Quaternion.h"
#include "Runtime/Math/Random.h"
#include "artifacts/generated/common/runtime/InternalCallPrototypes.h"

void Quaternion_INTERNAL_CALL_AngleAxis(float angle, Vector3f* axis, Quaternionf* value)
{
    const float length = Magnitude(*axis);
    if (length > 0.000001f)
        *value = AxisAngleToQuaternion(*axis / length, Deg2Rad(angle));
    else
        *value = Quaternionf::identity();
}

void Quaternion_INTERNAL_CALL_LookRotation(Vector3f* forward, Vector3f* upwards, Quaternionf* value)
{
    Quaternionf rotation = Quaternionf::identity();
    if (!LookRotationToQuaternion(*forward, *upwards, rotation))
    {
        // Up parallel to the view: turn the z axis onto it by the shortest arc.
        const float length = Magnitude(*forward);
        if (length > 0.00001f)
        {
            Matrix3x3f matrix;
            matrix.SetFromToRotation(Vector3f(0.0f, 0.0f, 1.0f), *forward / length);
            MatrixToQuaternion(matrix, rotation);
            rotation = NormalizeSafe(rotation);
        }
        else
        {
            LogString("Look rotation viewing vector is zero");
        }
    }
    *value = rotation;
}

void Quaternion_INTERNAL_CALL_Slerp(Quaternionf* a, Quaternionf* b, float t, Quaternionf* value)
{
    // NaN stays NaN, as the scripts' clamps leave it.
    const float clamped = t < 0.0f ? 0.0f : (t > 1.0f ? 1.0f : t);
    *value = Slerp(*a, *b, clamped);
}

void Quaternion_INTERNAL_CALL_Inverse(Quaternionf* rotation, Quaternionf* value)
{
    *value = Inverse(*rotation);
}

void Quaternion_INTERNAL_CALL_Internal_ToEulerRad(Quaternionf* rotation, Vector3f* value)
{
    *value = QuaternionToEuler(NormalizeSafe(*rotation), kEulerOrderZXY);
}

void Quaternion_INTERNAL_CALL_Internal_FromEulerRad(Vector3f* euler, Quaternionf* value)
{
    *value = EulerToQuaternion(*euler, kEulerOrderZXY);
}

float Random_Range(float min, float max)
{
    return RandomRange(GetGlobalRandom(), min, max);
}

int32_t Random_RandomRangeInt(int32_t min, int32_t max)
{
    return RandomRange(GetGlobalRandom(), min, max);
}
