using System.Runtime.InteropServices;

namespace TavixEngine
{
    // One vertex of generated UI geometry, laid out as the engine writes it
    // (60 bytes).
    [StructLayout(LayoutKind.Sequential)]
    public struct UIVertex
    {
        public Vector3 position;
        public Vector3 normal;
        public Color32 color;
        public Vector2 uv0;
        public Vector2 uv1;
        public Vector4 tangent;
    }
}
