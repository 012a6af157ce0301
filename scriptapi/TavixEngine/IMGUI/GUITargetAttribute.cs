using System;
using System.Reflection;

namespace TavixEngine
{
    // On a script's OnGUI: the displays (bit i for display i) whose GUI passes
    // run it; without it OnGUI runs on display 0 only.
    [AttributeUsage(AttributeTargets.Method)]
    public class GUITargetAttribute : Attribute
    {
        internal int displayMask;

        // The displays by index; none given means display 0.
        public GUITargetAttribute(params int[] displays)
        {
            if (displays == null || displays.Length == 0)
            {
                displayMask = 1;
                return;
            }
            for (int i = 0; i < displays.Length; ++i)
                if (displays[i] >= 0 && displays[i] < 32)
                    displayMask |= 1 << displays[i];
        }

        // Called by the native pass with a script class and "OnGUI": the mask
        // of the method's attribute of exactly this class, or -1.
        internal static int GetGUITargetAttrValue(Type klass, string methodName)
        {
            MethodInfo method =
                klass.GetMethod(methodName, BindingFlags.Instance | BindingFlags.Public | BindingFlags.NonPublic);
            if (method == null)
                return -1;
            object[] attributes = method.GetCustomAttributes(true);
            if (attributes == null)
                return -1;
            for (int i = 0; i < attributes.Length; ++i)
                if (attributes[i].GetType() == typeof(GUITargetAttribute))
                    return ((GUITargetAttribute)attributes[i]).displayMask;
            return -1;
        }
    }
}
