using System;
using System.Collections.Generic;

namespace TavixEngine.Tests
{
    public class RendererMaterialMeshTests
    {
        [Test]
        public void MaterialNamesBecomeNumbersOnEveryCall()
        {
            DrawingFakes.Reset();
            Material material = new Material(DrawingFakes.NewMaterial());
            int colorID = Shader.PropertyToID("_Color");
            DrawingFakes.TakeCalls();

            material.color = new Color(0.25f, 0.5f, 0.75f, 1f);
            Assert.AreEqual(new Color(0.25f, 0.5f, 0.75f, 1f), material.GetColor(colorID), "name and number agree");
            material.SetColor(colorID, new Color(1f, 0f, 0f, 1f));
            Assert.AreEqual(new Color(1f, 0f, 0f, 1f), material.GetColor("_Color"));
            material.SetInt("_Mode", 3);
            int modeID = Shader.PropertyToID("_Mode");
            Assert.AreEqual("PropertyToID(\"_Color\")\n" +
                            "INTERNAL_CALL_SetColor(" + colorID + ", (0.25, 0.5, 0.75, 1))\n" +
                            "INTERNAL_CALL_GetColor(" + colorID + ", result (0, 0, 0, 0))\n" +
                            "INTERNAL_CALL_SetColor(" + colorID + ", (1, 0, 0, 1))\n" +
                            "PropertyToID(\"_Color\")\n" +
                            "INTERNAL_CALL_GetColor(" + colorID + ", result (0, 0, 0, 0))\n" +
                            "PropertyToID(\"_Mode\")\n" +
                            "SetFloat(" + modeID + ", 3)\n" +
                            "PropertyToID(\"_Mode\")\n",
                            DrawingFakes.TakeCalls());
            Assert.IsNull(material.mainTexture);
            Assert.AreEqual("PropertyToID(\"_MainTex\")\n", DrawingFakes.TakeCalls());
        }

        [Test]
        public void ACopyOfNoMaterialRaises()
        {
            Assert.Throws<NullReferenceException>(delegate { new Material((Material)null); });
        }

        [Test]
        public void ColourGettersStartFromZeroAndSettersPassTheValue()
        {
            DrawingFakes.Reset();
            SpriteRenderer sprites = new SpriteRenderer();
            sprites.color = new Color(0f, 0f, 1f, 1f);
            Assert.AreEqual(new Color(0f, 0f, 1f, 1f), sprites.color);
            sprites.sprite = null;
            Assert.AreEqual("INTERNAL_set_color(0, 0, 1, 1)\n" +
                            "INTERNAL_get_color(result (0, 0, 0, 0))\n" +
                            "SetSprite_INTERNAL(null)\n",
                            DrawingFakes.TakeCalls());
        }

        [Test]
        public void SpriteQueriesReturnWhatNativeCodeWrote()
        {
            DrawingFakes.Reset();
            Sprite sprite = new Sprite();
            Vector4 oneToFour = new Vector4(1f, 2f, 3f, 4f);
            Assert.AreEqual(new Rect(1f, 2f, 3f, 4f), sprite.rect);
            Assert.AreEqual(new Rect(1f, 2f, 3f, 4f), sprite.textureRect);
            Assert.AreEqual(oneToFour, sprite.border);
            Assert.AreEqual(oneToFour, Sprites.DataUtility.GetInnerUV(sprite));
            Assert.AreEqual(oneToFour, Sprites.DataUtility.GetOuterUV(sprite));
            Assert.AreEqual(oneToFour, Sprites.DataUtility.GetPadding(sprite));
            Assert.AreEqual(new Vector2(1f, 2f), Sprites.DataUtility.GetMinSize(sprite));
            Assert.AreEqual("INTERNAL_get_rect(result (0, 0, 0, 0))\n" +
                            "INTERNAL_get_textureRect(result (0, 0, 0, 0))\n" +
                            "INTERNAL_get_border(result (0, 0, 0, 0))\n" +
                            "GetInnerUV(result (0, 0, 0, 0))\n" +
                            "GetOuterUV(result (0, 0, 0, 0))\n" +
                            "GetPadding(result (0, 0, 0, 0))\n" +
                            "Internal_GetMinSize(result (0, 0))\n",
                            DrawingFakes.TakeCalls());
        }

        [Test]
        public void MeshListSettersPassTheListsAndUVsTheirCount()
        {
            DrawingFakes.Reset();
            Mesh mesh = new Mesh();
            mesh.Clear();
            List<Vector2> uvs = new List<Vector2>(16);
            for (int i = 0; i < 4; ++i)
                uvs.Add(new Vector2(i, i));
            mesh.SetUVs(1, uvs);
            mesh.SetVertices(new List<Vector3>(new Vector3[3]));
            mesh.SetNormals(new List<Vector3>());
            mesh.SetTangents(new List<Vector4>(new Vector4[2]));
            mesh.SetColors(new List<Color32>(new Color32[1]));
            mesh.SetTriangles(new List<int>(new int[6]), 2);
            Assert.AreEqual("Internal_Create\n" +
                            "Clear(true)\n" +
                            "ExtractListData(list of 4 in 16)\n" +
                            "SetUVsInternal(array of 16, 1, 2, 4)\n" +
                            "SetVerticesInternal(list of 3 in 3)\n" +
                            "SetNormalsInternal(list of 0 in 0)\n" +
                            "SetTangentsInternal(list of 2 in 2)\n" +
                            "SetColors32Internal(list of 1 in 1)\n" +
                            "SetTrianglesInternal(list of 6 in 6, 2)\n",
                            DrawingFakes.TakeCalls());

            Assert.Throws<NullReferenceException>(delegate { mesh.SetUVs(0, null); });
            Assert.AreEqual("ExtractListData(null)\n", DrawingFakes.TakeCalls(), "the list is asked for first");
        }
    }
}
