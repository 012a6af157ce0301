using System;
using System.Collections;
using TavixEngine;

// Target building: when a tween's first pass begins, the builder of its kind
// and variant reads the object and the argument table, fills the value
// arrays and binds the apply operation. Values are read now, not at launch,
// so a tween that waited aims from where the object is when it begins. A
// value of the wrong type under a key is the cast's InvalidCastException to
// the engine, and nothing is bound.
public partial class TweenComponent
{
    partial void BuildTargets()
    {
        ApplyFunction apply = BuildAndChooseApply();
        // A builder that refused the tween has disposed it.
        if (!disposed)
            applyFunction = apply;
    }

    ApplyFunction BuildAndChooseApply()
    {
        switch (kind)
        {
            case TweenKind.numeric:
                switch (variant)
                {
                    case TweenVariant.scalar: BuildScalarTargets(); return ApplyScalarTargets;
                    case TweenVariant.pair: BuildPairTargets(); return ApplyPairTargets;
                    case TweenVariant.triple: BuildTripleTargets(); return ApplyTripleTargets;
                    case TweenVariant.tint: BuildNumericTintTargets(); return ApplyNumericTintTargets;
                    case TweenVariant.rectangle: BuildRectangleTargets(); return ApplyRectTargets;
                }
                break;
            case TweenKind.tint:
                if (variant == TweenVariant.goal)
                {
                    BuildTintTargets();
                    return ApplyTintTargets;
                }
                break;
            case TweenKind.sound:
                if (variant == TweenVariant.goal)
                {
                    BuildSoundTargets();
                    return ApplySoundTargets;
                }
                break;
            case TweenKind.travel:
                switch (variant)
                {
                    case TweenVariant.goal:
                        if (args.Contains(TweenKey.waypoints))
                        {
                            BuildPathTargets();
                            return ApplyPathTargets;
                        }
                        BuildTravelTargets();
                        return ApplyTravelTargets;
                    case TweenVariant.offset:
                    case TweenVariant.factor:
                        BuildTravelOffsetTargets();
                        return ApplyTravelOffsetTargets;
                }
                break;
            case TweenKind.size:
                switch (variant)
                {
                    case TweenVariant.goal: BuildSizeTargets(); return ApplySizeTargets;
                    case TweenVariant.factor: BuildSizeFactorTargets(); return ApplySizeTargets;
                    case TweenVariant.offset: BuildSizeOffsetTargets(); return ApplySizeTargets;
                }
                break;
            case TweenKind.turn:
                switch (variant)
                {
                    case TweenVariant.goal: BuildTurnTargets(); return ApplyTurnTargets;
                    case TweenVariant.offset: BuildTurnOffsetTargets(); return ApplyTurnOffsetTargets;
                    case TweenVariant.factor: BuildTurnFactorTargets(); return ApplyTurnOffsetTargets;
                }
                break;
            case TweenKind.tremble:
                switch (variant)
                {
                    case TweenVariant.place: BuildTremblePlaceTargets(); return ApplyTremblePlaceTargets;
                    case TweenVariant.size: BuildTrembleSizeTargets(); return ApplyTrembleSizeTargets;
                    case TweenVariant.angles: BuildTrembleAnglesTargets(); return ApplyTrembleAnglesTargets;
                }
                break;
            case TweenKind.jolt:
                switch (variant)
                {
                    case TweenVariant.place: BuildJoltPlaceTargets(); return ApplyJoltPlaceTargets;
                    case TweenVariant.angles: BuildJoltAnglesTargets(); return ApplyJoltAnglesTargets;
                    case TweenVariant.size: BuildJoltSizeTargets(); return ApplyJoltSizeTargets;
                }
                break;
            case TweenKind.face:
                if (variant == TweenVariant.goal)
                {
                    BuildFaceTargets();
                    return ApplyFaceTargets;
                }
                break;
            case TweenKind.blip:
                BuildBlipTargets();
                return ApplyBlipTargets;
        }
        // The launchers write only the pairs above; anything else builds
        // nothing.
        return null;
    }

    // With a rate, the pass lasts as long as the distance takes at that
    // speed. A rate of 0 gives a length that is not positive and finite,
    // which ends the pass at once.
    void ApplyRate(float distance)
    {
        if (args.Contains(TweenKey.rate))
            duration = Math.Abs(distance) / (float)args[TweenKey.rate];
    }

