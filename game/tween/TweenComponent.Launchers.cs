using System;
using System.Collections;
using TavixEngine;

// The launchers: one per kind and variant, each in a full form (target and
// argument table) and a short form that builds the table from plain values.
// A launcher cleans the table (the caller's own is not changed further),
// does what must happen at once (a from-tween puts the object at its start
// value now), writes the kind and variant and launches. Values are read by
// the builders when the tween begins, except where a launcher captures them
// here: from-tweens, Transform snapshots and FaceFrom.
public partial class TweenComponent
{
    // ---- The common procedure ----

    static void LaunchAs(GameObject target, Hashtable args, string tweenKind, string tweenVariant)
    {
        args[TweenKey.kind] = tweenKind;
        if (tweenVariant != null)
            args[TweenKey.variant] = tweenVariant;
        Launch(target, args);
    }

    static void DefaultCurveToLinear(Hashtable args)
    {
        if (!args.Contains(TweenKey.curve))
            args[TweenKey.curve] = EaseKind.Linear;
    }

    static bool LocalMode(Hashtable args)
    {
        return args.Contains(TweenKey.uselocal) ? (bool)args[TweenKey.uselocal] : TweenDefaults.useLocal;
    }

    // Tints reach the children first, each with a copy of the cleaned table
    // marked as coming from the parent (such tweens send no callbacks),
    // unless cascade is false.
    static void Cascade(GameObject target, Hashtable args, bool from)
    {
        if (args.Contains(TweenKey.cascade) && !(bool)args[TweenKey.cascade])
            return;
        foreach (Transform child in target.transform)
        {
            var copy = new Hashtable(args);
            copy[TweenKey.fromparent] = true;
            if (from)
                TintFrom(child.gameObject, copy);
            else
                TintTo(child.gameObject, copy);
        }
    }

    // A Transform under the launcher's main key is copied into the table as
    // plain vectors, so the tween aims where the Transform was at launch.
    static void SnapshotTransform(Hashtable args, string key, bool withSize)
    {
        Transform source = args[key] as Transform;
        if (source == null)
            return;
        args[TweenKey.place] = source.position;
        args[TweenKey.angles] = source.eulerAngles;
        if (withSize)
            args[TweenKey.size] = source.localScale;
    }

    static Vector3 AxisOverrides(Hashtable args, Vector3 value)
    {
        if (args.Contains(TweenKey.axisx))
            value.x = (float)args[TweenKey.axisx];
        if (args.Contains(TweenKey.axisy))
            value.y = (float)args[TweenKey.axisy];
        if (args.Contains(TweenKey.axisz))
            value.z = (float)args[TweenKey.axisz];
        return value;
    }

    // ---- Colours ----

    public static void TintFrom(GameObject target, Hashtable args)
    {
        args = CleanArgs(args);
        if (args == null)
            return;
        Cascade(target, args, true);
        DefaultCurveToLinear(args);
        GUITexture texture = target.GetComponent<GUITexture>();
        GUIText text = texture == null ? target.GetComponent<GUIText>() : null;
        Renderer renderer = texture == null && text == null ? target.GetComponent<Renderer>() : null;
        Light light = texture == null && text == null && renderer == null ? target.GetComponent<Light>() : null;
        Color current = new Color(0f, 0f, 0f, 0f);
        if (texture != null)
            current = texture.color;
        else if (text != null)
            current = text.material.color;
        else if (renderer != null)
            current = renderer.material.color;
        else if (light != null)
            current = light.color;
        Color start = current;
        if (args.Contains(TweenKey.tint))
        {
            start = (Color)args[TweenKey.tint];
        }
        else
        {
            if (args.Contains(TweenKey.redlevel))
                start.r = (float)args[TweenKey.redlevel];
            if (args.Contains(TweenKey.greenlevel))
                start.g = (float)args[TweenKey.greenlevel];
            if (args.Contains(TweenKey.bluelevel))
                start.b = (float)args[TweenKey.bluelevel];
            if (args.Contains(TweenKey.alphalevel))
                start.a = (float)args[TweenKey.alphalevel];
        }
        if (args.Contains(TweenKey.delta))
        {
            start.a = (float)args[TweenKey.delta];
            args.Remove(TweenKey.delta);
        }
        else if (args.Contains(TweenKey.opacity))
        {
            start.a = (float)args[TweenKey.opacity];
            args.Remove(TweenKey.opacity);
        }
        if (texture != null)
            texture.color = start;
        else if (text != null)
            text.material.color = start;
        else if (renderer != null)
            renderer.material.color = start;
        else if (light != null)
            light.color = start;
        // The tween runs from the start colour back to the current one.
        args[TweenKey.tint] = current;
        LaunchAs(target, args, TweenKind.tint, TweenVariant.goal);
    }

