using System.Collections.Generic;

namespace TavixEngine.UI
{
    // One pool of lists per element type for the temporary lists of per-frame
    // work: a list comes empty and keeps the capacity it grew to. Get and
    // release within one call, also on early returns. Main thread only.
    internal static class ListPool<T>
    {
        static readonly ObjectPool<List<T>> s_ListPool = new ObjectPool<List<T>>(null, Clear);

        static void Clear(List<T> list)
        {
            list.Clear();
        }

        public static List<T> Get()
        {
            return s_ListPool.Get();
        }

        public static void Release(List<T> toRelease)
        {
            s_ListPool.Release(toRelease);
        }
    }
}
