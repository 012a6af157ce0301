using TavixEngine;
using TavixEngine.UI;

namespace TavixGameScenes
{
    // The three counters every scene shows.
    internal struct Hud
    {
        internal Text score, best, coins;
    }

    // What the first scene and the play scenes share: the camera, the field's
    // walls, the counters and the hit markers.
    internal static class Common
    {
        internal static readonly Color redParticles = new Color(1f, 0.35f, 0.25f, 1f);
        internal static readonly Color yellowParticles = new Color(1f, 0.85f, 0.2f, 1f);

        // The orthographic camera the scripts find by name, ten units high,
        // clearing to the colour; it carries the scene's audio listener.
        internal static Camera MainCamera(Color background)
        {
            GameObject gameObject = Kit.Obj(GameTexts.cameraObjectName, null);
            gameObject.transform.localPosition = new Vector3(0f, 0f, -10f);
            gameObject.tag = "MainCamera";
            Camera camera = GameBuild.AddCamera(gameObject, Kit.cameraSize, background.r, background.g, background.b, 0f,
                                                2, -1);
            GameBuild.AddListener(gameObject);
            return camera;
        }

        // Four walls round the field, half width and half height inside.
        internal static GameObject Bumpers(float halfWidth, float halfHeight)
        {
            GameObject walls = Kit.Obj("Walls", null);
            Wall(walls, GameTexts.bumperMarker + "Top", 0f, halfHeight + 0.25f, 2f * halfWidth + 1f, 0.5f);
            Wall(walls, GameTexts.bumperMarker + "Bottom", 0f, -halfHeight - 0.25f, 2f * halfWidth + 1f, 0.5f);
            Wall(walls, GameTexts.bumperMarker + "Left", -halfWidth - 0.25f, 0f, 0.5f, 2f * halfHeight);
            Wall(walls, GameTexts.bumperMarker + "Right", halfWidth + 0.25f, 0f, 0.5f, 2f * halfHeight);
            return walls;
        }

        static void Wall(GameObject parent, string name, float x, float y, float width, float height)
        {
            GameObject wall = Kit.Piece(name, parent, "bumper", x, y, Kit.orderField);
            Kit.Scale(wall, width, height);
            Kit.Box(wall, 1f, 1f, false);
        }

        internal static Hud Counters(GameObject canvas)
        {
            var hud = new Hud();
            hud.score = Kit.LabelObject("ScoreText", canvas, GameTexts.scoreInitialText, 64, Kit.white, 0.5f, 1f, 0f,
                                        -50f, 240f, 80f);
            hud.best = Kit.LabelObject("BestText", canvas, GameTexts.bestPrefix + "0", 30, Kit.white, 0f, 1f, 150f,
                                       -40f, 260f, 50f);
            GameObject coin = Kit.Ui("CoinIcon", canvas, 1f, 1f, -210f, -40f, 32f, 32f);
            Kit.Picture(coin, "ui-coin", Kit.white).raycastTarget = false;
            hud.coins = Kit.LabelObject("CoinText", canvas, "0", 30, Kit.white, 1f, 1f, -120f, -40f, 140f, 50f);
            return hud;
        }

        // A marker placed where a character was hit: a burst the manager
        // advances on real time while the game stands still.
        internal static GameObject HitMarker(string name, Color colour)
        {
            GameObject marker = Kit.Obj(name, null);
            marker.transform.localPosition = new Vector3(0f, -20f, -2f);
            Kit.Burst(marker, colour);
            return marker;
        }
    }
}
