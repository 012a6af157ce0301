using System;

namespace TavixEngine
{
    // Drawing outside the renderers: the GUI's screen-space texture draw
    // (Graphics.DrawTexture with an InternalDrawTextureArguments record) is a native.
    public static partial class Graphics
    {
    }
}
