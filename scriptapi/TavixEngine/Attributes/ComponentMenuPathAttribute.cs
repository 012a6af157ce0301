using System;

namespace TavixEngine
{
    // A component class's place in the editing tools' add-component menu:
    // the menu path ("UI/Button") and its position within that menu.
    [AttributeUsage(AttributeTargets.Class, AllowMultiple = false)]
    public sealed class ComponentMenuPathAttribute : Attribute
    {
        readonly string m_Path;
        readonly int m_Order;

        public ComponentMenuPathAttribute(string path)
        {
            m_Path = path;
            m_Order = 0;
        }

        public ComponentMenuPathAttribute(string path, int order)
        {
            m_Path = path;
            m_Order = order;
        }

        public string path
        {
            get { return m_Path; }
        }

        public int order
        {
            get { return m_Order; }
        }
    }
}
