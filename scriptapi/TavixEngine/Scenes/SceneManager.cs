using System;

namespace TavixEngine.SceneManagement
{
    // The loaded scenes: the active one and loading by build name or index.
    // LoadScene always asks for the load to complete on the next frame and
    // drops the operation; LoadSceneAsyncNameIndexInternal (bound) returns
    // it, or null when the build has no such scene.
    public static partial class SceneManager
    {
        public static Scene GetActiveScene()
        {
            Scene scene = new Scene();
            INTERNAL_CALL_GetActiveScene(out scene);
            return scene;
        }

        public static void LoadScene(string sceneName, LoadSceneMode mode = LoadSceneMode.Single)
        {
            LoadSceneAsyncNameIndexInternal(sceneName, -1, mode == LoadSceneMode.Additive, true);
        }

        public static void LoadScene(int sceneBuildIndex, LoadSceneMode mode = LoadSceneMode.Single)
        {
            LoadSceneAsyncNameIndexInternal(null, sceneBuildIndex, mode == LoadSceneMode.Additive, true);
        }
    }
}
