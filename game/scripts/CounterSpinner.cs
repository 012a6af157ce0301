using TavixEngine;

// Turns backwards by a degree a frame.
public class CounterSpinner : MonoBehaviour
{
    void Update()
    {
        transform.Rotate(0f, 0f, -1f);
    }
}
