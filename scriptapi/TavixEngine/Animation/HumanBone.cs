using System;

namespace TavixEngine
{
    // Shell: a humanoid avatar's bone mapping; its members come with the
    // avatar's own code.
    public struct HumanBone
    {
    }
}
