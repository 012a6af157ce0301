using System;
using TavixEngine;

// Paths: Catmull-Rom splines through a list of points (Vector3 values, or
// Transforms taken at their world positions), measured, sampled and drawn
// as debug lines. Malformed paths fail as the arrays do: an empty path (or
// a single point, sampled) and a negative t throw IndexOutOfRangeException.
public partial class TweenComponent
{
    // Length and drawing take this many samples per path point.
    const int kSamplesPerPoint = 20;
    const string kDrawWithGizmos = "gizmos";
    const string kDrawWithHandles = "handles";

    // The path with one extra point at each end, continuing its first and
    // last legs; a closed path (first point = last) wraps round instead, so
    // it leaves and re-enters its first point with the same tangent.
    public static Vector3[] MakePathControlPoints(Vector3[] path)
    {
        int n = path.Length;
        var c = new Vector3[n + 2];
        Array.Copy(path, 0, c, 1, n);
        c[0] = c[1] + (c[1] - c[2]);
        c[n + 1] = c[n] + (c[n] - c[n - 1]);
        if (c[1] == c[n])
        {
            c[0] = c[n - 1];
            c[n + 1] = c[2];
        }
        return c;
    }

    // The spline's point at t: each section between two path points takes an
    // equal share of t; t = 1 is the end of the last section, and t above 1
    // goes on along it.
    public static Vector3 PathInterp(Vector3[] controlPoints, float t)
    {
        int sections = controlPoints.Length - 3;
        int i = Math.Min(Mathf.FloorToInt(t * sections), sections - 1);
        float u = t * sections - i;
        Vector3 a = controlPoints[i];
        Vector3 b = controlPoints[i + 1];
        Vector3 q = controlPoints[i + 2];
        Vector3 r = controlPoints[i + 3];
        return 0.5f * ((-a + 3f * b - 3f * q + r) * (u * u * u) + (2f * a - 5f * b + 4f * q - r) * (u * u) +
                       (-a + q) * u + 2f * b);
    }

    public static float PathLength(Vector3[] path)
    {
        Vector3[] c = MakePathControlPoints(path);
        Vector3 previous = PathInterp(c, 0f);
        int steps = path.Length * kSamplesPerPoint;
        float length = 0f;
        for (int k = 1; k <= steps; k++)
        {
            Vector3 point = PathInterp(c, (float)k / steps);
            length += Vector3.Distance(previous, point);
            previous = point;
        }
        return length;
    }

    public static float PathLength(Transform[] path)
    {
        return PathLength(WorldPositions(path));
    }

    public static void PutOnPath(GameObject target, Vector3[] path, float fraction)
    {
        target.transform.position = PointOnPath(path, fraction);
    }

    public static void PutOnPath(Transform target, Vector3[] path, float fraction)
    {
        target.position = PointOnPath(path, fraction);
    }

    public static void PutOnPath(GameObject target, Transform[] path, float fraction)
    {
        target.transform.position = PointOnPath(path, fraction);
    }

    public static void PutOnPath(Transform target, Transform[] path, float fraction)
    {
        target.position = PointOnPath(path, fraction);
    }

    public static Vector3 PointOnPath(Vector3[] path, float fraction)
    {
        return PathInterp(MakePathControlPoints(path), fraction);
    }

    public static Vector3 PointOnPath(Transform[] path, float fraction)
    {
        return PointOnPath(WorldPositions(path), fraction);
    }

