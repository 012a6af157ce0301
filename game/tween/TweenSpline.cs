using System;
using TavixEngine;

// The path of a waypoint travel: a Catmull-Rom spline over control points
// (TweenComponent.MakePathControlPoints). It keeps its own copy, so changing
// the array it was built from does not move a running tween.
public class TweenSpline
{
    public Vector3[] controlPoints;

    public TweenSpline(Vector3[] controlPoints)
    {
        this.controlPoints = new Vector3[controlPoints.Length];
        Array.Copy(controlPoints, this.controlPoints, controlPoints.Length);
    }

    // The point at t: 0 the first path point, 1 the last.
    public Vector3 Interp(float t)
    {
        return TweenComponent.PathInterp(controlPoints, t);
    }
}
