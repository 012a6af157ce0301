using System;

namespace TavixEngine.SceneManagement
{
    // Shell: its members come with its own code.
    public static partial class SceneManager
    {
    }
}
