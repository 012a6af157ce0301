using System;

namespace TavixEngine
{
    public sealed partial class Light : Behaviour
    {
        public Color color
        {
            get
            {
                Color value = new Color();
                INTERNAL_get_color(out value);
                return value;
            }
            set { INTERNAL_set_color(ref value); }
        }
    }
}
