using System;
using TavixEngine;

namespace TavixBench
{
    // transform.position and the typed component lookup as scripts call them,
    // each once per element and pass (script_transform_components.cpp).
    public static class TransformComponents
    {
        public static int PositionGet(Transform[] transforms, int passes)
        {
            float sum = 0f;
            for (int pass = 0; pass < passes; ++pass)
            {
                for (int i = 0; i < transforms.Length; ++i)
                    sum += transforms[i].position.x;
            }
            return (int)sum;
        }

        public static int PositionSet(Transform[] transforms, int passes)
        {
            for (int pass = 0; pass < passes; ++pass)
            {
                Vector3 value = new Vector3(pass, 2f, 3f);
                for (int i = 0; i < transforms.Length; ++i)
                    transforms[i].position = value;
            }
            return passes;
        }

        public static int GetComponentTyped(GameObject[] objects, int passes)
        {
            int hits = 0;
            for (int pass = 0; pass < passes; ++pass)
            {
                for (int i = 0; i < objects.Length; ++i)
                {
                    if ((object)objects[i].GetComponent<Transform>() != null)
                        ++hits;
                }
            }
            return hits;
        }

        public static int GetComponentByType(GameObject[] objects, int passes)
        {
            int hits = 0;
            Type type = typeof(Transform);
            for (int pass = 0; pass < passes; ++pass)
            {
                for (int i = 0; i < objects.Length; ++i)
                {
                    if ((object)objects[i].GetComponent(type) != null)
                        ++hits;
                }
            }
            return hits;
        }

        public static long AllocatedBytes()
        {
            return GC.GetAllocatedBytesForCurrentThread();
        }
    }
}
