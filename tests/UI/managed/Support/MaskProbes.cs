using System;
using System.Collections;
using System.Collections.Generic;
using System.Reflection;
using TavixEngine.UI;

namespace TavixEngine.Tests
{
    // A maskable graphic drawing the base graphic's quad, with its material
    // rebuilds counted.
    public class TestMaskableGraphic : MaskableGraphic
    {
        public int materialUpdates;

        protected override void UpdateMaterial()
        {
            materialUpdates++;
            base.UpdateMaterial();
        }
    }

    // Reads what the stencil masks set up.
    public static class MaskProbes
    {
        static readonly string[] s_StencilProperties =
        {
            "_Stencil", "_StencilOp", "_StencilComp", "_StencilReadMask", "_StencilWriteMask", "_ColorMask"
        };

        // "reference operation comparison readMask writeMask colourMask" as
        // the material's properties hold them, numbers as the graphics layer
        // numbers them.
        public static string Stencil(Material material)
        {
            var values = new string[s_StencilProperties.Length];
            for (int i = 0; i < values.Length; ++i)
                values[i] = UITestHost.MaterialFloat(material, Shader.PropertyToID(s_StencilProperties[i])).ToString();
            return string.Join(" ", values);
        }

        public static bool AlphaClip(Material material)
        {
            bool keyword = UITestHost.MaterialHasKeyword(material, "TAVIX_UI_ALPHACLIP");
            float property = UITestHost.MaterialFloat(material, Shader.PropertyToID("_UseAlphaClip"));
            Assert.AreEqual(keyword ? 1f : 0f, property, "the alpha-clip switch follows the keyword");
            return keyword;
        }

        // The number of distinct copies the stencil material cache holds.
        public static int CachedCopies()
        {
            FieldInfo field = typeof(StencilMaterial).GetField("m_List", BindingFlags.Static | BindingFlags.NonPublic);
            return ((ICollection)field.GetValue(null)).Count;
        }

        // Fails unless every cached copy is alive and counts exactly the
        // holders given: no use is lost (a leak) or given back twice.
        public static void CheckCacheHeldBy(List<Material> holders, string note)
        {
            FieldInfo field = typeof(StencilMaterial).GetField("m_List", BindingFlags.Static | BindingFlags.NonPublic);
            foreach (object entry in (IEnumerable)field.GetValue(null))
            {
                Type type = entry.GetType();
                var copy = (Material)type.GetField("customMat").GetValue(entry);
                int count = (int)type.GetField("count").GetValue(entry);
                Assert.IsTrue(copy != null, note + ": a cached copy was destroyed");
                int held = 0;
                foreach (Material holder in holders)
                    held += (object)holder == (object)copy ? 1 : 0;
                Assert.AreEqual(held, count, note + ": uses of " + copy.name);
            }
        }

        // What a graphic or mask holds from the cache; one that is switched
        // off must hold nothing.
        public static void AddHeld(List<Material> held, Behaviour component)
        {
            int first = held.Count;
            var mask = component as Mask;
            if (mask != null)
            {
                held.Add(MaskMaterial(mask));
                held.Add(UnmaskMaterial(mask));
            }
            var graphic = component as MaskableGraphic;
            if (graphic != null)
                held.Add((Material)typeof(MaskableGraphic)
                             .GetField("m_MaskMaterial", BindingFlags.Instance | BindingFlags.NonPublic)
                             .GetValue(graphic));
            if (!component.isActiveAndEnabled)
            {
                for (int i = first; i < held.Count; ++i)
                    Assert.IsTrue(held[i] == null, component.name + " is off but holds " + held[i]);
            }
        }

        public static Material MaskMaterial(Mask mask)
        {
            return Field(mask, "m_MaskMaterial");
        }

        public static Material UnmaskMaterial(Mask mask)
        {
            return Field(mask, "m_UnmaskMaterial");
        }

        static Material Field(Mask mask, string name)
        {
            return (Material)typeof(Mask).GetField(name, BindingFlags.Instance | BindingFlags.NonPublic).GetValue(mask);
        }
    }
}