    public static void TintFrom(GameObject target, Color color, float duration)
    {
        TintFrom(target, MakeArgs(TweenKey.tint, color, TweenKey.duration, duration));
    }

    public static void TintTo(GameObject target, Hashtable args)
    {
        args = CleanArgs(args);
        if (args == null)
            return;
        Cascade(target, args, false);
        DefaultCurveToLinear(args);
        LaunchAs(target, args, TweenKind.tint, TweenVariant.goal);
    }

    public static void TintTo(GameObject target, Color color, float duration)
    {
        TintTo(target, MakeArgs(TweenKey.tint, color, TweenKey.duration, duration));
    }

    public static void OpacityFrom(GameObject target, Hashtable args)
    {
        TintFrom(target, args);
    }

    public static void OpacityFrom(GameObject target, float alpha, float duration)
    {
        OpacityFrom(target, MakeArgs(TweenKey.opacity, alpha, TweenKey.duration, duration));
    }

    public static void OpacityTo(GameObject target, Hashtable args)
    {
        TintTo(target, args);
    }

    public static void OpacityTo(GameObject target, float alpha, float duration)
    {
        OpacityTo(target, MakeArgs(TweenKey.opacity, alpha, TweenKey.duration, duration));
    }

    // The screen fades tint the overlay, which must have been added first.
    static bool HasScreenFadeObject()
    {
        if (screenFadeObject)
            return true;
        Debug.LogError(TweenTexts.fadeNeedsObject);
        return false;
    }

    public static void ScreenFadeFrom(Hashtable args)
    {
        if (HasScreenFadeObject())
            TintFrom(screenFadeObject, args);
    }

    public static void ScreenFadeFrom(float amount, float duration)
    {
        if (HasScreenFadeObject())
            TintFrom(screenFadeObject, MakeArgs(TweenKey.delta, amount, TweenKey.duration, duration));
    }

    public static void ScreenFadeTo(Hashtable args)
    {
        if (HasScreenFadeObject())
            TintTo(screenFadeObject, args);
    }

    public static void ScreenFadeTo(float amount, float duration)
    {
        if (HasScreenFadeObject())
            TintTo(screenFadeObject, MakeArgs(TweenKey.delta, amount, TweenKey.duration, duration));
    }

    // ---- Numbers ----

    // The origin's type chooses the variant; the goal is read when the tween
    // begins.
    public static void NumericTo(GameObject target, Hashtable args)
    {
        args = CleanArgs(args);
        if (args == null)
            return;
        if (!args.Contains(TweenKey.onstep) || !args.Contains(TweenKey.origin) || !args.Contains(TweenKey.goal))
        {
            Debug.LogError(TweenTexts.numericNeedsKeys);
            return;
        }
        object origin = args[TweenKey.origin];
        string numericVariant;
        if (origin is Vector2)
            numericVariant = TweenVariant.pair;
        else if (origin is Vector3)
            numericVariant = TweenVariant.triple;
        else if (origin is Rect)
            numericVariant = TweenVariant.rectangle;
        else if (origin is float)
            numericVariant = TweenVariant.scalar;
        else if (origin is Color)
            numericVariant = TweenVariant.tint;
        else
        {
            Debug.LogError(string.Format(TweenTexts.numericTypeUnsupported,
                                         origin == null ? "null" : origin.GetType().Name));
            return;
        }
        DefaultCurveToLinear(args);
        LaunchAs(target, args, TweenKind.numeric, numericVariant);
    }

    // ---- Sound ----

    public static void SoundFrom(GameObject target, Hashtable args)
    {
        args = CleanArgs(args);
        if (args == null)
            return;
        AudioSource source = args.Contains(TweenKey.soundsource) ? (AudioSource)args[TweenKey.soundsource]
                                                                 : target.GetComponent<AudioSource>();
        if (source == null)
        {
            Debug.LogError(TweenTexts.soundNeedsSource);
            return;
        }
        float volume = source.volume;
        float pitch = source.pitch;
        source.volume = args.Contains(TweenKey.loudness) ? (float)args[TweenKey.loudness] : volume;
        source.pitch = args.Contains(TweenKey.tone) ? (float)args[TweenKey.tone] : pitch;
        args[TweenKey.loudness] = volume;
        args[TweenKey.tone] = pitch;
        DefaultCurveToLinear(args);
        LaunchAs(target, args, TweenKind.sound, TweenVariant.goal);
    }

