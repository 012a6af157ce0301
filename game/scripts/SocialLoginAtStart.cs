using TavixEngine;

// Signs the local player in once a run: it outlives scene loads, so its
// start comes only once. Main thread.
public class SocialLoginAtStart : MonoBehaviour
{
    void Start()
    {
        DontDestroyOnLoad(gameObject);
        SocialHelper.Instance().SignIn();
    }
}
