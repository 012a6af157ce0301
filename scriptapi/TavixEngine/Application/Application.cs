using System;
using TavixEngine.SceneManagement;

namespace TavixEngine
{
    // The application's state, folders, version, platform and frame-rate
    // setting (bound), and the level shortcuts over the scene manager.
    public sealed partial class Application
    {
        // The active scene's build index (-1 for a scene outside the build).
        public static int loadedLevel
        {
            get { return SceneManager.GetActiveScene().buildIndex; }
        }

        public static string loadedLevelName
        {
            get { return SceneManager.GetActiveScene().name; }
        }

        // Replaces the loaded scenes with the build scene at the index.
        public static void LoadLevel(int index)
        {
            SceneManager.LoadScene(index, LoadSceneMode.Single);
        }

        // Replaces the loaded scenes with the build scene of that name.
        public static void LoadLevel(string name)
        {
            SceneManager.LoadScene(name, LoadSceneMode.Single);
        }
    }
}
