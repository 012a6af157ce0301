using System;
using TavixEngine;
using TavixEngine.UI;

namespace TavixBench
{
    // A tinted button's pointer enter and exit against the two cross-fades
    // they come down to (the baseline), and the navigation search to the
    // right among 200 controls against a loop over their precomputed world
    // centres with the same arithmetic (the baseline). Each returns the
    // number of passes that did what they should.
    public static class SelectableBench
    {
        static Button s_Button;
        static Graphic s_Graphic;
        static PointerEventData s_Pointer;
        static Color s_Highlighted;
        static Color s_Normal;
        static float s_Fade;

        static Selectable s_From;
        static Selectable s_Expected;
        static int s_ExpectedIndex = -1;
        static Vector3[] s_Centres;

        // The button over a graphic of its object; the controls on a grid to
        // the right of and around the one searched from, at the origin.
        public static int Setup(int controls)
        {
            var buttonObject = new GameObject("button");
            buttonObject.AddComponent<RectTransform>();
            s_Graphic = buttonObject.AddComponent<BenchGraphic>();
            s_Button = buttonObject.AddComponent<Button>();
            s_Pointer = new PointerEventData(null);
            s_Highlighted = s_Button.colors.highlightedColor * s_Button.colors.colorMultiplier;
            s_Normal = s_Button.colors.normalColor * s_Button.colors.colorMultiplier;
            s_Fade = s_Button.colors.fadeDuration;

            // The button and the control searched from are two of them.
            s_From = Control(0f, 0f);
            for (int i = 2; i < controls; ++i)
                Control(-300f + 40f * (i % 20), -200f + 40f * (i / 20));
            s_Expected = s_From.FindRight();
            int count = Selectable.ActiveSelectables.Count;
            s_Centres = new Vector3[count];
            for (int i = 0; i < count; ++i)
            {
                var rect = (RectTransform)Selectable.ActiveSelectables[i].transform;
                s_Centres[i] = rect.TransformPoint(rect.rect.center);
                if (Selectable.ActiveSelectables[i] == s_Expected)
                    s_ExpectedIndex = i;
            }
            return s_Expected != null ? count : -1;
        }

        static Selectable Control(float x, float y)
        {
            var go = new GameObject("control");
            RectTransform rt = go.AddComponent<RectTransform>();
            rt.sizeDelta = new Vector2(30f, 30f);
            rt.localPosition = new Vector3(x, y, 0f);
            return go.AddComponent<Selectable>();
        }

        public static int RunEnterExit(int passes)
        {
            for (int pass = 0; pass < passes; ++pass)
            {
                s_Button.OnPointerEnter(s_Pointer);
                s_Button.OnPointerExit(s_Pointer);
            }
            return s_Button.state == SelectionState.Normal ? passes : 0;
        }

        public static int RunCrossFades(int passes)
        {
            for (int pass = 0; pass < passes; ++pass)
            {
                s_Graphic.CrossFadeColor(s_Highlighted, s_Fade, true, true);
                s_Graphic.CrossFadeColor(s_Normal, s_Fade, true, true);
            }
            return passes;
        }

        public static int RunFindRight(int passes)
        {
            int found = 0;
            for (int pass = 0; pass < passes; ++pass)
            {
                if (s_From.FindRight() == s_Expected)
                    ++found;
            }
            return found;
        }

        // The search's arithmetic over centres computed beforehand: no
        // transforms, no interactability or mode checks.
        public static int RunCentresLoop(int passes)
        {
            int found = 0;
            Vector3 dir = Vector3.right;
            Vector3 origin = s_From.transform.TransformPoint(new Vector3(15f, 0f, 0f));
            for (int pass = 0; pass < passes; ++pass)
            {
                float bestScore = float.NegativeInfinity;
                int best = -1;
                for (int i = 0; i < s_Centres.Length; ++i)
                {
                    Vector3 toTarget = s_Centres[i] - origin;
                    float dot = Vector3.Dot(dir, toTarget);
                    if (dot <= 0f)
                        continue;
                    float score = dot / toTarget.sqrMagnitude;
                    if (score > bestScore)
                    {
                        bestScore = score;
                        best = i;
                    }
                }
                if (best == s_ExpectedIndex)
                    ++found;
            }
            return found;
        }

        public static long AllocatedBytes()
        {
            return GC.GetAllocatedBytesForCurrentThread();
        }
    }
}
