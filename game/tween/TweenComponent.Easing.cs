using System;
using TavixEngine;

// The easing curves: pure single-precision functions of a start value s, an
// end value e and the progress t. Only the linear and spring curves clamp t;
// the others extrapolate past the ends. Thresholds and constants are exact
// float literals, since the compiler folds constant expressions in double.
public partial class TweenComponent
{
    const float kHalfPi = MathF.PI / 2f;
    const float kTwoPi = 2f * MathF.PI;
    // The back curves' overshoot, and the in-out form's (overshoot x 1.525).
    const float kBackOvershoot = 1.70158f;
    const float kBackOvershootPlusOne = 2.70158f;
    const float kBackInOutOvershoot = 2.5949094f;
    const float kBackInOutOvershootPlusOne = 3.5949094f;
    // The elastic and punch curves' period; the elastic curves start a
    // quarter period in, their amplitude being the whole distance.
    const float kElasticPeriod = 0.3f;
    const float kElasticShift = 0.075f;

    // The curve of each EaseKind member 0-31, made once so that binding one
    // allocates nothing. Punch (32) is not here: jolts call CurvePunch.
    internal static readonly EaseFunction[] easeCurves =
    {
        CurveQuadraticIn, CurveQuadraticOut, CurveQuadraticInOut,
        CurveCubicIn, CurveCubicOut, CurveCubicInOut,
        CurveQuarticIn, CurveQuarticOut, CurveQuarticInOut,
        CurveQuinticIn, CurveQuinticOut, CurveQuinticInOut,
        CurveSineIn, CurveSineOut, CurveSineInOut,
        CurveExponentialIn, CurveExponentialOut, CurveExponentialInOut,
        CurveCircularIn, CurveCircularOut, CurveCircularInOut,
        CurveLinear, CurveSpring,
        CurveBounceIn, CurveBounceOut, CurveBounceInOut,
        CurveBackIn, CurveBackOut, CurveBackInOut,
        CurveElasticIn, CurveElasticOut, CurveElasticInOut
    };

    // The curve a member binds; null for Punch and for values outside the
    // enumeration.
    internal static EaseFunction EaseCurveOf(EaseKind kind)
    {
        uint index = (uint)kind;
        return index < (uint)easeCurves.Length ? easeCurves[index] : null;
    }

    public static float CurveLinear(float s, float e, float t)
    {
        return Mathf.Lerp(s, e, t);
    }

    // Degrees the shorter way round: the result may leave [0, 360).
    public static float CurveAngle(float s, float e, float t)
    {
        float d = e - s;
        if (d < -180f)
            return s + (360f - s + e) * t;
        if (d > 180f)
            return s - (360f - e + s) * t;
        return s + d * t;
    }

    public static float CurveSpring(float s, float e, float t)
    {
        float u = Mathf.Clamp01(t);
        float v = 1f - u;
        float k = (u + MathF.Sin(u * MathF.PI * (0.2f + 2.5f * u * u * u)) * MathF.Pow(v, 2.2f)) * (1f + 1.2f * v);
        return s + (e - s) * k;
    }

    public static float CurveQuadraticIn(float s, float e, float t)
    {
        return s + (e - s) * t * t;
    }

    public static float CurveQuadraticOut(float s, float e, float t)
    {
        return s - (e - s) * t * (t - 2f);
    }

    public static float CurveQuadraticInOut(float s, float e, float t)
    {
        float d = e - s;
        float w = 2f * t;
        if (w < 1f)
            return s + d / 2f * w * w;
        w -= 1f;
        return s - d / 2f * (w * (w - 2f) - 1f);
    }

    public static float CurveCubicIn(float s, float e, float t)
    {
        return s + (e - s) * t * t * t;
    }

    public static float CurveCubicOut(float s, float e, float t)
    {
        float w = t - 1f;
        return s + (e - s) * (w * w * w + 1f);
    }

    public static float CurveCubicInOut(float s, float e, float t)
    {
        float d = e - s;
        float w = 2f * t;
        if (w < 1f)
            return s + d / 2f * w * w * w;
        w -= 2f;
        return s + d / 2f * (w * w * w + 2f);
    }

    public static float CurveQuarticIn(float s, float e, float t)
    {
        return s + (e - s) * t * t * t * t;
    }

    public static float CurveQuarticOut(float s, float e, float t)
    {
        float w = t - 1f;
        return s - (e - s) * (w * w * w * w - 1f);
    }

    public static float CurveQuarticInOut(float s, float e, float t)
    {
        float d = e - s;
        float w = 2f * t;
        if (w < 1f)
            return s + d / 2f * w * w * w * w;
        w -= 2f;
        return s - d / 2f * (w * w * w * w - 2f);
    }

    public static float CurveQuinticIn(float s, float e, float t)
    {
        return s + (e - s) * t * t * t * t * t;
    }

    public static float CurveQuinticOut(float s, float e, float t)
    {
        float w = t - 1f;
        return s + (e - s) * (w * w * w * w * w + 1f);
    }

    public static float CurveQuinticInOut(float s, float e, float t)
    {
        float d = e - s;
        float w = 2f * t;
        if (w < 1f)
            return s + d / 2f * w * w * w * w * w;
        w -= 2f;
        return s + d / 2f * (w * w * w * w * w + 2f);
    }

    public static float CurveSineIn(float s, float e, float t)
    {
        float d = e - s;
        return s + d - d * MathF.Cos(t * kHalfPi);
    }

