using TavixEngine;

namespace TavixGameScenes
{
    // The prefabs of the resources: the three character pairs the play
    // scenes load by the shop's selection, the two eat effects, the restart
    // marker and the persistent click sound (both kept alive across loads),
    // and the pool copies and shots the levels instantiate.
    internal static class Prefabs
    {
        internal const string markerPath = "Markers/RestartMarker";
        internal const string soundKeeperPath = "Sounds/SoundKeeper";
        internal const string markerName = "RestartMarker";
        internal const string soundKeeperName = "SoundKeeper";
        // Where the characters start: left and right of the middle, low.
        internal const float startX = 2.5f;
        internal const float startY = -2.5f;

        static readonly string[] kCharacterKeys = { "A", "B", "C" };

        internal static GameObject RestartMarker;
        internal static GameObject SoundKeeper;
        // The wall shooter's shot and burst, and the faller's pool copy.
        internal static GameObject Shot;
        internal static GameObject Burst;
        internal static GameObject PoolCopy;

        internal static void Build()
        {
            for (int pair = 0; pair < kCharacterKeys.Length; ++pair)
            {
                Character(GameTexts.firstCharacterResources[pair], kCharacterKeys[pair], true);
                Character(GameTexts.secondCharacterResources[pair], kCharacterKeys[pair], false);
            }
            EatEffect(GameTexts.eatEffect, "burst");
            EatEffect(GameTexts.firstSceneEatEffect, "dot");

            RestartMarker = Kit.Obj(markerName, null);
            RestartMarker.AddComponent<KeepAlive>();
            GameBuild.AddResource(markerPath, RestartMarker);

            SoundKeeper = Kit.Obj(soundKeeperName, null);
            Kit.Sound(SoundKeeper, "click");
            SoundKeeper.AddComponent<KeepAlive>();
            GameBuild.AddResource(soundKeeperPath, SoundKeeper);

            Shot = Kit.Obj("WallShot", null);
            SpriteRenderer shotSprite = Kit.Draw(Shot, "shot-red", Kit.orderEffect);
            GameBuild.AddBody(Shot, true);
            Collider2D shotBox = Kit.Box(Shot, 0.35f, 0.35f, true);
            Kit.Sound(Shot, "shot-hit");
            WallShot wallShot = Shot.AddComponent<WallShot>();
            wallShot.shotSprite = shotSprite;
            wallShot.hitSprite = Kit.SpriteNamed("burst");
            wallShot.hitBehaviour = shotBox;

            Burst = Kit.Piece("ShotBurst", null, "burst", 0f, 0f, Kit.orderEffect);
            Kit.Scale(Burst, 0.1f, 0.1f);

            PoolCopy = Kit.Piece("PoolCopy", null, "faller", 0f, 0f, Kit.orderItem);
            Kit.Scale(PoolCopy, 0.5f, 0.5f);
        }

        // The resource path's last part is the prefab's name: it carries the
        // player marker and the side's marker, as the scripts look for them.
        static string NameOf(string path)
        {
            return path.Substring(path.LastIndexOf('/') + 1);
        }

        static void Character(string path, string key, bool first)
        {
            string colour = first ? "red" : "yellow";
            GameObject root = Kit.Obj(NameOf(path), null, first ? -startX : startX, startY);
            root.tag = first ? GameTexts.firstPlayerTag : GameTexts.secondPlayerTag;
            Rigidbody2D body = GameBuild.AddBody(root, false);
            Kit.Box(root, 0.8f, 0.8f, true);
            Kit.Sound(root, "bump");
            CharacterParts parts = Parts(root, key, colour);
            PlayerMover mover = root.AddComponent<PlayerMover>();
            mover.body = body;
            mover.bodySprite = parts.body;
            mover.finA = parts.finA;
            mover.finB = parts.finB;
            mover.flashObject = parts.flash;
            GameBuild.AddResource(path, root);
        }

        internal struct CharacterParts
        {
            internal GameObject body, finA, finB, flash;
        }

        // A character's visible parts under root: a shadow (child 0), the
        // body (child 1, which turns to the heading) whose first child is the
        // anchor a wildcard charm's mark rides on, two fins on its sides and a
        // flash over it.
        internal static CharacterParts Parts(GameObject root, string key, string colour)
        {
            var parts = new CharacterParts();
            Kit.Piece("Shadow", root, "shadow", 0f, -0.35f, Kit.orderCharacter - 2);
            parts.body = Kit.Piece("Body", root, "body-" + key + "-" + colour, 0f, 0f, Kit.orderCharacter);
            Kit.Obj("Anchor", parts.body, 0f, 0f);
            parts.finA = Kit.Piece("FinA", parts.body, "fin-" + key + "-" + colour, -0.42f, -0.2f,
                                   Kit.orderCharacter - 1);
            parts.finB = Kit.Piece("FinB", parts.body, "fin-" + key + "-" + colour, 0.42f, -0.2f,
                                   Kit.orderCharacter - 1);
            parts.flash = Kit.Obj("Flash", parts.body);
            Kit.Draw(parts.flash, "flash-" + key, Kit.orderCharacter + 1, Kit.clear);
            return parts;
        }

        static void EatEffect(string path, string sprite)
        {
            GameObject effect = Kit.Obj(NameOf(path), null);
            Kit.Draw(effect, sprite, Kit.orderEffect, new Color(1f, 1f, 1f, 0.7f));
            Kit.Animate(effect, "eat");
            GameBuild.AddResource(path, effect);
        }
    }
}
