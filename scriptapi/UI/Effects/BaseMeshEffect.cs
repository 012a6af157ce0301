using System;

namespace TavixEngine.UI
{
    // The base of the components that rewrite their graphic's mesh after it
    // was built. Switching the effect on or off, or animating it, only asks
    // the graphic for new vertices; the effect runs inside that rebuild.
    public abstract class BaseMeshEffect : UIBehaviour, IMeshModifier
    {
        [NonSerialized]
        Graphic m_Graphic;

        // The graphic of the same game object, looked up again once the
        // cached one is gone.
        protected Graphic graphic
        {
            get
            {
                if (m_Graphic == null)
                    m_Graphic = GetComponent<Graphic>();
                return m_Graphic;
            }
        }

        protected override void OnEnable()
        {
            if (graphic != null)
                graphic.SetVerticesDirty();
        }

        protected override void OnDisable()
        {
            if (graphic != null)
                graphic.SetVerticesDirty();
        }

        protected override void OnDidApplyAnimationProperties()
        {
            if (graphic != null)
                graphic.SetVerticesDirty();
        }

        // The whole-mesh form runs the vertex form on a copy of the mesh's
        // streams and writes the result back.
        public virtual void ModifyMesh(Mesh mesh)
        {
            using (var vh = new VertexHelper(mesh))
            {
                ModifyMesh(vh);
                vh.FillMesh(mesh);
            }
        }

        public abstract void ModifyMesh(VertexHelper vh);
    }
}
