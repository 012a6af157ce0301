using System.Collections.Generic;

namespace TavixEngine.UI
{
    // The enabled raycasters, in the order they were enabled.
    public static class RaycasterManager
    {
        static readonly List<BaseRaycaster> s_Raycasters = new List<BaseRaycaster>();

        public static void Register(BaseRaycaster raycaster)
        {
            if (!s_Raycasters.Contains(raycaster))
                s_Raycasters.Add(raycaster);
        }

        public static void Unregister(BaseRaycaster raycaster)
        {
            s_Raycasters.Remove(raycaster);
        }

        public static List<BaseRaycaster> All
        {
            get { return s_Raycasters; }
        }
    }
}
