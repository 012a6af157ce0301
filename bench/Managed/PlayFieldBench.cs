using System;
using TavixEngine;

namespace TavixGameBench
{
    // The baseline's behaviours: an Update that does nothing.
    public class EmptyUpdate : MonoBehaviour
    {
        void Update()
        {
        }
    }

    // A level's play field at rest (nobody touches anything): a wall shooter,
    // a touch meter, eight bombs and eight fruits, beside as many empty
    // behaviours; one of the two takes part in the frames. The bombs have no
    // spawn point left: after their first fuse and blast they wait hidden,
    // bobbing.
    public static class PlayFields
    {
        const int kEach = 8;
        static GameObject[] s_Field;
        static GameObject[] s_Plain;

        public static void Make()
        {
            var field = new System.Collections.Generic.List<GameObject>();
            var shooter = new GameObject("shooter").AddComponent<WallShooter>();
            shooter.poolSize = 2;
            shooter.shotPrefab = new GameObject("shot");
            shooter.shotPrefab.SetActive(false);
            field.Add(shooter.gameObject);

            var stand = new GameObject("meter stand");
            new GameObject("meter face").AddComponent<SpriteRenderer>().transform.parent = stand.transform;
            var meter = new GameObject("meter").AddComponent<TouchMeterHazard>();
            meter.transform.parent = stand.transform;
            var canvas = new GameObject("canvas");
            canvas.AddComponent<Canvas>();
            var text = new GameObject("meter text");
            text.transform.parent = canvas.transform;
            meter.meterText = text.AddComponent<TavixEngine.UI.Text>();
            meter.shooter = shooter;
            field.Add(stand);
            field.Add(canvas);

            var points = new GameObject("no points").transform;
            var baseSprite = new GameObject("base").AddComponent<SpriteRenderer>();
            field.Add(points.gameObject);
            field.Add(baseSprite.gameObject);
            for (int i = 0; i < kEach; ++i)
            {
                field.Add(NewBomb(i, points, baseSprite));
                field.Add(NewFruit(i, points));
            }
            s_Field = field.ToArray();

            s_Plain = new GameObject[2 + 2 * kEach];
            for (int i = 0; i < s_Plain.Length; ++i)
            {
                s_Plain[i] = new GameObject("plain");
                s_Plain[i].AddComponent<EmptyUpdate>();
            }
        }

        static GameObject NewBomb(int i, Transform points, SpriteRenderer baseSprite)
        {
            var holder = new GameObject("bomb holder");
            holder.transform.position = new Vector3(i, 2f, -2f);
            var bombObject = new GameObject("bomb");
            bombObject.transform.parent = holder.transform;
            bombObject.transform.localPosition = Vector3.zero;
            new GameObject("bomb face").transform.parent = bombObject.transform;
            TimedBomb bomb = bombObject.AddComponent<TimedBomb>();
            bomb.sprite = bombObject.AddComponent<SpriteRenderer>();
            bomb.spawnPoints = points;
            bomb.pointReturn = points;
            bomb.presenceObject = Child(holder, "presence");
            bomb.fuseBar = Child(holder, "fuse bar");
            bomb.fuseBar.SetActive(false);
            bomb.sparks = Child(holder, "sparks").AddComponent<ParticleSystem>();
            bomb.markRenderer = Child(holder, "mark").AddComponent<SpriteRenderer>();
            bomb.baseSprite = baseSprite;
            bomb.blastObject = Child(holder, "blast");
            bomb.blastObject.AddComponent<Animator>();
            bomb.defuseAnimator = Child(holder, "defuse").AddComponent<Animator>();
            bomb.popSound = bombObject.AddComponent<AudioSource>();
            bomb.defuseSound = bomb.popSound;
            bomb.fuseSound = bomb.popSound;
            bomb.blastSound = bomb.popSound;
            return holder;
        }

        static GameObject NewFruit(int i, Transform points)
        {
            var fruitObject = new GameObject("fruit");
            fruitObject.transform.position = new Vector3(i, -2f, 0f);
            new GameObject("fruit face").transform.parent = fruitObject.transform;
            fruitObject.AddComponent<SpriteRenderer>();
            RespawningFruit fruit = fruitObject.AddComponent<RespawningFruit>();
            fruit.spawnPoints = points;
            fruit.pointReturn = points;
            fruit.eatEffect = Child(fruitObject, "fruit effect").AddComponent<Animator>();
            fruit.itemAnimator = fruitObject.AddComponent<Animator>();
            fruit.eatSound = fruitObject.AddComponent<AudioSource>();
            return fruitObject;
        }

        static GameObject Child(GameObject parent, string name)
        {
            var child = new GameObject(name);
            child.transform.parent = parent.transform;
            return child;
        }

        // The bombs' sparks (the engine's particle systems, started by each
        // bomb's comeback) stopped or played.
        public static void Sparks(bool playing)
        {
            foreach (TimedBomb bomb in Bombs())
            {
                if (playing)
                    bomb.sparks.Play(true);
                else
                    bomb.sparks.Stop(true);
            }
        }

        static TimedBomb[] Bombs()
        {
            var bombs = new System.Collections.Generic.List<TimedBomb>();
            foreach (GameObject gameObject in s_Field)
            {
                TimedBomb bomb = gameObject.GetComponentInChildren<TimedBomb>();
                if (bomb != null)
                    bombs.Add(bomb);
            }
            return bombs.ToArray();
        }

        public static void Activate(bool field)
        {
            foreach (GameObject gameObject in s_Field)
                gameObject.SetActive(field);
            foreach (GameObject gameObject in s_Plain)
                gameObject.SetActive(!field);
        }

        public static long AllocatedBytes()
        {
            return GC.GetAllocatedBytesForCurrentThread();
        }
    }
}