    public static void SoundFrom(GameObject target, float volume, float pitch, float duration)
    {
        SoundFrom(target, MakeArgs(TweenKey.loudness, volume, TweenKey.tone, pitch, TweenKey.duration, duration));
    }

    public static void SoundTo(GameObject target, Hashtable args)
    {
        args = CleanArgs(args);
        if (args == null)
            return;
        DefaultCurveToLinear(args);
        LaunchAs(target, args, TweenKind.sound, TweenVariant.goal);
    }

    public static void SoundTo(GameObject target, float volume, float pitch, float duration)
    {
        SoundTo(target, MakeArgs(TweenKey.loudness, volume, TweenKey.tone, pitch, TweenKey.duration, duration));
    }

    // A blip has no variant.
    public static void PlayBlip(GameObject target, Hashtable args)
    {
        args = CleanArgs(args);
        if (args == null)
            return;
        LaunchAs(target, args, TweenKind.blip, null);
    }

    public static void PlayBlip(GameObject target, AudioClip clip, float wait)
    {
        PlayBlip(target, MakeArgs(TweenKey.soundclip, clip, TweenKey.wait, wait));
    }

    // ---- Facing ----

    // Turns the object to face the point at once and launches a turn back
    // to the rotation it had.
    public static void FaceFrom(GameObject target, Hashtable args)
    {
        args = CleanArgs(args);
        if (args == null)
            return;
        if (!args.Contains(TweenKey.faceat))
            throw new NullReferenceException(TweenTexts.faceFromNeedsPoint);
        Transform turned = target.transform;
        Vector3 before = turned.eulerAngles;
        object up = args[TweenKey.updirection];
        TurnTowards(turned, args[TweenKey.faceat], up != null ? (Vector3)up : TweenDefaults.up);
        string lockAxis = args[TweenKey.lockaxis] as string;
        if (lockAxis == TweenKey.axisx || lockAxis == TweenKey.axisy || lockAxis == TweenKey.axisz)
            turned.eulerAngles = LockedAngles(before, turned.eulerAngles, lockAxis);
        args[TweenKey.angles] = before;
        LaunchAs(target, args, TweenKind.turn, TweenVariant.goal);
    }

    public static void FaceFrom(GameObject target, Vector3 point, float duration)
    {
        FaceFrom(target, MakeArgs(TweenKey.faceat, point, TweenKey.duration, duration));
    }

    // A Transform to face stays in the table: the builder reads where it is
    // when the tween begins.
    public static void FaceTo(GameObject target, Hashtable args)
    {
        args = CleanArgs(args);
        if (args == null)
            return;
        SnapshotTransform(args, TweenKey.faceat, false);
        LaunchAs(target, args, TweenKind.face, TweenVariant.goal);
    }

    public static void FaceTo(GameObject target, Vector3 point, float duration)
    {
        FaceTo(target, MakeArgs(TweenKey.faceat, point, TweenKey.duration, duration));
    }

    // ---- Travels ----

    public static void TravelTo(GameObject target, Hashtable args)
    {
        args = CleanArgs(args);
        if (args == null)
            return;
        SnapshotTransform(args, TweenKey.place, true);
        LaunchAs(target, args, TweenKind.travel, TweenVariant.goal);
    }

    public static void TravelTo(GameObject target, Vector3 position, float duration)
    {
        TravelTo(target, MakeArgs(TweenKey.place, position, TweenKey.duration, duration));
    }

    // The object goes to the start now; the tween brings it back to where
    // it was, or along the path to its end.
    public static void TravelFrom(GameObject target, Hashtable args)
    {
        args = CleanArgs(args);
        if (args == null)
            return;
        bool local = LocalMode(args);
        Transform moved = target.transform;
        Vector3 current = local ? moved.localPosition : moved.position;
        if (args.Contains(TweenKey.waypoints))
        {
            Vector3[] points = PathPoints(args[TweenKey.waypoints]);
            // A path that does not end where the object is gains that place
            // as its last point.
            if (points[points.Length - 1] != moved.position)
            {
                var extended = new Vector3[points.Length + 1];
                Array.Copy(points, extended, points.Length);
                extended[points.Length] = current;
                points = extended;
            }
            if (local)
                moved.localPosition = points[0];
            else
                moved.position = points[0];
            args[TweenKey.waypoints] = points;
        }
        else
        {
            Vector3 start = current;
            if (args.Contains(TweenKey.place))
            {
                object place = args[TweenKey.place];
                if (place is Transform)
                    start = ((Transform)place).position;
                else if (place is Vector3)
                    start = (Vector3)place;
            }
            else
            {
                start = AxisOverrides(args, start);
            }
            if (local)
                moved.localPosition = start;
            else
                moved.position = start;
            args[TweenKey.place] = current;
        }
        LaunchAs(target, args, TweenKind.travel, TweenVariant.goal);
    }

