using System.Collections.Generic;
using TavixEngine.UI;

namespace TavixEngine.Tests
{
    // The base graphic's default quad, with its geometry rebuilds counted;
    // it can build through the VertexHelper directly instead of a Mesh.
    public class TestGraphic : Graphic
    {
        public int geometryUpdates;
        public int materialUpdates;

        public bool direct
        {
            set { useLegacyMeshGeneration = !value; }
        }

        protected override void UpdateGeometry()
        {
            geometryUpdates++;
            base.UpdateGeometry();
        }

        protected override void UpdateMaterial()
        {
            materialUpdates++;
            base.UpdateMaterial();
        }
    }

    // Writes "mesh" into the record for each form of its modify call, and
    // moves the first vertex in the direct form.
    public class RecordingMeshModifier : MonoBehaviour, IMeshModifier
    {
        public readonly List<string> record = new List<string>();

        public void ModifyMesh(Mesh mesh)
        {
            record.Add("Mesh");
        }

        public void ModifyMesh(VertexHelper verts)
        {
            record.Add("VertexHelper " + verts.currentVertCount);
        }
    }

    // Answers a material of its own, or refuses every raycast.
    public class SwappingMaterialModifier : MonoBehaviour, IMaterialModifier, ICanvasRaycastFilter
    {
        public Material replacement;
        public Material received;
        public bool acceptRaycasts = true;

        public Material GetModifiedMaterial(Material baseMaterial)
        {
            received = baseMaterial;
            return replacement;
        }

        public bool IsRaycastLocationValid(Vector2 sp, Camera eventCamera)
        {
            return acceptRaycasts;
        }
    }

    // Counts a graphic's layout, vertices and material requests.
    public class RequestCounter
    {
        public int layout, vertices, material;

        public RequestCounter(Graphic graphic)
        {
            graphic.RegisterDirtyLayoutCallback(() => layout++);
            graphic.RegisterDirtyVerticesCallback(() => vertices++);
            graphic.RegisterDirtyMaterialCallback(() => material++);
        }

        public void Clear()
        {
            layout = vertices = material = 0;
        }

        public override string ToString()
        {
            return string.Format("layout {0} vertices {1} material {2}", layout, vertices, material);
        }
    }
}
