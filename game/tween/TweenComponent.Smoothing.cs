using System;
using System.Collections;
using TavixEngine;

// Smoothing: operations a script calls every frame to move a property a
// little towards a target with critically damped smoothing (each call one
// step from rest, over the frame's delta time), and the speed forms that move
// plain values at a given speed. They add no component and no registry
// entry. They run every frame in game scripts, so they make no garbage: the
// table forms read the caller's table in place, the short forms build none,
// and children are walked by index. Main thread.
public partial class TweenComponent
{
    // Facing while travelling turns in this share of the travel's duration.
    const float kFacingShareOfDuration = 0.15f;

    // The table's keys, read without enumerating (which would allocate).
    static object[] s_SmoothingKeys = new object[16];

    // The table a smoothing operation reads. Cleaning would copy it on every
    // call; a table whose keys are all lower-case strings (every table the
    // library and the game build) is read in place, its integers and doubles
    // made floats as cleaning makes them in the caller's table. Any other
    // table is cleaned.
    static Hashtable SmoothingTable(Hashtable args)
    {
        int count = args.Count;
        if (s_SmoothingKeys.Length < count)
            s_SmoothingKeys = new object[Math.Max(count, 2 * s_SmoothingKeys.Length)];
        args.Keys.CopyTo(s_SmoothingKeys, 0);
        bool lowerCase = true;
        for (int i = 0; i < count && lowerCase; ++i)
            lowerCase = IsLowerCaseKey(s_SmoothingKeys[i] as string);
        if (lowerCase)
        {
            for (int i = 0; i < count; ++i)
            {
                object key = s_SmoothingKeys[i];
                object value = args[key];
                if (value is int)
                    args[key] = (float)(int)value;
                else if (value is double)
                    args[key] = (float)(double)value;
            }
        }
        Array.Clear(s_SmoothingKeys, 0, count);
        return lowerCase ? args : CleanArgs(args);
    }

    static bool IsLowerCaseKey(string key)
    {
        if (key == null)
            return false;
        for (int i = 0; i < key.Length; ++i)
        {
            if (char.ToLowerInvariant(key[i]) != key[i])
                return false;
        }
        return true;
    }

    static float SmoothingTime(Hashtable args)
    {
        return args.Contains(TweenKey.duration) ? (float)args[TweenKey.duration] * TweenDefaults.smoothingFraction
                                                : TweenDefaults.smoothingTime;
    }

    static float SmoothingTimeOf(float duration)
    {
        return duration * TweenDefaults.smoothingFraction;
    }

    static float FacingTime(Hashtable args)
    {
        if (args.Contains(TweenKey.faceduration))
            return (float)args[TweenKey.faceduration] * TweenDefaults.smoothingFraction;
        if (args.Contains(TweenKey.duration))
            return FacingTimeOf((float)args[TweenKey.duration]);
        return TweenDefaults.smoothingTime;
    }

    static float FacingTimeOf(float duration)
    {
        return duration * kFacingShareOfDuration * TweenDefaults.smoothingFraction;
    }

    static bool SmoothingFlag(Hashtable args, string key)
    {
        return args.Contains(key) && (bool)args[key];
    }

    // One step from rest of each component, at unlimited speed over the
    // frame's delta time (read once: each read is a call into the engine).
    static Vector3 SmoothDampVector(Vector3 current, Vector3 target, float smoothTime)
    {
        float dt = Time.deltaTime;
        float vx = 0f, vy = 0f, vz = 0f;
        return new Vector3(Mathf.SmoothDamp(current.x, target.x, ref vx, smoothTime, float.PositiveInfinity, dt),
                           Mathf.SmoothDamp(current.y, target.y, ref vy, smoothTime, float.PositiveInfinity, dt),
                           Mathf.SmoothDamp(current.z, target.z, ref vz, smoothTime, float.PositiveInfinity, dt));
    }

    static Vector3 SmoothDampAngles(Vector3 current, Vector3 target, float smoothTime)
    {
        float dt = Time.deltaTime;
        float vx = 0f, vy = 0f, vz = 0f;
        return new Vector3(
            Mathf.SmoothDampAngle(current.x, target.x, ref vx, smoothTime, float.PositiveInfinity, dt),
            Mathf.SmoothDampAngle(current.y, target.y, ref vy, smoothTime, float.PositiveInfinity, dt),
            Mathf.SmoothDampAngle(current.z, target.z, ref vz, smoothTime, float.PositiveInfinity, dt));
    }

