using System;

namespace TavixEngine.UI
{
    // A component that edits its graphic's freshly built mesh before the
    // canvas renderer copies it.
    public interface IMeshModifier
    {
        // Called instead of the other form while the graphic builds through
        // a Mesh (useLegacyMeshGeneration).
        [Obsolete("use IMeshModifier.ModifyMesh (VertexHelper verts) instead", false)]
        void ModifyMesh(Mesh mesh);

        void ModifyMesh(VertexHelper verts);
    }
}
