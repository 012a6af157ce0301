using System;
using System.Collections;
using System.Reflection;
using TavixEngine;
using Object = TavixEngine.Object;
using TavixEngine.Events;
using TavixEngine.UI;

namespace TavixGameScenes
{
    // The building blocks the scenes and prefabs are made of: objects,
    // sprites, sounds, colliders, the canvas and its controls, and the
    // serialized calls of buttons.
    internal static class Kit
    {
        // The canvases' reference screen (the game's device profile) and the
        // camera's half height in units.
        internal const float screenWidth = 1136f;
        internal const float screenHeight = 640f;
        internal const float cameraSize = 5f;
        // Sorting: the field, things on it, characters, effects; the canvas
        // draws over all of them.
        internal const int orderField = 0;
        internal const int orderItem = 10;
        internal const int orderCharacter = 20;
        internal const int orderEffect = 30;
        internal const int canvasOrder = 100;

        internal static readonly Color white = new Color(1f, 1f, 1f, 1f);
        internal static readonly Color clear = new Color(1f, 1f, 1f, 0f);
        internal static readonly Color ink = new Color(0.12f, 0.12f, 0.16f, 1f);
        internal static readonly Color panelColour = new Color(0.16f, 0.2f, 0.32f, 0.94f);
        internal static readonly Color buttonColour = new Color(0.95f, 0.62f, 0.18f, 1f);
        internal static readonly Color fieldColour = new Color(0.2f, 0.36f, 0.3f, 1f);
        internal static readonly Color titleColour = new Color(0.18f, 0.3f, 0.5f, 1f);

        internal static GameObject Obj(string name, GameObject parent)
        {
            return GameBuild.NewObject(name, parent, false);
        }

        internal static GameObject Obj(string name, GameObject parent, float x, float y)
        {
            GameObject gameObject = GameBuild.NewObject(name, parent, false);
            gameObject.transform.localPosition = new Vector3(x, y, 0f);
            return gameObject;
        }

        internal static void Inactive(GameObject gameObject)
        {
            GameBuild.SetStoredActive(gameObject, false);
        }

        internal static void Scale(GameObject gameObject, float x, float y)
        {
            gameObject.transform.localScale = new Vector3(x, y, 1f);
        }

        internal static Sprite SpriteNamed(string name)
        {
            return (Sprite)GameBuild.Asset("sprite", name);
        }

        internal static AudioClip ClipNamed(string name)
        {
            return (AudioClip)GameBuild.Asset("clip", name);
        }

        internal static Material MaterialNamed(string name)
        {
            return (Material)GameBuild.Asset("material", name);
        }

        internal static Font BuiltinFont
        {
            get { return (Font)GameBuild.Asset("font", "builtin"); }
        }

        internal static SpriteRenderer Draw(GameObject gameObject, string sprite, int order)
        {
            return Draw(gameObject, sprite, order, white);
        }

        internal static SpriteRenderer Draw(GameObject gameObject, string sprite, int order, Color colour)
        {
            return GameBuild.AddSpriteRenderer(gameObject, sprite != null ? SpriteNamed(sprite) : null,
                                               MaterialNamed("sprite"), 0, order, colour.r, colour.g, colour.b,
                                               colour.a);
        }

        // A sprite object at (x, y) in the parent.
        internal static GameObject Piece(string name, GameObject parent, string sprite, float x, float y, int order)
        {
            GameObject gameObject = Obj(name, parent, x, y);
            Draw(gameObject, sprite, order);
            return gameObject;
        }

        internal static AudioSource Sound(GameObject gameObject, string clip)
        {
            return GameBuild.AddSource(gameObject, ClipNamed(clip));
        }

        // A sound of its own child object (a game object carries one source
        // that GetComponent finds; a component with several sounds keeps
        // them on children).
        internal static AudioSource SoundObject(string name, GameObject parent, string clip)
        {
            return Sound(Obj(name, parent), clip);
        }

        internal static Collider2D Box(GameObject gameObject, float width, float height, bool trigger)
        {
            return GameBuild.AddBox(gameObject, width, height, 0f, 0f, trigger);
        }