    // ---- Colours ----

    // What a tint smoothing aims at: a whole colour, or single channels.
    struct TintGoal
    {
        public bool hasTint;
        public Color tint;
        public bool hasRed, hasGreen, hasBlue, hasAlpha;
        public float red, green, blue, alpha;
        public float smoothTime;
        public bool cascade;

        public Color Apply(Color current)
        {
            if (hasTint)
                return tint;
            if (hasRed)
                current.r = red;
            if (hasGreen)
                current.g = green;
            if (hasBlue)
                current.b = blue;
            if (hasAlpha)
                current.a = alpha;
            return current;
        }
    }

    static TintGoal ReadTintGoal(Hashtable args)
    {
        var goal = new TintGoal();
        goal.hasTint = args.Contains(TweenKey.tint);
        if (goal.hasTint)
            goal.tint = (Color)args[TweenKey.tint];
        goal.hasRed = args.Contains(TweenKey.redlevel);
        if (goal.hasRed)
            goal.red = (float)args[TweenKey.redlevel];
        goal.hasGreen = args.Contains(TweenKey.greenlevel);
        if (goal.hasGreen)
            goal.green = (float)args[TweenKey.greenlevel];
        goal.hasBlue = args.Contains(TweenKey.bluelevel);
        if (goal.hasBlue)
            goal.blue = (float)args[TweenKey.bluelevel];
        goal.hasAlpha = args.Contains(TweenKey.alphalevel);
        if (goal.hasAlpha)
            goal.alpha = (float)args[TweenKey.alphalevel];
        goal.smoothTime = SmoothingTime(args);
        goal.cascade = !args.Contains(TweenKey.cascade) || (bool)args[TweenKey.cascade];
        return goal;
    }

    // Children first (all descendants unless cascade is false), then the
    // first coloured component of the object; one without any is left.
    static void SmoothTint(GameObject target, ref TintGoal goal)
    {
        Transform transform = target.transform;
        if (goal.cascade)
        {
            for (int i = 0; i < transform.childCount; ++i)
                SmoothTint(transform.GetChild(i).gameObject, ref goal);
        }
        GUITexture texture = target.GetComponent<GUITexture>();
        if (texture != null)
        {
            texture.color = SmoothDampColor(texture.color, ref goal);
            return;
        }
        GUIText text = target.GetComponent<GUIText>();
        if (text != null)
        {
            Material material = text.material;
            material.color = SmoothDampColor(material.color, ref goal);
            return;
        }
        Renderer renderer = target.GetComponent<Renderer>();
        if (renderer != null)
        {
            Material material = renderer.material;
            material.color = SmoothDampColor(material.color, ref goal);
            return;
        }
        Light light = target.GetComponent<Light>();
        if (light != null)
            light.color = SmoothDampColor(light.color, ref goal);
    }

    static Color SmoothDampColor(Color current, ref TintGoal goal)
    {
        Color target = goal.Apply(current);
        float dt = Time.deltaTime;
        float t = goal.smoothTime;
        float inf = float.PositiveInfinity;
        float vr = 0f, vg = 0f, vb = 0f, va = 0f;
        return new Color(Mathf.SmoothDamp(current.r, target.r, ref vr, t, inf, dt),
                         Mathf.SmoothDamp(current.g, target.g, ref vg, t, inf, dt),
                         Mathf.SmoothDamp(current.b, target.b, ref vb, t, inf, dt),
                         Mathf.SmoothDamp(current.a, target.a, ref va, t, inf, dt));
    }

    public static void TintUpdate(GameObject target, Hashtable args)
    {
        TintGoal goal = ReadTintGoal(SmoothingTable(args));
        SmoothTint(target, ref goal);
    }

    public static void TintUpdate(GameObject target, Color color, float duration)
    {
        var goal = new TintGoal { hasTint = true, tint = color, smoothTime = SmoothingTimeOf(duration),
                                  cascade = true };
        SmoothTint(target, ref goal);
    }

    // The opacity is the alpha channel of a tint smoothing.
    public static void OpacityUpdate(GameObject target, Hashtable args)
    {
        Hashtable table = SmoothingTable(args);
        if (table.Contains(TweenKey.opacity))
            table[TweenKey.alphalevel] = table[TweenKey.opacity];
        TintGoal goal = ReadTintGoal(table);
        SmoothTint(target, ref goal);
    }

    public static void OpacityUpdate(GameObject target, float alpha, float duration)
    {
        var goal = new TintGoal { hasAlpha = true, alpha = alpha, smoothTime = SmoothingTimeOf(duration),
                                  cascade = true };
        SmoothTint(target, ref goal);
    }