    bool ArgumentIsTrue(string key)
    {
        return args.Contains(key) && (bool)args[key];
    }

    // Each axis key present replaces that component.
    Vector3 AxisOverrides(Vector3 value)
    {
        if (args.Contains(TweenKey.axisx))
            value.x = (float)args[TweenKey.axisx];
        if (args.Contains(TweenKey.axisy))
            value.y = (float)args[TweenKey.axisy];
        if (args.Contains(TweenKey.axisz))
            value.z = (float)args[TweenKey.axisz];
        return value;
    }

    // Each axis key present, times scale, is added to that component.
    Vector3 AxisAmountsAdded(Vector3 value, float scale)
    {
        if (args.Contains(TweenKey.axisx))
            value.x += (float)args[TweenKey.axisx] * scale;
        if (args.Contains(TweenKey.axisy))
            value.y += (float)args[TweenKey.axisy] * scale;
        if (args.Contains(TweenKey.axisz))
            value.z += (float)args[TweenKey.axisz] * scale;
        return value;
    }

    // The amount of a tremble or jolt: delta, else the axis keys present.
    Vector3 ShakeAmount()
    {
        if (args.Contains(TweenKey.delta))
            return (Vector3)args[TweenKey.delta];
        return AxisOverrides(Vector3.zero);
    }

    // A turn to an end angle goes the short way round: the end moves by a
    // whole turn when it lies more than half a turn away.
    static Vector3 ShortestWay(Vector3 start, Vector3 end)
    {
        for (int axis = 0; axis < 3; ++axis)
        {
            float d = end[axis] - start[axis];
            if (d < -180f)
                end[axis] += 360f;
            else if (d > 180f)
                end[axis] -= 360f;
        }
        return end;
    }

    Vector3 CurrentPlace()
    {
        return useLocal ? ownTransform.localPosition : ownTransform.position;
    }

    Vector3 CurrentAngles()
    {
        return useLocal ? ownTransform.localEulerAngles : ownTransform.eulerAngles;
    }

    // The up direction for turning towards faceat: updirection unless it is
    // absent or null.
    Vector3 UpDirection()
    {
        object up = args[TweenKey.updirection];
        return up != null ? (Vector3)up : TweenDefaults.up;
    }

    // ---- Numeric values ----

    void BuildScalarTargets()
    {
        float origin = (float)args[TweenKey.origin];
        float goal = (float)args[TweenKey.goal];
        scalars = new float[] { origin, goal, origin };
        ApplyRate(origin - goal);
    }

    void BuildPairTargets()
    {
        Vector2 origin = (Vector2)args[TweenKey.origin];
        Vector2 goal = (Vector2)args[TweenKey.goal];
        pairs = new Vector2[] { origin, goal, origin };
        ApplyRate(Vector3.Distance(new Vector3(origin.x, origin.y, 0f), new Vector3(goal.x, goal.y, 0f)));
    }

    void BuildTripleTargets()
    {
        Vector3 origin = (Vector3)args[TweenKey.origin];
        Vector3 goal = (Vector3)args[TweenKey.goal];
        vectors = new Vector3[] { origin, goal, origin };
        ApplyRate(Vector3.Distance(origin, goal));
    }

    void BuildNumericTintTargets()
    {
        Color origin = (Color)args[TweenKey.origin];
        Color goal = (Color)args[TweenKey.goal];
        tints = new Color[1, 3] { { origin, goal, origin } };
    }

    void BuildRectangleTargets()
    {
        Rect origin = (Rect)args[TweenKey.origin];
        Rect goal = (Rect)args[TweenKey.goal];
        rects = new Rect[] { origin, goal, origin };
    }

    // ---- Colours and sound ----