        // A small burst of particles that scripts advance themselves
        // (simulated on real time while the game is paused).
        internal static ParticleSystem Burst(GameObject gameObject, Color colour)
        {
            return GameBuild.AddParticles(gameObject, MaterialNamed("particle"), 0.3f, false, false, 120f, 0.6f,
                                          3f, 0.25f, colour.r, colour.g, colour.b, colour.a, 0.2f, 40);
        }

        // A gentle, looping trail of particles.
        internal static ParticleSystem Sparkle(GameObject gameObject, Color colour, bool playOnAwake)
        {
            return GameBuild.AddParticles(gameObject, MaterialNamed("particle"), 1f, true, playOnAwake, 12f, 0.8f,
                                          0.6f, 0.18f, colour.r, colour.g, colour.b, colour.a, 0.3f, 24);
        }

        // The object's Animator playing the controller, or null while the
        // engine has no Animator class (the scenes then carry none).
        internal static Animator Animate(GameObject gameObject, string controller)
        {
            return GameBuild.AddAnimator(gameObject, controller, 0);
        }

        // ---- The canvas ----

        // A canvas drawn by the camera over the field, scaled to the reference
        // screen, with its raycaster; the scene's event system beside it.
        internal static GameObject Canvas(string name, Camera camera, int order, bool screenMatch)
        {
            GameObject canvas = GameBuild.NewObject(name, null, true);
            GameBuild.AddCanvas(canvas, 1, camera, 5f, order);
            CanvasScaler scaler = canvas.AddComponent<CanvasScaler>();
            scaler.uiScaleMode = CanvasScaler.ScaleMode.ScaleWithScreenSize;
            scaler.referenceResolution = new Vector2(screenWidth, screenHeight);
            scaler.screenMatchMode = CanvasScaler.ScreenMatchMode.MatchWidthOrHeight;
            scaler.matchWidthOrHeight = 1f;
            canvas.AddComponent<GraphicRaycaster>();
            if (screenMatch)
                canvas.AddComponent<ScreenMatchAdapter>();
            return canvas;
        }

        internal static void EventSystemObject()
        {
            GameObject events = Obj("EventSystem", null);
            events.AddComponent<EventSystem>();
            events.AddComponent<StandaloneInputModule>();
        }

        // A UI object: anchored at (ax, ay) of its parent (0..1 each), its
        // centre at (x, y) pixels from there, of the size.
        internal static GameObject Ui(string name, GameObject parent, float ax, float ay, float x, float y, float width,
                                      float height)
        {
            GameObject gameObject = GameBuild.NewObject(name, parent, true);
            RectTransform rect = (RectTransform)gameObject.transform;
            rect.anchorMin = new Vector2(ax, ay);
            rect.anchorMax = new Vector2(ax, ay);
            rect.pivot = new Vector2(0.5f, 0.5f);
            rect.anchoredPosition = new Vector2(x, y);
            rect.sizeDelta = new Vector2(width, height);
            return gameObject;
        }

        // A UI object covering its parent.
        internal static GameObject Fill(string name, GameObject parent)
        {
            GameObject gameObject = GameBuild.NewObject(name, parent, true);
            RectTransform rect = (RectTransform)gameObject.transform;
            rect.anchorMin = new Vector2(0f, 0f);
            rect.anchorMax = new Vector2(1f, 1f);
            rect.pivot = new Vector2(0.5f, 0.5f);
            rect.anchoredPosition = new Vector2(0f, 0f);
            rect.sizeDelta = new Vector2(0f, 0f);
            return gameObject;
        }

        internal static Image Picture(GameObject gameObject, string sprite, Color colour)
        {
            Image image = gameObject.AddComponent<Image>();
            image.sprite = sprite != null ? SpriteNamed(sprite) : null;
            image.color = colour;
            if (sprite == "ui-button" || sprite == "ui-panel")
                image.type = Image.Type.Sliced;
            return image;
        }

        internal static Text Label(GameObject gameObject, string text, int size, Color colour)
        {
            Text label = gameObject.AddComponent<Text>();
            label.font = BuiltinFont;
            label.fontSize = size;
            label.alignment = TextAnchor.MiddleCenter;
            label.horizontalOverflow = HorizontalWrapMode.Overflow;
            label.verticalOverflow = VerticalWrapMode.Overflow;
            label.color = colour;
            label.text = text;
            label.raycastTarget = false;
            return label;
        }

