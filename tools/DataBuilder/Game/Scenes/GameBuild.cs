using System;
using System.Runtime.CompilerServices;
using TavixEngine;
using Object = TavixEngine.Object;

namespace TavixGameScenes
{
    // What the data builder makes for the scene code (its internal calls,
    // tools/DataBuilder/Game/GameScriptHost.cpp): game objects placed in the
    // current file, native components with their settings, the generated
    // assets by name, the resource table and the script assets.
    internal static class GameBuild
    {
        [MethodImpl(MethodImplOptions.InternalCall)]
        internal static extern void Fail(string message);
        // A new game object (a RectTransform one when rect), under parent
        // when given, stored active unless SetStoredActive says otherwise.
        [MethodImpl(MethodImplOptions.InternalCall)]
        internal static extern GameObject NewObject(string name, GameObject parent, bool rect);
        [MethodImpl(MethodImplOptions.InternalCall)]
        internal static extern void SetStoredActive(GameObject gameObject, bool active);
        [MethodImpl(MethodImplOptions.InternalCall)]
        internal static extern void SetFile(string fileName);
        // kind: "sprite", "clip", "font", "material", "controller", "text".
        [MethodImpl(MethodImplOptions.InternalCall)]
        internal static extern Object Asset(string kind, string name);
        [MethodImpl(MethodImplOptions.InternalCall)]
        internal static extern void AddResource(string path, Object asset);
        [MethodImpl(MethodImplOptions.InternalCall)]
        internal static extern void AddScript(Type behaviourClass);
        [MethodImpl(MethodImplOptions.InternalCall)]
        internal static extern SpriteRenderer AddSpriteRenderer(GameObject gameObject, Sprite sprite, Material material,
                                                                int sortingLayerID, int order, float r, float g, float b, float a);
        [MethodImpl(MethodImplOptions.InternalCall)]
        internal static extern Camera AddCamera(GameObject gameObject, float orthographicSize, float r, float g, float b,
                                                float depth, int clearFlags, int cullingMask);
        [MethodImpl(MethodImplOptions.InternalCall)]
        internal static extern void AddListener(GameObject gameObject);
        [MethodImpl(MethodImplOptions.InternalCall)]
        internal static extern Rigidbody2D AddBody(GameObject gameObject, bool kinematic);
        [MethodImpl(MethodImplOptions.InternalCall)]
        internal static extern Collider2D AddBox(GameObject gameObject, float width, float height, float offsetX,
                                                 float offsetY, bool trigger);
        [MethodImpl(MethodImplOptions.InternalCall)]
        internal static extern AudioSource AddSource(GameObject gameObject, AudioClip clip);
        [MethodImpl(MethodImplOptions.InternalCall)]
        internal static extern Canvas AddCanvas(GameObject gameObject, int renderMode, Camera camera, float planeDistance,
                                                int sortingOrder);
        [MethodImpl(MethodImplOptions.InternalCall)]
        internal static extern ParticleSystem AddParticles(GameObject gameObject, Material material, float duration,
                                                           bool looping, bool playOnAwake, float rate, float lifetime,
                                                           float speed, float size, float r, float g, float b, float a,
                                                           float radius, int maxParticles);
        [MethodImpl(MethodImplOptions.InternalCall)]
        // The Animator playing the named controller (GameAnimation), when this
        // build of the engine has the Animator component; nothing otherwise.
        internal static extern Animator AddAnimator(GameObject gameObject, string controller, int updateMode);
    }
}
