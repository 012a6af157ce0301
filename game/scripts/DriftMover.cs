using TavixEngine;

// Moves its object by drift x 0.2 along its own axes every frame: a step per
// frame, not per second, so it goes on while the game is paused.
public class DriftMover : MonoBehaviour
{
    const float kStepPerFrame = 0.2f;

    public Vector2 drift;

    void Update()
    {
        transform.Translate(new Vector3(drift.x * kStepPerFrame, drift.y * kStepPerFrame, 0f));
    }
}