    // ---- Sound ----

    public static void SoundUpdate(GameObject target, Hashtable args)
    {
        Hashtable table = SmoothingTable(args);
        AudioSource source = table.Contains(TweenKey.soundsource) ? (AudioSource)table[TweenKey.soundsource]
                                                                  : target.GetComponent<AudioSource>();
        bool hasLoudness = table.Contains(TweenKey.loudness);
        bool hasTone = table.Contains(TweenKey.tone);
        SmoothSound(source, hasLoudness, hasLoudness ? (float)table[TweenKey.loudness] : 0f, hasTone,
                    hasTone ? (float)table[TweenKey.tone] : 0f, SmoothingTime(table));
    }

    public static void SoundUpdate(GameObject target, float volume, float pitch, float duration)
    {
        SmoothSound(target.GetComponent<AudioSource>(), true, volume, true, pitch, SmoothingTimeOf(duration));
    }

    static void SmoothSound(AudioSource source, bool hasLoudness, float loudness, bool hasTone, float tone,
                            float smoothTime)
    {
        if (source == null)
        {
            Debug.LogError(TweenTexts.soundUpdateNeedsSource);
            return;
        }
        float volume = source.volume;
        float pitch = source.pitch;
        float dt = Time.deltaTime;
        float vv = 0f, vp = 0f;
        source.volume = Mathf.SmoothDampAngle(volume, hasLoudness ? loudness : volume, ref vv, smoothTime,
                                              float.PositiveInfinity, dt);
        source.pitch = Mathf.SmoothDampAngle(pitch, hasTone ? tone : pitch, ref vp, smoothTime,
                                             float.PositiveInfinity, dt);
    }

    // ---- Turns, sizes and travels ----

    public static void TurnUpdate(GameObject target, Hashtable args)
    {
        Hashtable table = SmoothingTable(args);
        // Without angles the turn aims at (0, 0, 0).
        Vector3 goal = Vector3.zero;
        if (table.Contains(TweenKey.angles))
        {
            object angles = table[TweenKey.angles];
            goal = angles is Transform ? ((Transform)angles).eulerAngles : (Vector3)angles;
        }
        SmoothTurn(target, goal, SmoothingFlag(table, TweenKey.uselocal), SmoothingTime(table));
    }

    public static void TurnUpdate(GameObject target, Vector3 angles, float duration)
    {
        SmoothTurn(target, angles, TweenDefaults.useLocal, SmoothingTimeOf(duration));
    }

    static void SmoothTurn(GameObject target, Vector3 goal, bool local, float smoothTime)
    {
        Transform transform = target.transform;
        Vector3 before = transform.eulerAngles;
        Vector3 current = local ? transform.localEulerAngles : before;
        Vector3 result = SmoothDampAngles(current, goal, smoothTime);
        if (local)
            transform.localEulerAngles = result;
        else
            transform.eulerAngles = result;
        // A rigid body turns in the physics step.
        Rigidbody body = target.GetComponent<Rigidbody>();
        if (body != null)
        {
            Vector3 after = transform.eulerAngles;
            transform.eulerAngles = before;
            body.MoveRotation(Quaternion.Euler(after));
        }
    }

    public static void SizeUpdate(GameObject target, Hashtable args)
    {
        Hashtable table = SmoothingTable(args);
        Transform transform = target.transform;
        Vector3 goal = transform.localScale;
        if (table.Contains(TweenKey.size))
        {
            object size = table[TweenKey.size];
            goal = size is Transform ? ((Transform)size).localScale : (Vector3)size;
        }
        else
        {
            goal = AxisOverrides(table, goal);
        }
        transform.localScale = SmoothDampVector(transform.localScale, goal, SmoothingTime(table));
    }

    public static void SizeUpdate(GameObject target, Vector3 scale, float duration)
    {
        Transform transform = target.transform;
        transform.localScale = SmoothDampVector(transform.localScale, scale, SmoothingTimeOf(duration));
    }

    public static void TravelUpdate(GameObject target, Hashtable args)
    {
        Hashtable table = SmoothingTable(args);
        bool local = SmoothingFlag(table, TweenKey.uselocal);
        Transform transform = target.transform;
        Vector3 goal = local ? transform.localPosition : transform.position;
        if (table.Contains(TweenKey.place))
        {
            object place = table[TweenKey.place];
            goal = place is Transform ? ((Transform)place).position : (Vector3)place;
        }
        else
        {
            goal = AxisOverrides(table, goal);
        }
        SmoothTravel(target, table, goal, local, SmoothingTime(table));
    }

