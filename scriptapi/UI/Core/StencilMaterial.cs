using System;
using System.Collections.Generic;
using TavixEngine.Rendering;

namespace TavixEngine.UI
{
    // The shared copies of materials that carry a stencil state. A graphic
    // under a mask needs its material with another stencil test, and every
    // graphic of one material under the same masks needs the same one: the
    // cache hands out one copy per (material, stencil state) and counts its
    // users, destroying it when the last gives it back.
    public static class StencilMaterial
    {
        // The names the built-in UI shader gives its stencil state.
        const string kStencilReference = "_Stencil";
        const string kStencilOperation = "_StencilOp";
        const string kStencilComparison = "_StencilComp";
        const string kStencilReadMask = "_StencilReadMask";
        const string kStencilWriteMask = "_StencilWriteMask";
        const string kColorMask = "_ColorMask";
        const string kUseAlphaClip = "_UseAlphaClip";
        const string kAlphaClipKeyword = "TAVIX_UI_ALPHACLIP";

        const string kMissingProperty =
            "Material {0} cannot be masked: its shader has no {1} property. The graphic draws unmasked.";
        const string kCopyName =
            "Stencil Ref:{0}, Op:{1}, Comp:{2}, WriteMask:{3}, ReadMask:{4}, ColorMask:{5}, AlphaClip:{6} ({7})";

        static readonly string[] s_RequiredProperties =
        {
            kStencilReference, kStencilOperation, kStencilComparison, kStencilReadMask, kStencilWriteMask, kColorMask
        };

        static readonly string[] s_RequiredPropertyTexts =
        {
            "stencil reference (" + kStencilReference + ")", "stencil operation (" + kStencilOperation + ")",
            "stencil comparison (" + kStencilComparison + ")", "stencil read mask (" + kStencilReadMask + ")",
            "stencil write mask (" + kStencilWriteMask + ")", "colour mask (" + kColorMask + ")"
        };

        class MatEntry
        {
            public Material baseMat;
            public Material customMat;
            public int count;
            public int stencilId;
            public StencilOp operation = StencilOp.Keep;
            public CompareFunction compareFunction = CompareFunction.Always;
            public int readMask;
            public int writeMask;
            public bool useAlphaClip;
            public ColorWriteMask colorMask;
        }

        static readonly List<MatEntry> m_List = new List<MatEntry>();

        [Obsolete("Use Material.Add instead.", true)]
        public static Material Add(Material baseMat, int stencilID)
        {
            return null;
        }

        public static Material Add(Material baseMat, int stencilID, StencilOp operation,
                                   CompareFunction compareFunction, ColorWriteMask colorWriteMask)
        {
            return Add(baseMat, stencilID, operation, compareFunction, colorWriteMask, 255, 255);
        }

        // The copy of baseMat with this stencil state, one more use counted;
        // baseMat itself (not counted) when there is nothing to change or its
        // shader cannot take a stencil state.
        public static Material Add(Material baseMat, int stencilID, StencilOp operation,
                                   CompareFunction compareFunction, ColorWriteMask colorWriteMask, int readMask,
                                   int writeMask)
        {
            if ((stencilID <= 0 && colorWriteMask == ColorWriteMask.All) || baseMat == null)
                return baseMat;

            for (int i = 0; i < s_RequiredProperties.Length; i++)
            {
                if (!baseMat.HasProperty(s_RequiredProperties[i]))
                {
                    Debug.LogWarning(string.Format(kMissingProperty, baseMat.name, s_RequiredPropertyTexts[i]),
                                     baseMat);
                    return baseMat;
                }
            }

            for (int i = 0; i < m_List.Count; ++i)
            {
                MatEntry existing = m_List[i];
                if (existing.baseMat == baseMat && existing.stencilId == stencilID &&
                    existing.operation == operation && existing.compareFunction == compareFunction &&
                    existing.readMask == readMask && existing.writeMask == writeMask &&
                    existing.colorMask == colorWriteMask)
                {
                    ++existing.count;
                    return existing.customMat;
                }
            }

            var entry = new MatEntry();
            entry.count = 1;
            entry.baseMat = baseMat;
            entry.customMat = new Material(baseMat);
            entry.customMat.hideFlags = HideFlags.HiddenAndNotSaved;
            entry.stencilId = stencilID;
            entry.operation = operation;
            entry.compareFunction = compareFunction;
            entry.readMask = readMask;
            entry.writeMask = writeMask;
            entry.colorMask = colorWriteMask;
            // Only a mask that writes the stencil clips away transparent
            // pixels: they would otherwise mark the stencil outside the
            // visible shape.
            entry.useAlphaClip = operation != StencilOp.Keep && writeMask > 0;

            entry.customMat.name = string.Format(kCopyName, stencilID, operation, compareFunction, writeMask,
                                                 readMask, colorWriteMask, entry.useAlphaClip, baseMat.name);

            Material copy = entry.customMat;
            copy.SetInt(kStencilReference, stencilID);
            copy.SetInt(kStencilOperation, (int)operation);
            copy.SetInt(kStencilComparison, (int)compareFunction);
            copy.SetInt(kStencilReadMask, readMask);
            copy.SetInt(kStencilWriteMask, writeMask);
            copy.SetInt(kColorMask, (int)colorWriteMask);
            if (copy.HasProperty(kUseAlphaClip))
                copy.SetInt(kUseAlphaClip, entry.useAlphaClip ? 1 : 0);
            if (entry.useAlphaClip)
                copy.EnableKeyword(kAlphaClipKeyword);
            else
                copy.DisableKeyword(kAlphaClipKeyword);

            m_List.Add(entry);
            return copy;
        }

        // Gives back one use of a copy; the last use destroys it. Anything
        // the cache does not hold (null, a base material) is ignored.
        public static void Remove(Material customMat)
        {
            if (customMat == null)
                return;
            for (int i = 0; i < m_List.Count; ++i)
            {
                MatEntry entry = m_List[i];
                if (entry.customMat != customMat)
                    continue;
                if (--entry.count == 0)
                {
                    DestroyUtility.DestroyImmediate(entry.customMat);
                    entry.baseMat = null;
                    m_List.RemoveAt(i);
                }
                return;
            }
        }

        // Destroys every copy; their users are not told.
        public static void ClearAll()
        {
            for (int i = 0; i < m_List.Count; ++i)
            {
                MatEntry entry = m_List[i];
                DestroyUtility.DestroyImmediate(entry.customMat);
                entry.baseMat = null;
            }
            m_List.Clear();
        }
    }
}