    // Straight lines between consecutive points, in the default line colour
    // unless one is given. The Gizmos forms are the same; the Handles forms
    // stand for editor drawing, which a running game cannot do: they log.
    public static void DrawLine(Vector3[] line) { DrawLine(line, TweenDefaults.color); }
    public static void DrawLine(Vector3[] line, Color color) { DrawLineAs(line, color, kDrawWithGizmos); }
    public static void DrawLine(Transform[] line) { DrawLine(line, TweenDefaults.color); }
    public static void DrawLine(Transform[] line, Color color) { DrawLineAs(line, color, kDrawWithGizmos); }
    public static void DrawLineGizmos(Vector3[] line) { DrawLineGizmos(line, TweenDefaults.color); }
    public static void DrawLineGizmos(Vector3[] line, Color color) { DrawLineAs(line, color, kDrawWithGizmos); }
    public static void DrawLineGizmos(Transform[] line) { DrawLineGizmos(line, TweenDefaults.color); }
    public static void DrawLineGizmos(Transform[] line, Color color) { DrawLineAs(line, color, kDrawWithGizmos); }
    public static void DrawLineHandles(Vector3[] line) { DrawLineHandles(line, TweenDefaults.color); }
    public static void DrawLineHandles(Vector3[] line, Color color) { DrawLineAs(line, color, kDrawWithHandles); }
    public static void DrawLineHandles(Transform[] line) { DrawLineHandles(line, TweenDefaults.color); }
    public static void DrawLineHandles(Transform[] line, Color color) { DrawLineAs(line, color, kDrawWithHandles); }

    // The spline through the points, as 20 lines per point.
    public static void DrawPath(Vector3[] path) { DrawPath(path, TweenDefaults.color); }
    public static void DrawPath(Vector3[] path, Color color) { DrawPathAs(path, color, kDrawWithGizmos); }
    public static void DrawPath(Transform[] path) { DrawPath(path, TweenDefaults.color); }
    public static void DrawPath(Transform[] path, Color color) { DrawPathAs(path, color, kDrawWithGizmos); }
    public static void DrawPathGizmos(Vector3[] path) { DrawPathGizmos(path, TweenDefaults.color); }
    public static void DrawPathGizmos(Vector3[] path, Color color) { DrawPathAs(path, color, kDrawWithGizmos); }
    public static void DrawPathGizmos(Transform[] path) { DrawPathGizmos(path, TweenDefaults.color); }
    public static void DrawPathGizmos(Transform[] path, Color color) { DrawPathAs(path, color, kDrawWithGizmos); }
    public static void DrawPathHandles(Vector3[] path) { DrawPathHandles(path, TweenDefaults.color); }
    public static void DrawPathHandles(Vector3[] path, Color color) { DrawPathAs(path, color, kDrawWithHandles); }
    public static void DrawPathHandles(Transform[] path) { DrawPathHandles(path, TweenDefaults.color); }
    public static void DrawPathHandles(Transform[] path, Color color) { DrawPathAs(path, color, kDrawWithHandles); }

    static void DrawLineAs(Vector3[] line, Color color, string method)
    {
        if (line.Length > 0)
            DrawLineHelper(line, color, method);
    }

    static void DrawLineAs(Transform[] line, Color color, string method)
    {
        if (line.Length > 0)
            DrawLineHelper(WorldPositions(line), color, method);
    }

    static void DrawPathAs(Vector3[] path, Color color, string method)
    {
        if (path.Length > 0)
            DrawPathHelper(path, color, method);
    }

    static void DrawPathAs(Transform[] path, Color color, string method)
    {
        if (path.Length > 0)
            DrawPathHelper(WorldPositions(path), color, method);
    }

    static void DrawLineHelper(Vector3[] line, Color color, string method)
    {
        Gizmos.color = color;
        for (int i = 0; i < line.Length - 1; i++)
        {
            if (method == kDrawWithGizmos)
                Gizmos.DrawLine(line[i], line[i + 1]);
            else
                LogHandlesUnavailable();
        }
    }

    static void DrawPathHelper(Vector3[] path, Color color, string method)
    {
        Vector3[] c = MakePathControlPoints(path);
        Vector3 previous = PathInterp(c, 0f);
        Gizmos.color = color;
        int steps = path.Length * kSamplesPerPoint;
        for (int k = 1; k <= steps; k++)
        {
            Vector3 point = PathInterp(c, (float)k / steps);
            if (method == kDrawWithGizmos)
                Gizmos.DrawLine(point, previous);
            else
                LogHandlesUnavailable();
            previous = point;
        }
    }

    static void LogHandlesUnavailable()
    {
        Debug.LogError("TweenComponent: handles drawing is not available at run time; draw with the Gizmos forms.");
    }

    static Vector3[] WorldPositions(Transform[] points)
    {
        var positions = new Vector3[points.Length];
        for (int i = 0; i < points.Length; i++)
            positions[i] = points[i].position;
        return positions;
    }
}