    void BuildTintTargets()
    {
        Color[] current = CurrentTints();
        tints = new Color[current.Length, 3];
        for (int row = 0; row < current.Length; ++row)
        {
            Color end = current[row];
            if (args.Contains(TweenKey.tint))
            {
                end = (Color)args[TweenKey.tint];
            }
            else
            {
                if (args.Contains(TweenKey.redlevel))
                    end.r = (float)args[TweenKey.redlevel];
                if (args.Contains(TweenKey.greenlevel))
                    end.g = (float)args[TweenKey.greenlevel];
                if (args.Contains(TweenKey.bluelevel))
                    end.b = (float)args[TweenKey.bluelevel];
                if (args.Contains(TweenKey.alphalevel))
                    end.a = (float)args[TweenKey.alphalevel];
            }
            if (args.Contains(TweenKey.delta))
                end.a = (float)args[TweenKey.delta];
            else if (args.Contains(TweenKey.opacity))
                end.a = (float)args[TweenKey.opacity];
            tints[row, 0] = current[row];
            tints[row, 1] = end;
            tints[row, 2] = current[row];
        }
    }

    // One colour per coloured material of the first coloured component the
    // object has; one transparent black row without any.
    Color[] CurrentTints()
    {
        GUITexture texture = GetComponent<GUITexture>();
        if (texture != null)
            return new Color[] { texture.color };
        GUIText text = GetComponent<GUIText>();
        if (text != null)
            return new Color[] { text.material.color };
        Renderer renderer = GetComponent<Renderer>();
        if (renderer != null)
        {
            Material[] materials = renderer.materials;
            string property = colorSlot.ToString();
            var colors = new Color[materials.Length];
            for (int i = 0; i < materials.Length; ++i)
                colors[i] = materials[i].GetColor(property);
            return colors;
        }
        Light light = GetComponent<Light>();
        if (light != null)
            return new Color[] { light.color };
        return new Color[] { new Color(0f, 0f, 0f, 0f) };
    }

    void BuildSoundTargets()
    {
        pairs = new Vector2[3];
        soundSource = args.Contains(TweenKey.soundsource) ? (AudioSource)args[TweenKey.soundsource]
                                                          : GetComponent<AudioSource>();
        if (soundSource == null)
        {
            Debug.LogError(TweenTexts.soundNeedsSource);
            Dispose();
            return;
        }
        pairs[0] = pairs[1] = new Vector2(soundSource.volume, soundSource.pitch);
        if (args.Contains(TweenKey.loudness))
            pairs[1].x = (float)args[TweenKey.loudness];
        if (args.Contains(TweenKey.tone))
            pairs[1].y = (float)args[TweenKey.tone];
    }

    void BuildBlipTargets()
    {
        soundSource = args.Contains(TweenKey.soundsource) ? (AudioSource)args[TweenKey.soundsource]
                                                          : GetComponent<AudioSource>();
        if (soundSource == null)
        {
            soundSource = gameObject.AddComponent<AudioSource>();
            soundSource.playOnAwake = false;
        }
        soundSource.clip = (AudioClip)args[TweenKey.soundclip];
        if (args.Contains(TweenKey.tone))
            soundSource.pitch = (float)args[TweenKey.tone];
        if (args.Contains(TweenKey.loudness))
            soundSource.volume = (float)args[TweenKey.loudness];
        // A pitch of 0 gives a length that is not positive and finite: the
        // pass ends at once.
        duration = soundSource.clip.length / soundSource.pitch;
    }

    // ---- Travels ----

    void BuildTravelTargets()
    {
        Vector3 current = CurrentPlace();
        vectors = new Vector3[] { current, current, Vector3.zero };
        if (args.Contains(TweenKey.place))
        {
            object place = args[TweenKey.place];
            if (place is Transform)
                vectors[1] = ((Transform)place).position;
            else if (place is Vector3)
                vectors[1] = (Vector3)place;
        }
        else
        {
            vectors[1] = AxisOverrides(vectors[1]);
        }
        if (ArgumentIsTrue(TweenKey.alignpath))
            args[TweenKey.faceat] = vectors[1];
        ApplyRate(Vector3.Distance(vectors[0], vectors[1]));
    }

    // Index 2 is the apply step's working value, 3 the last applied place,
    // 4 the rotation the move's axes keep; 5 is not read.
    void BuildTravelOffsetTargets()
    {
        Vector3 current = ownTransform.position;
        vectors = new Vector3[6];
        vectors[4] = ownTransform.eulerAngles;
        vectors[0] = vectors[1] = vectors[3] = current;
        vectors[1] = args.Contains(TweenKey.delta) ? vectors[0] + (Vector3)args[TweenKey.delta]
                                                    : AxisAmountsAdded(vectors[0], 1f);
        if (ArgumentIsTrue(TweenKey.alignpath))
            args[TweenKey.faceat] = vectors[1];
        ApplyRate(Vector3.Distance(vectors[0], vectors[1]));
    }

