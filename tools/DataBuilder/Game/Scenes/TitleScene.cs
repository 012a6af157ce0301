using TavixEngine;

namespace TavixGameScenes
{
    // Build index 0: the title panel, the shop screen, the tutorial and the
    // practice round, run by TutorialManager.
    internal static class TitleScene
    {
        internal static void Build()
        {
            GameObject camera = Kit.Obj(GameTexts.cameraObjectName, null, 0f, 0f);
            camera.transform.localPosition = new Vector3(0f, 0f, -10f);
            camera.tag = "MainCamera";
            GameBuild.AddCamera(camera, Kit.cameraSize, Kit.titleColour.r, Kit.titleColour.g, Kit.titleColour.b, 0f, 2, -1);
            GameBuild.AddListener(camera);
        }
    }
}
