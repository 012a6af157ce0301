using System;

namespace TavixEngine
{
    // Shell: one bone of an avatar's skeleton; its members come with the
    // avatar's own code.
    public struct SkeletonBone
    {
    }
}
