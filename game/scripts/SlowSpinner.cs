using TavixEngine;

// Turns a degree a frame.
public class SlowSpinner : MonoBehaviour
{
    void Update()
    {
        transform.Rotate(0f, 0f, 1f);
    }
}
