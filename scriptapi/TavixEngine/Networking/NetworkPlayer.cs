using System;

namespace TavixEngine
{
    // Shell: native code finds it by name; its members come with its own code.
    public partial struct NetworkPlayer
    {
    }
}
