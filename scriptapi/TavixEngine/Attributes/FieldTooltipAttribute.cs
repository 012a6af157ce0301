using System;

namespace TavixEngine
{
    // The text editing tools show when pointing at a field.
    public class FieldTooltipAttribute : FieldDisplayAttribute
    {
        public readonly string tooltip;

        public FieldTooltipAttribute(string tooltip)
        {
            this.tooltip = tooltip;
        }
    }
}