    void BuildPathTargets()
    {
        Vector3[] points = PathPoints(args[TweenKey.waypoints]);
        if (points.Length == 1)
        {
            Debug.LogError(TweenTexts.pathNeedsTwoPoints);
            Dispose();
            return;
        }
        int n = points.Length;
        Vector3 current = ownTransform.position;
        // An empty array throws here, as indexing it does.
        bool elsewhere = current != points[0];
        int first = 1;
        if (elsewhere && !(args.Contains(TweenKey.approachpath) && !(bool)args[TweenKey.approachpath]))
        {
            vectors = new Vector3[n + 3];
            vectors[1] = current;
            first = 2;
        }
        else
        {
            vectors = new Vector3[n + 2];
        }
        Array.Copy(points, 0, vectors, first, n);
        int m = vectors.Length;
        vectors[0] = vectors[1] + (vectors[1] - vectors[2]);
        vectors[m - 1] = vectors[m - 2] + (vectors[m - 2] - vectors[m - 3]);
        // A closed path wraps round, leaving and re-entering its first point
        // with the same tangent.
        if (vectors[1] == vectors[m - 2])
        {
            var closed = new Vector3[m];
            Array.Copy(vectors, closed, m);
            closed[0] = vectors[m - 3];
            closed[m - 1] = vectors[2];
            vectors = closed;
        }
        spline = new TweenSpline(vectors);
        ApplyRate(PathLength(vectors));
    }

    // A path's points: a Vector3 array copied, or a Transform array's world
    // positions; any other value is the cast's error.
    static Vector3[] PathPoints(object value)
    {
        Vector3[] given = value as Vector3[];
        if (given != null)
        {
            var copy = new Vector3[given.Length];
            Array.Copy(given, copy, given.Length);
            return copy;
        }
        return WorldPositions((Transform[])value);
    }

    // ---- Sizes ----

    void BuildSizeTargets()
    {
        Vector3 current = ownTransform.localScale;
        vectors = new Vector3[] { current, current, Vector3.zero };
        if (args.Contains(TweenKey.size))
        {
            object size = args[TweenKey.size];
            if (size is Transform)
                vectors[1] = ((Transform)size).localScale;
            else if (size is Vector3)
                vectors[1] = (Vector3)size;
        }
        else
        {
            vectors[1] = AxisOverrides(vectors[1]);
        }
        ApplyRate(Vector3.Distance(vectors[0], vectors[1]));
    }

    void BuildSizeFactorTargets()
    {
        Vector3 current = ownTransform.localScale;
        vectors = new Vector3[] { current, current, Vector3.zero };
        if (args.Contains(TweenKey.delta))
        {
            vectors[1] = Vector3.Scale(vectors[1], (Vector3)args[TweenKey.delta]);
        }
        else
        {
            if (args.Contains(TweenKey.axisx))
                vectors[1].x *= (float)args[TweenKey.axisx];
            if (args.Contains(TweenKey.axisy))
                vectors[1].y *= (float)args[TweenKey.axisy];
            if (args.Contains(TweenKey.axisz))
                vectors[1].z *= (float)args[TweenKey.axisz];
        }
        ApplyRate(Vector3.Distance(vectors[0], vectors[1]));
    }

    void BuildSizeOffsetTargets()
    {
        Vector3 current = ownTransform.localScale;
        vectors = new Vector3[] { current, current, Vector3.zero };
        vectors[1] = args.Contains(TweenKey.delta) ? vectors[1] + (Vector3)args[TweenKey.delta]
                                                    : AxisAmountsAdded(vectors[1], 1f);
        ApplyRate(Vector3.Distance(vectors[0], vectors[1]));
    }

    // ---- Turns ----

