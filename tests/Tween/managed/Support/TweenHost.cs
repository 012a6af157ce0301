using System;
using System.Collections;
using System.Runtime.CompilerServices;

namespace TavixEngine.Tests
{
    // The host's frames and recorded natives (tests/Tween/TweenHost.h).
    public static class TweenHost
    {
        // Runs whole player-loop frames, the clock moving by seconds before each.
        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern bool Step(int frames, float seconds);

        // The recorded native calls since the last take, one line each.
        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern string TakeCalls();

        // The texture the GUI texture was last given (null: none).
        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern Texture GUITextureOf(GUITexture guiTexture);

        // An engine clip of that length.
        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern AudioClip NewClip(float seconds);

        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern bool PlaysOnAwake(AudioSource source);

        // The screen's size for the test.
        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern void SetScreen(int width, int height);

        // Every renderer's material list while a test sets it.
        public static Material[] materials;

        static Material[] GetMaterials()
        {
            return materials;
        }

        // Script-side materials the host's colour natives record by id.
        public static Material[] MakeMaterials(params int[] ids)
        {
            var made = new Material[ids.Length];
            var idField = typeof(Object).GetField("m_InstanceID",
                System.Reflection.BindingFlags.Instance | System.Reflection.BindingFlags.NonPublic);
            for (int i = 0; i < ids.Length; ++i)
            {
                made[i] = (Material)System.Runtime.Serialization.FormatterServices.GetUninitializedObject(
                    typeof(Material));
                idField.SetValue(made[i], ids[i]);
            }
            return made;
        }

        // A test's tweens start from an empty registry and no test builder.
        public static void Reset()
        {
            TweenComponent.registry.Clear();
            TweenComponent.buildTargetsForTests = null;
            TweenComponent.screenFadeObject = null;
            materials = null;
            TakeCalls();
        }

        // Launches a cleaned table onto the object, the test's builder filling
        // the values when the first pass begins.
        public static TweenComponent Launch(GameObject target, Action<TweenComponent> build, params object[] pairs)
        {
            TweenComponent.buildTargetsForTests = build;
            return TweenComponent.Launch(target, TweenComponent.CleanArgs(TweenComponent.MakeArgs(pairs)));
        }
    }
}
