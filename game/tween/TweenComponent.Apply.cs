using TavixEngine;

// The apply operations: one per kind, bound as applyFunction by target
// building. Each eases the current progress between the built start and end
// values and writes the result to the animated property; at progress 1 the
// end values are written exactly, whatever the curve gives there.
public partial class TweenComponent
{
    // The body whose moves take over from the transform's when usePhysics.
    Rigidbody body;
    // The object's transform, looked up once: every apply reads or writes it.
    Transform ownTransform;

    Vector3 EaseVector(Vector3 start, Vector3 end)
    {
        return new Vector3(easeFunction(start.x, end.x, progress), easeFunction(start.y, end.y, progress),
                           easeFunction(start.z, end.z, progress));
    }

    Color EaseColor(Color start, Color end)
    {
        return new Color(easeFunction(start.r, end.r, progress), easeFunction(start.g, end.g, progress),
                         easeFunction(start.b, end.b, progress), easeFunction(start.a, end.a, progress));
    }

    internal void ApplyScalarTargets()
    {
        scalars[2] = easeFunction(scalars[0], scalars[1], progress);
        args[TweenKey.onsteparg] = progress == 1f ? scalars[1] : scalars[2];
    }

    internal void ApplyPairTargets()
    {
        pairs[2] = new Vector2(easeFunction(pairs[0].x, pairs[1].x, progress),
                               easeFunction(pairs[0].y, pairs[1].y, progress));
        args[TweenKey.onsteparg] = progress == 1f ? pairs[1] : pairs[2];
    }

    internal void ApplyTripleTargets()
    {
        vectors[2] = EaseVector(vectors[0], vectors[1]);
        args[TweenKey.onsteparg] = progress == 1f ? vectors[1] : vectors[2];
    }

    internal void ApplyNumericTintTargets()
    {
        tints[0, 2] = EaseColor(tints[0, 0], tints[0, 1]);
        args[TweenKey.onsteparg] = progress == 1f ? tints[0, 1] : tints[0, 2];
    }

    internal void ApplyRectTargets()
    {
        Rect start = rects[0], end = rects[1];
        rects[2] = new Rect(easeFunction(start.x, end.x, progress), easeFunction(start.y, end.y, progress),
                            easeFunction(start.width, end.width, progress),
                            easeFunction(start.height, end.height, progress));
        args[TweenKey.onsteparg] = progress == 1f ? rects[1] : rects[2];
    }

    internal void ApplyTintTargets()
    {
        for (int i = 0; i < tints.GetLength(0); ++i)
            tints[i, 2] = EaseColor(tints[i, 0], tints[i, 1]);
        WriteTints(progress == 1f ? 1 : 2);
    }

    // The first coloured component the object has takes the column's colours.
    void WriteTints(int column)
    {
        GUITexture texture = GetComponent<GUITexture>();
        if (texture != null)
        {
            texture.color = tints[0, column];
            return;
        }
        GUIText text = GetComponent<GUIText>();
        if (text != null)
        {
            text.material.color = tints[0, column];
            return;
        }
        Renderer renderer = GetComponent<Renderer>();
        if (renderer != null)
        {
            Material[] materials = renderer.materials;
            string property = colorSlot.ToString();
            for (int i = 0; i < tints.GetLength(0); ++i)
                materials[i].SetColor(property, tints[i, column]);
            return;
        }
        Light light = GetComponent<Light>();
        if (light != null)
            light.color = tints[0, column];
    }

    internal void ApplySoundTargets()
    {
        pairs[2] = new Vector2(easeFunction(pairs[0].x, pairs[1].x, progress),
                               easeFunction(pairs[0].y, pairs[1].y, progress));
        Vector2 level = progress == 1f ? pairs[1] : pairs[2];
        soundSource.volume = level.x;
        soundSource.pitch = level.y;
    }

    // The sound is played when the pass begins; its frames change nothing.
    internal void ApplyBlipTargets()
    {
    }

    internal void ApplyTravelTargets()
    {
        if (usePhysics)
            positionBeforeApply = ownTransform.position;
        vectors[2] = EaseVector(vectors[0], vectors[1]);
        SetPlace(progress == 1f ? vectors[1] : vectors[2]);
        HandOverPlace();
    }

    internal void ApplyPathTargets()
    {
        if (usePhysics)
            positionBeforeApply = ownTransform.position;
        float t = Mathf.Clamp01(easeFunction(0f, 1f, progress));
        SetPlace(spline.Interp(t));
        if (args.Contains(TweenKey.alignpath) && (bool)args[TweenKey.alignpath])
        {
            float lead = args.Contains(TweenKey.leadfraction) ? (float)args[TweenKey.leadfraction]
                                                              : TweenDefaults.leadFraction;
            float ahead = Mathf.Clamp01(easeFunction(0f, 1f, Mathf.Min(1f, progress + lead)));
            args[TweenKey.faceat] = spline.Interp(ahead);
        }
        HandOverPlace();
    }

    // Each tween moves by its own increment only, so tweens by offset on one
    // object add up.
    internal void ApplyTravelOffsetTargets()
    {
        if (usePhysics)
            positionBeforeApply = ownTransform.position;
        bool facing = args.Contains(TweenKey.faceat);
        Vector3 angles = ownTransform.eulerAngles;
        // The move follows the axes the object had when the tween was built.
        if (facing)
            ownTransform.eulerAngles = vectors[4];
        vectors[2] = EaseVector(vectors[0], vectors[1]);
        ownTransform.Translate(vectors[2] - vectors[3], coordSpace);
        vectors[3] = vectors[2];
        if (facing)
            ownTransform.eulerAngles = angles;
        HandOverPlace();
    }

