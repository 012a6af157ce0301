using TavixEngine;

// Travels along its waypoints at 10 units a second, first from where it
// stands to the first point, facing along its way. The scene view draws
// the segments yellow and the smooth path red (the player shows neither).
public class PathTweenStarter : MonoBehaviour
{
    const float kRate = 10f;
    const int kCurve = 21;

    public Vector3[] waypoints;

    void Start()
    {
        TweenComponent.TravelTo(gameObject, TweenComponent.MakeArgs(TweenKey.waypoints, waypoints, TweenKey.curve,
                                                                    (EaseKind)kCurve, TweenKey.rate, kRate,
                                                                    TweenKey.approachpath, true, TweenKey.alignpath,
                                                                    true));
    }

    void OnDrawGizmos()
    {
        TweenComponent.DrawLine(waypoints, Color.yellow);
        TweenComponent.DrawPath(waypoints, Color.red);
    }
}
