namespace TavixEngine.UI
{
    // Writes each vertex's x and y into its second texture coordinates, for
    // shaders that work in the graphic's own space. It runs whenever the
    // graphic rebuilds, also while the component is switched off.
    [ComponentMenuPath("UI/Effects/Position As UV1", 16)]
    public class PositionAsUV1 : BaseMeshEffect
    {
        protected PositionAsUV1()
        {
        }

        public override void ModifyMesh(VertexHelper vh)
        {
            UIVertex vert = new UIVertex();
            for (int i = 0; i < vh.currentVertCount; i++)
            {
                vh.PopulateUIVertex(ref vert, i);
                vert.uv1 = new Vector2(vert.position.x, vert.position.y);
                vh.SetUIVertex(vert, i);
            }
        }
    }
}