    public static void TravelFrom(GameObject target, Vector3 position, float duration)
    {
        TravelFrom(target, MakeArgs(TweenKey.place, position, TweenKey.duration, duration));
    }

    public static void TravelOffset(GameObject target, Hashtable args)
    {
        args = CleanArgs(args);
        if (args == null)
            return;
        LaunchAs(target, args, TweenKind.travel, TweenVariant.offset);
    }

    public static void TravelOffset(GameObject target, Vector3 amount, float duration)
    {
        TravelOffset(target, MakeArgs(TweenKey.delta, amount, TweenKey.duration, duration));
    }

    public static void TravelFactor(GameObject target, Hashtable args)
    {
        args = CleanArgs(args);
        if (args == null)
            return;
        LaunchAs(target, args, TweenKind.travel, TweenVariant.factor);
    }

    public static void TravelFactor(GameObject target, Vector3 amount, float duration)
    {
        TravelFactor(target, MakeArgs(TweenKey.delta, amount, TweenKey.duration, duration));
    }

    // A zero-length tween that moves nothing: the object carries a tween
    // component from now on.
    public static void Prepare(GameObject target)
    {
        TravelFactor(target, Vector3.zero, 0f);
    }

    // ---- Sizes ----

    public static void SizeTo(GameObject target, Hashtable args)
    {
        args = CleanArgs(args);
        if (args == null)
            return;
        SnapshotTransform(args, TweenKey.size, true);
        LaunchAs(target, args, TweenKind.size, TweenVariant.goal);
    }

    public static void SizeTo(GameObject target, Vector3 scale, float duration)
    {
        SizeTo(target, MakeArgs(TweenKey.size, scale, TweenKey.duration, duration));
    }

    public static void SizeFrom(GameObject target, Hashtable args)
    {
        args = CleanArgs(args);
        if (args == null)
            return;
        Transform sized = target.transform;
        Vector3 current = sized.localScale;
        Vector3 start = current;
        if (args.Contains(TweenKey.size))
        {
            object size = args[TweenKey.size];
            if (size is Transform)
                start = ((Transform)size).localScale;
            else if (size is Vector3)
                start = (Vector3)size;
        }
        else
        {
            start = AxisOverrides(args, start);
        }
        sized.localScale = start;
        args[TweenKey.size] = current;
        LaunchAs(target, args, TweenKind.size, TweenVariant.goal);
    }

    public static void SizeFrom(GameObject target, Vector3 scale, float duration)
    {
        SizeFrom(target, MakeArgs(TweenKey.size, scale, TweenKey.duration, duration));
    }

    public static void SizeOffset(GameObject target, Hashtable args)
    {
        args = CleanArgs(args);
        if (args == null)
            return;
        LaunchAs(target, args, TweenKind.size, TweenVariant.offset);
    }

    public static void SizeOffset(GameObject target, Vector3 amount, float duration)
    {
        SizeOffset(target, MakeArgs(TweenKey.delta, amount, TweenKey.duration, duration));
    }

    public static void SizeFactor(GameObject target, Hashtable args)
    {
        args = CleanArgs(args);
        if (args == null)
            return;
        LaunchAs(target, args, TweenKind.size, TweenVariant.factor);
    }

    public static void SizeFactor(GameObject target, Vector3 amount, float duration)
    {
        SizeFactor(target, MakeArgs(TweenKey.delta, amount, TweenKey.duration, duration));
    }

    // ---- Turns ----

    public static void TurnTo(GameObject target, Hashtable args)
    {
        args = CleanArgs(args);
        if (args == null)
            return;
        SnapshotTransform(args, TweenKey.angles, true);
        LaunchAs(target, args, TweenKind.turn, TweenVariant.goal);
    }

    public static void TurnTo(GameObject target, Vector3 angles, float duration)
    {
        TurnTo(target, MakeArgs(TweenKey.angles, angles, TweenKey.duration, duration));
    }

