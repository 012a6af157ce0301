using System;
using System.Collections.Generic;
using TavixEngine;
using TavixEngine.UI;

namespace TavixBench
{
    // Add, test and remove every component, as the UI registries do with their
    // queues: the library's IndexedSet against a HashSet (the baseline). Both
    // return the number of components found present.
    public static class IndexedSetBench
    {
        static readonly IndexedSet<Component> s_Set = new IndexedSet<Component>();
        static readonly HashSet<Component> s_HashSet = new HashSet<Component>();

        public static int RunIndexedSet(Component[] components, int passes)
        {
            int found = 0;
            for (int pass = 0; pass < passes; ++pass)
            {
                for (int i = 0; i < components.Length; ++i)
                    s_Set.AddUnique(components[i]);
                for (int i = 0; i < components.Length; ++i)
                    found += s_Set.Contains(components[i]) ? 1 : 0;
                for (int i = 0; i < components.Length; ++i)
                    s_Set.Remove(components[i]);
            }
            return found;
        }

        public static int RunHashSet(Component[] components, int passes)
        {
            int found = 0;
            for (int pass = 0; pass < passes; ++pass)
            {
                for (int i = 0; i < components.Length; ++i)
                    s_HashSet.Add(components[i]);
                for (int i = 0; i < components.Length; ++i)
                    found += s_HashSet.Contains(components[i]) ? 1 : 0;
                for (int i = 0; i < components.Length; ++i)
                    s_HashSet.Remove(components[i]);
            }
            return found;
        }

        public static long AllocatedBytes()
        {
            return GC.GetAllocatedBytesForCurrentThread();
        }
    }
}