    void BuildTurnTargets()
    {
        Vector3 current = CurrentAngles();
        vectors = new Vector3[] { current, current, Vector3.zero };
        if (args.Contains(TweenKey.angles))
        {
            object angles = args[TweenKey.angles];
            if (angles is Transform)
                vectors[1] = ((Transform)angles).eulerAngles;
            else if (angles is Vector3)
                vectors[1] = (Vector3)angles;
        }
        else
        {
            vectors[1] = AxisOverrides(vectors[1]);
        }
        vectors[1] = ShortestWay(vectors[0], vectors[1]);
        ApplyRate(Vector3.Distance(vectors[0], vectors[1]));
    }

    // Index 3 is the last applied rotation: the apply step turns by the
    // increment since.
    void BuildTurnOffsetTargets()
    {
        Vector3 current = ownTransform.eulerAngles;
        vectors = new Vector3[] { current, current, Vector3.zero, current, Vector3.zero };
        vectors[1] = args.Contains(TweenKey.delta) ? vectors[0] + (Vector3)args[TweenKey.delta]
                                                    : AxisAmountsAdded(vectors[0], 1f);
        ApplyRate(Vector3.Distance(vectors[0], vectors[1]));
    }

    // The amount is in whole turns.
    void BuildTurnFactorTargets()
    {
        Vector3 current = ownTransform.eulerAngles;
        vectors = new Vector3[] { current, current, Vector3.zero, current, Vector3.zero };
        vectors[1] = args.Contains(TweenKey.delta) ? vectors[1] + 360f * (Vector3)args[TweenKey.delta]
                                                    : AxisAmountsAdded(vectors[1], 360f);
        ApplyRate(Vector3.Distance(vectors[0], vectors[1]));
    }

    // ---- Trembles and jolts ----

    void BuildTremblePlaceTargets()
    {
        vectors = new Vector3[] { ownTransform.position, ShakeAmount(), Vector3.zero, ownTransform.eulerAngles };
    }

    void BuildTrembleSizeTargets()
    {
        vectors = new Vector3[] { ownTransform.localScale, ShakeAmount(), Vector3.zero };
    }

    void BuildTrembleAnglesTargets()
    {
        vectors = new Vector3[] { ownTransform.eulerAngles, ShakeAmount(), Vector3.zero };
    }

    void BuildJoltPlaceTargets()
    {
        vectors = new Vector3[] { ownTransform.position, ShakeAmount(), Vector3.zero, Vector3.zero,
                                  ownTransform.eulerAngles };
    }

    void BuildJoltAnglesTargets()
    {
        vectors = new Vector3[] { ownTransform.eulerAngles, ShakeAmount(), Vector3.zero, Vector3.zero };
    }

    void BuildJoltSizeTargets()
    {
        vectors = new Vector3[] { ownTransform.localScale, ShakeAmount(), Vector3.zero };
    }

    // ---- Facing ----

    void BuildFaceTargets()
    {
        vectors = new Vector3[3];
        vectors[0] = ownTransform.eulerAngles;
        if (!args.Contains(TweenKey.faceat))
        {
            Debug.LogError(TweenTexts.faceNeedsPoint);
            Dispose();
            return;
        }
        // The turn is measured by making it and putting the rotation back.
        TurnTowards(ownTransform, args[TweenKey.faceat], UpDirection());
        vectors[1] = ownTransform.eulerAngles;
        ownTransform.eulerAngles = vectors[0];
        vectors[1] = LockedAngles(vectors[0], vectors[1], args[TweenKey.lockaxis] as string);
        vectors[1] = ShortestWay(vectors[0], vectors[1]);
        ApplyRate(Vector3.Distance(vectors[0], vectors[1]));
    }

    // Turns the transform to face a Transform or a point; any other value
    // turns nothing.
    static void TurnTowards(Transform turned, object target, Vector3 up)
    {
        if (target is Transform)
            turned.LookAt((Transform)target, up);
        else if (target is Vector3)
            turned.LookAt((Vector3)target, up);
    }

    // A lock axis keeps the new angle about that axis only, the others
    // staying at the old angles; any other text keeps all three.
    static Vector3 LockedAngles(Vector3 before, Vector3 after, string lockAxis)
    {
        switch (lockAxis)
        {
            case TweenKey.axisx: return new Vector3(after.x, before.y, before.z);
            case TweenKey.axisy: return new Vector3(before.x, after.y, before.z);
            case TweenKey.axisz: return new Vector3(before.x, before.y, after.z);
        }
        return after;
    }
}