    public static void TurnFrom(GameObject target, Hashtable args)
    {
        args = CleanArgs(args);
        if (args == null)
            return;
        bool local = LocalMode(args);
        Transform turned = target.transform;
        Vector3 current = local ? turned.localEulerAngles : turned.eulerAngles;
        Vector3 start = current;
        if (args.Contains(TweenKey.angles))
        {
            object angles = args[TweenKey.angles];
            if (angles is Transform)
                start = ((Transform)angles).eulerAngles;
            else if (angles is Vector3)
                start = (Vector3)angles;
        }
        else
        {
            start = AxisOverrides(args, start);
        }
        if (local)
            turned.localEulerAngles = start;
        else
            turned.eulerAngles = start;
        args[TweenKey.angles] = current;
        LaunchAs(target, args, TweenKind.turn, TweenVariant.goal);
    }

    public static void TurnFrom(GameObject target, Vector3 angles, float duration)
    {
        TurnFrom(target, MakeArgs(TweenKey.angles, angles, TweenKey.duration, duration));
    }

    public static void TurnOffset(GameObject target, Hashtable args)
    {
        args = CleanArgs(args);
        if (args == null)
            return;
        LaunchAs(target, args, TweenKind.turn, TweenVariant.offset);
    }

    public static void TurnOffset(GameObject target, Vector3 amount, float duration)
    {
        TurnOffset(target, MakeArgs(TweenKey.delta, amount, TweenKey.duration, duration));
    }

    public static void TurnFactor(GameObject target, Hashtable args)
    {
        args = CleanArgs(args);
        if (args == null)
            return;
        LaunchAs(target, args, TweenKind.turn, TweenVariant.factor);
    }

    public static void TurnFactor(GameObject target, Vector3 amount, float duration)
    {
        TurnFactor(target, MakeArgs(TweenKey.delta, amount, TweenKey.duration, duration));
    }

    // ---- Trembles and jolts ----

    public static void TremblePlace(GameObject target, Hashtable args)
    {
        args = CleanArgs(args);
        if (args == null)
            return;
        LaunchAs(target, args, TweenKind.tremble, TweenVariant.place);
    }

    public static void TremblePlace(GameObject target, Vector3 amount, float duration)
    {
        TremblePlace(target, MakeArgs(TweenKey.delta, amount, TweenKey.duration, duration));
    }

    public static void TrembleSize(GameObject target, Hashtable args)
    {
        args = CleanArgs(args);
        if (args == null)
            return;
        LaunchAs(target, args, TweenKind.tremble, TweenVariant.size);
    }

    public static void TrembleSize(GameObject target, Vector3 amount, float duration)
    {
        TrembleSize(target, MakeArgs(TweenKey.delta, amount, TweenKey.duration, duration));
    }

    public static void TrembleAngles(GameObject target, Hashtable args)
    {
        args = CleanArgs(args);
        if (args == null)
            return;
        LaunchAs(target, args, TweenKind.tremble, TweenVariant.angles);
    }

    public static void TrembleAngles(GameObject target, Vector3 amount, float duration)
    {
        TrembleAngles(target, MakeArgs(TweenKey.delta, amount, TweenKey.duration, duration));
    }

    // Jolts shape their motion with the punch curve: whatever curve the
    // caller gave is replaced by the member that binds none.
    static void LaunchJolt(GameObject target, Hashtable args, string joltVariant)
    {
        args = CleanArgs(args);
        if (args == null)
            return;
        args[TweenKey.curve] = EaseKind.Punch;
        LaunchAs(target, args, TweenKind.jolt, joltVariant);
    }

    public static void JoltPlace(GameObject target, Hashtable args)
    {
        LaunchJolt(target, args, TweenVariant.place);
    }

    public static void JoltPlace(GameObject target, Vector3 amount, float duration)
    {
        JoltPlace(target, MakeArgs(TweenKey.delta, amount, TweenKey.duration, duration));
    }

    public static void JoltAngles(GameObject target, Hashtable args)
    {
        LaunchJolt(target, args, TweenVariant.angles);
    }

    public static void JoltAngles(GameObject target, Vector3 amount, float duration)
    {
        JoltAngles(target, MakeArgs(TweenKey.delta, amount, TweenKey.duration, duration));
    }

    public static void JoltSize(GameObject target, Hashtable args)
    {
        LaunchJolt(target, args, TweenVariant.size);
    }

    public static void JoltSize(GameObject target, Vector3 amount, float duration)
    {
        JoltSize(target, MakeArgs(TweenKey.delta, amount, TweenKey.duration, duration));
    }
}
