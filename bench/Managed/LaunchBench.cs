using System.Collections;
using TavixEngine;

namespace TavixBench
{
    // The cheapest component a launch could add: its Awake fills a table of
    // two entries, as a short-form launcher's table has.
    public class TableOnAwake : MonoBehaviour
    {
        Hashtable table;

        void Awake()
        {
            table = new Hashtable(2);
            table["place"] = new Vector3(1f, 2f, 3f);
            table["duration"] = 1f;
        }
    }

    public static class LaunchPopulations
    {
        static GameObject[] s_Launched;
        static GameObject[] s_Plain;

        public static void Make(int count)
        {
            s_Launched = new GameObject[count];
            s_Plain = new GameObject[count];
            for (int i = 0; i < count; ++i)
            {
                s_Launched[i] = new GameObject("launched");
                s_Plain[i] = new GameObject("plain");
            }
        }

        // Travels that do not end within the run.
        public static void LaunchTravels()
        {
            for (int i = 0; i < s_Launched.Length; ++i)
                TweenComponent.TravelTo(s_Launched[i], new Vector3(1f, 2f, 3f), 1000000f);
        }

        public static void AddBehaviours()
        {
            for (int i = 0; i < s_Plain.Length; ++i)
                s_Plain[i].AddComponent<TableOnAwake>();
        }

        // Both populations back to bare objects.
        public static void Clear()
        {
            for (int i = 0; i < s_Launched.Length; ++i)
            {
                foreach (MonoBehaviour behaviour in s_Launched[i].GetComponents<MonoBehaviour>())
                    Object.DestroyImmediate(behaviour);
                foreach (MonoBehaviour behaviour in s_Plain[i].GetComponents<MonoBehaviour>())
                    Object.DestroyImmediate(behaviour);
            }
            TweenComponent.registry.Clear();
        }

        public static int RegistryCount()
        {
            return TweenComponent.registry.Count;
        }
    }
}
