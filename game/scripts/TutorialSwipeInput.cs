using TavixEngine;

// The first scene's steering: swipes and keys classified as in the play
// scenes, handed to the tutorial characters (which decide whether their
// step takes them). W/A/S/D reach the first character only while its step
// hint shows; the arrows always reach the second. Main thread.
public class TutorialSwipeInput : MonoBehaviour
{
    public TutorialMover firstPlayer;
    public TutorialMover secondPlayer;
    public Vector2 firstStart;
    public Vector2 firstEnd;
    public Vector2 secondStart;
    public Vector2 secondEnd;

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
            if (SwipeKeySteering.Classify(firstStart, firstEnd, out direction))
                SendDirection(firstStart.x, direction);
        }
        if (finger == GameTexts.secondFinger)
        {
            secondEnd = e.Position;
            Vector2 direction;
            if (SwipeKeySteering.Classify(secondStart, secondEnd, out direction))
            {
                SwipeKeySteering.LogSecondSwipe(secondStart, secondEnd, direction);
                SendDirection(secondStart.x, direction);
            }
        }
    }

    // To the character on whose half the finger started; a missing one is
    // a scene fault (the null-reference error).
    public void SendDirection(float startX, Vector2 direction)
    {
        int half = Screen.width / 2;
        TutorialMover player = startX < half ? firstPlayer : secondPlayer;
        player.Steer(direction.x, direction.y);
    }

    void Update()
    {
        ReadKeys();
    }

    public void ReadKeys()
    {
        if (firstPlayer.hintObject.activeSelf)
            SendHeldKeys(firstPlayer, SwipeKeySteering.firstPlayerKeys);
        SendHeldKeys(secondPlayer, SwipeKeySteering.secondPlayerKeys);
    }

    static void SendHeldKeys(TutorialMover player, KeyCode[] keys)
    {
        for (int i = 0; i < keys.Length; ++i)
        {
            if (Input.GetKey(keys[i]))
                player.Steer(SwipeKeySteering.keyDirections[i].x, SwipeKeySteering.keyDirections[i].y);
        }
    }
}