    public static void TravelUpdate(GameObject target, Vector3 position, float duration)
    {
        SmoothTravel(target, null, position, TweenDefaults.useLocal, SmoothingTimeOf(duration));
    }

    // With a table: alignpath faces the way ahead, and faceat turns the
    // object as it goes.
    static void SmoothTravel(GameObject target, Hashtable table, Vector3 goal, bool local, float smoothTime)
    {
        Transform transform = target.transform;
        Vector3 before = transform.position;
        Vector3 current = local ? transform.localPosition : before;
        Vector3 result = SmoothDampVector(current, goal, smoothTime);
        if (table != null)
        {
            if (SmoothingFlag(table, TweenKey.alignpath))
                table[TweenKey.faceat] = result;
            if (table.Contains(TweenKey.faceat))
                FaceUpdate(target, table);
        }
        if (local)
            transform.localPosition = result;
        else
            transform.position = result;
        // A rigid body moves in the physics step.
        Rigidbody body = target.GetComponent<Rigidbody>();
        if (body != null)
        {
            Vector3 after = transform.position;
            transform.position = before;
            body.MovePosition(after);
        }
    }

    // ---- Facing ----

    // Also the facing of travel, tremble and jolt tweens, from their
    // LateUpdate.
    public static void FaceUpdate(GameObject target, Hashtable args)
    {
        Hashtable table = SmoothingTable(args);
        if (!table.Contains(TweenKey.faceat))
        {
            Debug.LogError(TweenTexts.faceUpdateNeedsPoint);
            return;
        }
        object up = table[TweenKey.updirection];
        SmoothFace(target, table[TweenKey.faceat], up != null ? (Vector3)up : TweenDefaults.up,
                   table[TweenKey.lockaxis] as string, FacingTime(table));
    }

    public static void FaceUpdate(GameObject target, Vector3 point, float duration)
    {
        SmoothFace(target, point, TweenDefaults.up, null, FacingTimeOf(duration));
    }

    static void SmoothFace(GameObject target, object point, Vector3 up, string lockAxis, float smoothTime)
    {
        Transform transform = target.transform;
        Vector3 before = transform.eulerAngles;
        // The turn is measured by making it and putting the rotation back.
        if (point is Transform)
            transform.LookAt(((Transform)point).position, up);
        else
            transform.LookAt((Vector3)point, up);
        Vector3 facing = transform.eulerAngles;
        transform.eulerAngles = SmoothDampAngles(before, facing, smoothTime);
        if (lockAxis == null)
            return;
        Vector3 now = transform.eulerAngles;
        switch (lockAxis)
        {
            case TweenKey.axisx: transform.eulerAngles = new Vector3(now.x, before.y, before.z); break;
            case TweenKey.axisy: transform.eulerAngles = new Vector3(before.x, now.y, before.z); break;
            case TweenKey.axisz: transform.eulerAngles = new Vector3(before.x, before.y, now.z); break;
        }
    }

    // ---- Speed forms ----

    // current + (target - current) x speed x the frame's delta time, on
    // every component.
    static float SpeedStep(float current, float target, float speed, float deltaTime)
    {
        return current + (target - current) * speed * deltaTime;
    }

    public static float ScalarUpdate(float current, float target, float speed)
    {
        return SpeedStep(current, target, speed, Time.deltaTime);
    }

    public static Vector2 PairUpdate(Vector2 current, Vector2 target, float speed)
    {
        float dt = Time.deltaTime;
        return new Vector2(SpeedStep(current.x, target.x, speed, dt), SpeedStep(current.y, target.y, speed, dt));
    }

    public static Vector3 TripleUpdate(Vector3 current, Vector3 target, float speed)
    {
        float dt = Time.deltaTime;
        return new Vector3(SpeedStep(current.x, target.x, speed, dt), SpeedStep(current.y, target.y, speed, dt),
                           SpeedStep(current.z, target.z, speed, dt));
    }

    public static Rect RectUpdate(Rect current, Rect target, float speed)
    {
        float dt = Time.deltaTime;
        return new Rect(SpeedStep(current.x, target.x, speed, dt), SpeedStep(current.y, target.y, speed, dt),
                        SpeedStep(current.width, target.width, speed, dt),
                        SpeedStep(current.height, target.height, speed, dt));
    }
}
