using TavixEngine;

// What both item spawners share: the stepped schedule (interval and spawn
// count, which the scene managers reset with the same two assignments) and
// the way an item comes into play, popped in and set spinning.
public class SpawnSchedule : MonoBehaviour
{
    protected const string spawnMethod = "Spawn";
    protected const float firstInterval = 2.0f;
    const float kPopInSeconds = 0.2f;
    // Whole turns about z, one way or the other, at 40 degrees a second:
    // the spin lasts the scene (about 25 hours).
    static readonly float[] kSpinTurns = { -10000f, 10000f };
    const float kSpinRate = 40f;

    // Seconds until the next spawn, and spawns since the last reset.
    public float interval;
    public int spawnCount;

    public void ResetSchedule()
    {
        interval = firstInterval;
        spawnCount = 0;
    }

    // The interval after spawn step n (counted from 0 since the reset).
    public static float IntervalAfter(int n)
    {
        if (n <= 9)
            return 2.0f;
        if (n <= 19)
            return 1.7f;
        if (n <= 29)
            return 1.4f;
        if (n <= 39)
            return 1.1f;
        return 1.0f;
    }

    // Counts the step and schedules the next one before anything of the
    // step can fail: a missing reference or an empty pool never ends the
    // schedule. Scheduled on game time, so a paused game spawns nothing.
    protected void CountAndReschedule()
    {
        int n = spawnCount;
        spawnCount = n + 1;
        interval = IntervalAfter(n);
        Invoke(spawnMethod, interval);
    }

    // The item grows from nothing to its own scale.
    protected static void PopIn(GameObject item)
    {
        TweenComponent.SizeFrom(item, TweenComponent.MakeArgs(TweenKey.axisx, 0f, TweenKey.axisy, 0f, TweenKey.axisz,
                                                              0f, TweenKey.duration, kPopInSeconds, TweenKey.curve,
                                                              GameTexts.easingName));
    }

    // The item turns about z in a random sense for as long as the scene
    // lasts.
    protected static void Spin(GameObject item)
    {
        float turns = kSpinTurns[TavixEngine.Random.Range(0, kSpinTurns.Length)];
        TweenComponent.TurnFactor(item, TweenComponent.MakeArgs(TweenKey.axisz, turns, TweenKey.curve,
                                                                GameTexts.easingName, TweenKey.rate, kSpinRate));
    }
}