    internal void ApplySizeTargets()
    {
        ownTransform.localScale = progress == 1f ? vectors[1] : EaseVector(vectors[0], vectors[1]);
    }

    internal void ApplyTurnTargets()
    {
        if (usePhysics)
            positionBeforeApply = ownTransform.eulerAngles;
        vectors[2] = EaseVector(vectors[0], vectors[1]);
        SetAngles(progress == 1f ? vectors[1] : vectors[2]);
        HandOverAngles();
    }

    internal void ApplyTurnOffsetTargets()
    {
        if (usePhysics)
            positionBeforeApply = ownTransform.eulerAngles;
        vectors[2] = EaseVector(vectors[0], vectors[1]);
        ownTransform.Rotate(vectors[2] - vectors[3], coordSpace);
        vectors[3] = vectors[2];
        HandOverAngles();
    }

    internal void ApplyFaceTargets()
    {
        vectors[2] = EaseVector(vectors[0], vectors[1]);
        SetAngles(vectors[2]);
    }

    // A random offset on each axis within the amount, shrinking linearly to
    // nothing at the pass's end.
    Vector3 TrembleOffset()
    {
        float decay = 1f - progress;
        Vector3 amount = vectors[1];
        return new Vector3(TavixEngine.Random.Range(-amount.x * decay, amount.x * decay),
                           TavixEngine.Random.Range(-amount.y * decay, amount.y * decay),
                           TavixEngine.Random.Range(-amount.z * decay, amount.z * decay));
    }

    internal void ApplyTremblePlaceTargets()
    {
        if (usePhysics)
            positionBeforeApply = ownTransform.position;
        bool facing = args.Contains(TweenKey.faceat);
        Vector3 angles = ownTransform.eulerAngles;
        if (facing)
            ownTransform.eulerAngles = vectors[3];
        vectors[2] = TrembleOffset();
        SetPlace(vectors[0] + vectors[2]);
        if (facing)
            ownTransform.eulerAngles = angles;
        HandOverPlace();
    }

    internal void ApplyTrembleSizeTargets()
    {
        vectors[2] = TrembleOffset();
        ownTransform.localScale = vectors[0] + vectors[2];
    }

    internal void ApplyTrembleAnglesTargets()
    {
        if (usePhysics)
            positionBeforeApply = ownTransform.eulerAngles;
        ownTransform.eulerAngles = vectors[0];
        vectors[2] = TrembleOffset();
        ownTransform.Rotate(vectors[2], coordSpace);
        HandOverAngles();
    }

    // The punch curve on every axis with an amount, mirrored for a negative
    // one; an axis without amount keeps its value.
    void JoltOffset()
    {
        Vector3 amount = vectors[1];
        Vector3 punch = vectors[2];
        for (int axis = 0; axis < 3; ++axis)
        {
            if (amount[axis] > 0f)
                punch[axis] = CurvePunch(amount[axis], progress);
            else if (amount[axis] < 0f)
                punch[axis] = -CurvePunch(-amount[axis], progress);
        }
        vectors[2] = punch;
    }

    internal void ApplyJoltPlaceTargets()
    {
        JoltOffset();
        if (usePhysics)
            positionBeforeApply = ownTransform.position;
        bool facing = args.Contains(TweenKey.faceat);
        Vector3 angles = ownTransform.eulerAngles;
        if (facing)
            ownTransform.eulerAngles = vectors[4];
        ownTransform.Translate(vectors[2] - vectors[3], coordSpace);
        vectors[3] = vectors[2];
        if (facing)
            ownTransform.eulerAngles = angles;
        HandOverPlace();
    }

    internal void ApplyJoltAnglesTargets()
    {
        JoltOffset();
        if (usePhysics)
            positionBeforeApply = ownTransform.eulerAngles;
        ownTransform.Rotate(vectors[2] - vectors[3], coordSpace);
        vectors[3] = vectors[2];
        HandOverAngles();
    }

    internal void ApplyJoltSizeTargets()
    {
        JoltOffset();
        ownTransform.localScale = vectors[0] + vectors[2];
    }

    void SetPlace(Vector3 place)
    {
        if (useLocal)
            ownTransform.localPosition = place;
        else
            ownTransform.position = place;
    }

    void SetAngles(Vector3 angles)
    {
        if (useLocal)
            ownTransform.localRotation = Quaternion.Euler(angles);
        else
            ownTransform.rotation = Quaternion.Euler(angles);
    }

    // A rigid body must be moved by the physics step, not by writing its
    // transform: the step's result goes to the body and the transform is put
    // back where it was.
    void HandOverPlace()
    {
        if (!usePhysics)
            return;
        positionAfterApply = ownTransform.position;
        ownTransform.position = positionBeforeApply;
        body.MovePosition(positionAfterApply);
    }

    void HandOverAngles()
    {
        if (!usePhysics)
            return;
        positionAfterApply = ownTransform.eulerAngles;
        ownTransform.eulerAngles = positionBeforeApply;
        body.MoveRotation(Quaternion.Euler(positionAfterApply));
    }
}