        internal static Text LabelObject(string name, GameObject parent, string text, int size, Color colour, float ax,
                                         float ay, float x, float y, float width, float height)
        {
            return Label(Ui(name, parent, ax, ay, x, y, width, height), text, size, colour);
        }

        // A panel: a rounded rectangle, optionally a title.
        internal static GameObject Panel(string name, GameObject parent, float x, float y, float width, float height,
                                         Color colour)
        {
            GameObject panel = Ui(name, parent, 0.5f, 0.5f, x, y, width, height);
            Picture(panel, "ui-panel", colour);
            return panel;
        }

        // A button: a rounded rectangle tinted by its state, with a label
        // child unless the label is null.
        internal static Button ButtonObject(string name, GameObject parent, string label, float ax, float ay, float x,
                                            float y, float width, float height)
        {
            GameObject gameObject = Ui(name, parent, ax, ay, x, y, width, height);
            Image image = Picture(gameObject, "ui-button", buttonColour);
            Button button = gameObject.AddComponent<Button>();
            button.targetGraphic = image;
            if (label != null)
                LabelObject("Label", gameObject, label, 26, ink, 0.5f, 0.5f, 0f, 0f, width, height);
            return button;
        }

        // ---- Serialized button calls ----

        const BindingFlags kFields = BindingFlags.Instance | BindingFlags.NonPublic | BindingFlags.Public;

        static void SetField(object target, string field, object value)
        {
            FieldInfo info = target.GetType().GetField(field, kFields);
            if (info == null)
            {
                GameBuild.Fail("no field " + field + " on " + target.GetType().FullName);
                return;
            }
            info.SetValue(target, value);
        }

        static object GetField(object target, string field)
        {
            FieldInfo info = typeof(TavixEventBase).GetField(field, kFields) ?? target.GetType().GetField(field, kFields);
            return info != null ? info.GetValue(target) : null;
        }

        // Appends a call of the target's method to the event's stored calls;
        // the mode tells what the method receives.
        static void AddCall(TavixEventBase onEvent, Object target, string method, SerializedCallMode mode,
                            object argument)
        {
            if (target == null || target.GetType().GetMethod(method) == null)
            {
                GameBuild.Fail("a button call names no public method " + method + " of its target");
                return;
            }
            object group = GetField(onEvent, "m_SerializedCalls");
            IList entries = (IList)group.GetType().GetField("m_Entries", kFields).GetValue(group);
            Type callType = typeof(TavixEventBase).Assembly.GetType("TavixEngine.Events.SerializedCall");
            object call = Activator.CreateInstance(callType, true);
            SetField(call, "m_Target", target);
            SetField(call, "m_MethodName", method);
            SetField(call, "m_Mode", mode);
            object arguments = call.GetType().GetField("m_Arguments", kFields).GetValue(call);
            if (mode == SerializedCallMode.String)
                SetField(arguments, "m_StringArgument", (string)argument);
            else if (mode == SerializedCallMode.Bool)
                SetField(arguments, "m_BoolArgument", (bool)argument);
            else if (mode == SerializedCallMode.Object)
            {
                SetField(arguments, "m_ObjectArgument", (Object)argument);
                SetField(arguments, "m_ObjectArgumentAssemblyTypeName", argument.GetType().AssemblyQualifiedName);
            }
            entries.Add(call);
        }

        internal static void OnClick(Button button, Object target, string method)
        {
            AddCall(button.onClick, target, method, SerializedCallMode.Void, null);
        }

        internal static void OnClick(Button button, Object target, string method, string argument)
        {
            AddCall(button.onClick, target, method, SerializedCallMode.String, argument);
        }

        internal static void OnClick(Button button, Object target, string method, bool argument)
        {
            AddCall(button.onClick, target, method, SerializedCallMode.Bool, argument);
        }

        internal static void OnClick(Button button, Object target, string method, GameObject argument)
        {
            AddCall(button.onClick, target, method, SerializedCallMode.Object, argument);
        }
    }
}
