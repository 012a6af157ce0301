using TavixEngine;

namespace TavixGameScenes
{
    // The play scenes: build index 1 (after the tutorial) and the levels.
    internal static class PlayScenes
    {
        internal static void BuildFirstPlayScene()
        {
            GameObject camera = Kit.Obj(GameTexts.cameraObjectName, null, 0f, 0f);
            camera.transform.localPosition = new Vector3(0f, 0f, -10f);
            camera.tag = "MainCamera";
            GameBuild.AddCamera(camera, Kit.cameraSize, Kit.fieldColour.r, Kit.fieldColour.g, Kit.fieldColour.b, 0f, 2, -1);
            GameBuild.AddListener(camera);
        }

        internal static void BuildLevel(int index)
        {
            BuildFirstPlayScene();
        }
    }
}
