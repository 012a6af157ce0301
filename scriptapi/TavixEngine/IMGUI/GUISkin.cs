using System;

namespace TavixEngine
{
    // Shell: a script asset; its members come with its own code.
    public sealed class GUISkin : ScriptableObject
    {
    }
}