    public static float CurveSineOut(float s, float e, float t)
    {
        return s + (e - s) * MathF.Sin(t * kHalfPi);
    }

    public static float CurveSineInOut(float s, float e, float t)
    {
        return s - (e - s) / 2f * (MathF.Cos(MathF.PI * t) - 1f);
    }

    public static float CurveExponentialIn(float s, float e, float t)
    {
        return s + (e - s) * MathF.Pow(2f, 10f * (t - 1f));
    }

    public static float CurveExponentialOut(float s, float e, float t)
    {
        return s + (e - s) * (1f - MathF.Pow(2f, -10f * t));
    }

    public static float CurveExponentialInOut(float s, float e, float t)
    {
        float d = e - s;
        float w = 2f * t;
        if (w < 1f)
            return s + d / 2f * MathF.Pow(2f, 10f * (w - 1f));
        return s + d / 2f * (2f - MathF.Pow(2f, -10f * (w - 1f)));
    }

    public static float CurveCircularIn(float s, float e, float t)
    {
        return s - (e - s) * (MathF.Sqrt(1f - t * t) - 1f);
    }

    public static float CurveCircularOut(float s, float e, float t)
    {
        float w = t - 1f;
        return s + (e - s) * MathF.Sqrt(1f - w * w);
    }

    public static float CurveCircularInOut(float s, float e, float t)
    {
        float d = e - s;
        float w = 2f * t;
        if (w < 1f)
            return s - d / 2f * (MathF.Sqrt(1f - w * w) - 1f);
        w -= 2f;
        return s + d / 2f * (MathF.Sqrt(1f - w * w) + 1f);
    }

    // Four parabolas of falling height. The third threshold is compared in
    // double (2.5 / 2.75 as a double): a t that rounds onto the float
    // threshold still takes the third bounce.
    public static float CurveBounceOut(float s, float e, float t)
    {
        float k;
        if (t < 0.36363637f)
        {
            k = 7.5625f * t * t;
        }
        else if (t < 0.72727275f)
        {
            float w = t - 0.54545456f;
            k = 7.5625f * w * w + 0.75f;
        }
        else if ((double)t < 0.9090909090909091)
        {
            float w = t - 0.8181818f;
            k = 7.5625f * w * w + 0.9375f;
        }
        else
        {
            float w = t - 0.95454544f;
            k = 7.5625f * w * w + 0.984375f;
        }
        return s + (e - s) * k;
    }

    public static float CurveBounceIn(float s, float e, float t)
    {
        float d = e - s;
        return s + d - CurveBounceOut(0f, d, 1f - t);
    }

    public static float CurveBounceInOut(float s, float e, float t)
    {
        float d = e - s;
        if (t < 0.5f)
            return s + 0.5f * (d - CurveBounceOut(0f, d, 1f - 2f * t));
        return s + 0.5f * d + 0.5f * CurveBounceOut(0f, d, 2f * t - 1f);
    }

    public static float CurveBackIn(float s, float e, float t)
    {
        return s + (e - s) * t * t * (kBackOvershootPlusOne * t - kBackOvershoot);
    }

    public static float CurveBackOut(float s, float e, float t)
    {
        float w = t - 1f;
        return s + (e - s) * (w * w * (kBackOvershootPlusOne * w + kBackOvershoot) + 1f);
    }

    public static float CurveBackInOut(float s, float e, float t)
    {
        float d = e - s;
        float w = 2f * t;
        if (w < 1f)
            return s + d / 2f * (w * w * (kBackInOutOvershootPlusOne * w - kBackInOutOvershoot));
        w -= 2f;
        return s + d / 2f * (w * w * (kBackInOutOvershootPlusOne * w + kBackInOutOvershoot) + 2f);
    }

    // The elastic curves reach their ends exactly: 0 and 1 are tested first.
    public static float CurveElasticIn(float s, float e, float t)
    {
        if (t == 0f)
            return s;
        if (t == 1f)
            return e;
        float d = e - s;
        return s - d * MathF.Pow(2f, 10f * (t - 1f)) * MathF.Sin((t - 1f - kElasticShift) * kTwoPi / kElasticPeriod);
    }

    public static float CurveElasticOut(float s, float e, float t)
    {
        if (t == 0f)
            return s;
        if (t == 1f)
            return e;
        float d = e - s;
        return s + d + d * MathF.Pow(2f, -10f * t) * MathF.Sin((t - kElasticShift) * kTwoPi / kElasticPeriod);
    }

    public static float CurveElasticInOut(float s, float e, float t)
    {
        if (t == 0f)
            return s;
        if (t == 1f)
            return e;
        float d = e - s;
        float w = 2f * t - 1f;
        float wave = MathF.Sin((w - kElasticShift) * kTwoPi / kElasticPeriod);
        if (2f * t < 1f)
            return s - 0.5f * d * MathF.Pow(2f, 10f * w) * wave;
        return s + d + 0.5f * d * MathF.Pow(2f, -10f * w) * wave;
    }

    // A jolt's offset: amplitude a swinging and dying away over the pass,
    // zero at both ends.
    public static float CurvePunch(float a, float t)
    {
        if (t == 0f || t == 1f)
            return 0f;
        return a * MathF.Pow(2f, -10f * t) * MathF.Sin(t * kTwoPi / kElasticPeriod);
    }
}
