using System;
using System.Collections.Generic;

namespace TavixEngine
{
    // The layout state of one script instance or one window: the top-level
    // group, the stack of open groups (the top level pushed) and the group of
    // the windows laid out freely.
    internal sealed class LayoutCache
    {
        internal LayoutGroup topLevel = new LayoutGroup();
        internal Stack<LayoutGroup> layoutGroups = new Stack<LayoutGroup>();
        internal LayoutGroup windows = new LayoutGroup();

        internal LayoutCache()
        {
            layoutGroups.Push(topLevel);
        }

        internal void CopyFrom(LayoutCache other)
        {
            topLevel = other.topLevel;
            layoutGroups = other.layoutGroups;
            windows = other.windows;
        }
    }
}
