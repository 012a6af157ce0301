using System;
using TavixEngine;

namespace TavixGameBench
{
    // The least frame of two characters: one behaviour setting both
    // velocities directly.
    public class DirectVelocities : MonoBehaviour
    {
        public Rigidbody2D first;
        public Rigidbody2D second;

        void Update()
        {
            first.velocity = new Vector2(0f, 2.5f);
            second.velocity = new Vector2(0f, 2.5f);
        }
    }

    // A play scene's objects as the game builds them (the game flow with its
    // store and spawner, the steering, two characters) beside the baseline's
    // two bodies; one of the two takes part in the frames.
    public static class PlayFrames
    {
        static GameObject[] s_Game;
        static GameObject[] s_Plain;

        public static void Make()
        {
            var flowObject = new GameObject(GameTexts.gameFlowObjectName);
            flowObject.AddComponent<SaveStore>();
            GameFlow flow = flowObject.AddComponent<GameFlow>();
            flow.spawner = new GameObject("spawner").AddComponent<ItemSpawner>();
            flow.spawner.itemPool = new GameObject("pool");
            flow.spawner.activeHolder = new GameObject("active");
            flow.markerPrefab = new GameObject("RestartMarker");
            flow.markerPrefab.SetActive(false);
            var steering = new GameObject(GameTexts.steeringObjectName);
            steering.AddComponent<SwipeKeySteering>();
            s_Game = new[] { flowObject, steering, NewPlayer("PlayerLeft"), NewPlayer("PlayerRight") };

            var plain = new GameObject("plain");
            DirectVelocities direct = plain.AddComponent<DirectVelocities>();
            var a = new GameObject("bodyA");
            direct.first = a.AddComponent<Rigidbody2D>();
            var b = new GameObject("bodyB");
            direct.second = b.AddComponent<Rigidbody2D>();
            s_Plain = new[] { plain, a, b };
        }

        static GameObject NewPlayer(string name)
        {
            var player = new GameObject(name);
            player.AddComponent<AudioSource>();
            PlayerMover mover = player.AddComponent<PlayerMover>();
            mover.body = player.AddComponent<Rigidbody2D>();
            mover.bodySprite = new GameObject(name + " body");
            mover.bodySprite.transform.parent = player.transform;
            mover.flashObject = new GameObject(name + " flash");
            mover.flashObject.AddComponent<SpriteRenderer>();
            mover.flashObject.transform.parent = player.transform;
            mover.finA = new GameObject(name + " finA");
            mover.finB = new GameObject(name + " finB");
            return player;
        }

        // The game's objects or the baseline's in the frames; the game runs
        // (its start leaves it waiting for the help panel's time scale).
        public static void Activate(bool game)
        {
            foreach (GameObject gameObject in s_Game)
                gameObject.SetActive(game);
            foreach (GameObject gameObject in s_Plain)
                gameObject.SetActive(!game);
            Time.timeScale = 1f;
        }

        public static long AllocatedBytes()
        {
            return GC.GetAllocatedBytesForCurrentThread();
        }
    }
}
