using TavixEngine;

// Keeps its object across scene loads (the restart marker is one).
public class KeepAlive : MonoBehaviour
{
    void Start()
    {
        DontDestroyOnLoad(gameObject);
    }
}
