namespace TavixEngine.SceneManagement
{
    // How a scene load treats the scenes already loaded.
    public enum LoadSceneMode
    {
        Single = 0,  // replaces them
        Additive = 1,  // keeps them
    }
}
