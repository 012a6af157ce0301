using TavixEngine;

// Turns swipes and keys into one of four directions for one of the two
// characters: a finger steers the player on whose half of the screen it went
// down; W/A/S/D steer the first player, the arrow keys the second. The
// players register themselves when they start. Main thread.
public class SwipeKeySteering : MonoBehaviour
{
    // Pixels: a horizontal or vertical swipe moves at least this far.
    const float kSwipeDistance = 15f;
    // A tap moves at most this far sideways and kSwipeDistance up or down.
    const float kTapSideways = 5f;
    // Taps starting right of this steer right, at or left of kTapLeftEdge
    // left, anywhere between up.
    const float kTapRightEdge = 600f;
    const float kTapLeftEdge = 30f;

    // The engine's key table: W/A/S/D and the arrows up, left, down, right,
    // each in the order its directions are sent.
    public static readonly KeyCode[] firstPlayerKeys = { (KeyCode)119, (KeyCode)97, (KeyCode)115, (KeyCode)100 };
    public static readonly KeyCode[] secondPlayerKeys = { (KeyCode)273, (KeyCode)276, (KeyCode)274, (KeyCode)275 };
    // The direction of each key, in the same order.
    public static readonly Vector2[] keyDirections = { new Vector2(0f, 1f), new Vector2(-1f, 0f),
                                                       new Vector2(0f, -1f), new Vector2(1f, 0f) };

    public PlayerMover firstPlayer;
    public PlayerMover secondPlayer;
    public Vector2 firstStart;
    public Vector2 firstEnd;
    public Vector2 secondStart;
    public Vector2 secondEnd;

    public void RegisterPlayer(PlayerMover mover)
    {
        if (mover.gameObject.name.Contains(GameTexts.firstPlayerMarker))
            firstPlayer = mover;
        else
            secondPlayer = mover;
    }

    public void OnFingerDown(FingerEvent e)
    {
        string finger = e.Finger.ToString();
        if (finger == GameTexts.firstFinger)
            firstStart = e.Position;
        else if (finger == GameTexts.secondFinger)
            secondStart = e.Position;
    }

    public void OnFingerUp(FingerEvent e)
    {
        string finger = e.Finger.ToString();
        if (finger == GameTexts.firstFinger)
        {
            firstEnd = e.Position;
            Vector2 direction;
            if (Classify(firstStart, firstEnd, out direction))
                SendDirection(firstStart.x, direction);
        }
        if (finger == GameTexts.secondFinger)
        {
            secondEnd = e.Position;
            Vector2 direction;
            if (Classify(secondStart, secondEnd, out direction))
            {
                LogSecondSwipe(secondStart, secondEnd, direction);
                SendDirection(secondStart.x, direction);
            }
        }
    }

    // The second finger's horizontal swipes name their side in the log.
    public static void LogSecondSwipe(Vector2 start, Vector2 end, Vector2 direction)
    {
        float dx = Mathf.Abs(end.x - start.x);
        if (dx >= kSwipeDistance && dx >= Mathf.Abs(end.y - start.y))
            Debug.Log(direction.x > 0f ? GameTexts.logSecondSwipeRight : GameTexts.logSecondSwipeLeft);
    }

    // The direction of a finger that went down at start and up at end, or
    // false when the movement is none of the four: horizontal first (a tie
    // is horizontal), then a tap (by where it started), then vertical.
    public static bool Classify(Vector2 start, Vector2 end, out Vector2 direction)
    {
        float dx = Mathf.Abs(end.x - start.x);
        float dy = Mathf.Abs(end.y - start.y);
        if (dx >= kSwipeDistance && dx >= dy)
        {
            direction = end.x > start.x ? Vector2.right : -Vector2.right;
            return true;
        }
        if (dy <= kSwipeDistance && dx <= kTapSideways)
        {
            if (start.x > kTapRightEdge)
                direction = Vector2.right;
            else if (start.x <= kTapLeftEdge)
                direction = -Vector2.right;
            else
                direction = Vector2.up;
            return true;
        }
        if (dy >= kSwipeDistance && dy >= dx)
        {
            direction = end.y > start.y ? Vector2.up : -Vector2.up;
            return true;
        }
        direction = Vector2.zero;
        return false;
    }

    // To the player on whose half the finger started (the middle column is
    // the second player's).
    public void SendDirection(float startX, Vector2 direction)
    {
        int half = Screen.width / 2;
        PlayerMover player = startX < half ? firstPlayer : secondPlayer;
        if (player == null)
            return;
        player.SetDirection(direction.x, direction.y);
    }

    void Update()
    {
        ReadKeys();
    }

    public void ReadKeys()
    {
        if (firstPlayer)
            SendHeldKeys(firstPlayer, firstPlayerKeys);
        if (secondPlayer)
            SendHeldKeys(secondPlayer, secondPlayerKeys);
    }

    static void SendHeldKeys(PlayerMover player, KeyCode[] keys)
    {
        for (int i = 0; i < keys.Length; ++i)
        {
            if (Input.GetKey(keys[i]))
                player.SetDirection(keyDirections[i].x, keyDirections[i].y);
        }
    }
}
