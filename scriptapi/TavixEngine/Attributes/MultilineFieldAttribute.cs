using System;

namespace TavixEngine
{
    // A string field edited in a text area of between minLines and maxLines
    // lines in editing tools.
    public sealed class MultilineFieldAttribute : FieldDisplayAttribute
    {
        public readonly int minLines;
        public readonly int maxLines;

        public MultilineFieldAttribute(int minLines, int maxLines)
        {
            this.minLines = minLines;
            this.maxLines = maxLines;
        }
    }
}
