using System;
using System.Collections.Generic;

namespace TavixEngine.UI
{
    // The vertex-list forms of mesh effects, kept as declarations so that
    // old code fails to build with a pointer to their replacements.
    [Obsolete("Use BaseMeshEffect instead", true)]
    public abstract class BaseVertexEffect
    {
        public abstract void ModifyVertices(List<UIVertex> vertices);
    }

    [Obsolete("Use IMeshModifier instead", true)]
    public interface IVertexModifier
    {
        void ModifyVertices(List<UIVertex> verts);
    }
}
