using System;
using System.Collections;
using System.Collections.Generic;
using TavixEngine;

// The tween's life: launch, argument retrieval at Awake, the wait, the
// passes and their repeats, callbacks, the conflict check and disposal.
// Everything runs on the main thread inside the engine's messages and
// coroutines; the registry is plain static state.
public partial class TweenComponent
{
    // Ids are drawn from the first 60 of these characters.
    const string idAlphabet = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ123456789";
    const int idLength = 15;

    // The coroutines are started and stopped by name, so that pausing can
    // stop the wait without holding its handle.
    const string waitCoroutine = "WaitRoutine";
    const string restartCoroutine = "RestartRoutine";

    // Target building (TweenComponent.Building.cs) fills the value arrays
    // and binds applyFunction.
    partial void BuildTargets();

    // Set while the value arrays are filled by the library's tests rather
    // than by target building.
    internal static Action<TweenComponent> buildTargetsForTests;

    // Set once this component has asked to be destroyed: it takes no more
    // part in conflicts and does not start animating.
    bool disposed;

    // Set once this component's table has left the registry.
    bool unregistered;

    // Whether the table names an onstep message: looked up once rather than
    // hashed in the table on every frame of the pass.
    bool hasStepCallback;

    public static TweenComponent Launch(GameObject target, Hashtable args)
    {
        if (target == null || args == null)
        {
            Debug.LogError("TweenComponent.Launch: a tween needs a target object and an argument table.");
            return null;
        }
        if (!args.Contains(TweenKey.uniqueid))
            args[TweenKey.uniqueid] = GenerateId();
        if (!args.Contains(TweenKey.owner))
            args[TweenKey.owner] = target;
        registry.Insert(0, args);
        // On an active object Awake runs inside AddComponent and takes the
        // table just inserted.
        return target.AddComponent<TweenComponent>();
    }

    // Numbers become floats (in the caller's table too) and keys lower case.
    // Keys that differ only in case throw the table's ArgumentException to
    // the caller, and nothing is launched.
    public static Hashtable CleanArgs(Hashtable args)
    {
        if (args == null)
        {
            Debug.LogError("TweenComponent.CleanArgs: there is no argument table to clean.");
            return null;
        }
        var working = new Hashtable(args);
        var result = new Hashtable(args.Count);
        foreach (DictionaryEntry entry in working)
        {
            if (entry.Value is int)
                args[entry.Key] = (float)(int)entry.Value;
            else if (entry.Value is double)
                args[entry.Key] = (float)(double)entry.Value;
        }
        // The invariant culture: a key must not change with the player's
        // language ("TINT" is "tint" under Turkish rules too).
        foreach (DictionaryEntry entry in args)
            result.Add(entry.Key.ToString().ToLowerInvariant(), entry.Value);
        return result;
    }

    public static string GenerateId()
    {
        var id = new char[idLength];
        for (int i = 0; i < idLength; ++i)
            id[i] = idAlphabet[TavixEngine.Random.Range(0, 60)];
        return new string(id);
    }

    void RetrieveArgs()
    {
        args = FindOwnTable();
        if (args == null)
        {
            // A component added without Launch has no tween to run.
            Debug.LogError("TweenComponent: no launched argument table names " + gameObject.name +
                           " as its owner; the component removes itself.");
            disposed = true;
            Destroy(this);
            return;
        }
        uniqueId = (string)args[TweenKey.uniqueid];
        kind = (string)args[TweenKey.kind];
        label = (string)args[TweenKey.label];
        variant = (string)args[TweenKey.variant];
        duration = args.Contains(TweenKey.duration) ? (float)args[TweenKey.duration] : TweenDefaults.duration;
        body = GetComponent<Rigidbody>();
        usePhysics = body != null;
        wait = args.Contains(TweenKey.wait) ? (float)args[TweenKey.wait] : TweenDefaults.wait;
        colorSlot = ReadEnum(TweenKey.colorslot, TweenDefaults.colorSlot, "colour slot");
        repeat = ReadEnum(TweenKey.repeat, RepeatMode.Once, "repeat mode");
        curve = ReadEnum(TweenKey.curve, TweenDefaults.curve, "curve");
        coordSpace = ReadEnum(TweenKey.coordspace, TweenDefaults.coordSpace, "space");
        useLocal = args.Contains(TweenKey.uselocal) ? (bool)args[TweenKey.uselocal] : TweenDefaults.useLocal;
        useRealTime = args.Contains(TweenKey.realtime) ? (bool)args[TweenKey.realtime] : TweenDefaults.useRealTime;
        hasStepCallback = args.Contains(TweenKey.onstep);
        SelectEaseFunction();
    }

    // The newest table owned by this object that no other live tween took:
    // two launches onto an inactive object each get their own table when it
    // activates.
    Hashtable FindOwnTable()
    {
        TweenComponent[] others = null;
        foreach (Hashtable table in registry)
        {
            if (table[TweenKey.owner] as GameObject != gameObject)
                continue;
            if (others == null)
                others = GetComponents<TweenComponent>();
            bool taken = false;
            foreach (TweenComponent other in others)
                taken |= other != this && ReferenceEquals(other.args, table);
            if (!taken)
                return table;
        }
        return null;
    }

    // An enumeration given as a member or as a member's name in any case;
    // anything else is logged and gives the default.
    T ReadEnum<T>(string key, T fallback, string what) where T : struct
    {
        if (!args.Contains(key))
            return fallback;
        object value = args[key];
        if (value is T)
            return (T)value;
        string text = value as string;
        if (text != null)
        {
            foreach (string name in Enum.GetNames(typeof(T)))
            {
                if (string.Equals(name, text, StringComparison.OrdinalIgnoreCase))
                    return (T)Enum.Parse(typeof(T), name);
            }
        }
        Debug.LogWarning("TweenComponent: the " + what + " \"" + value + "\" is invalid; " + fallback + " is used.");
        return fallback;
    }

    void SelectEaseFunction()
    {
        easeFunction = EaseCurveOf(curve);
    }

    void Awake()
    {
        RetrieveArgs();
        ownTransform = transform;
        lastRealTime = Time.realtimeSinceStartup;
    }

    IEnumerator Start()
    {
        if (args == null)
            yield break;
        if (wait > 0f)
            yield return StartCoroutine(waitCoroutine);
        BeginTween();
    }

    // Waits run on scaled time: a paused game holds its tweens' waits.
    IEnumerator WaitRoutine()
    {
        waitStartedAt = Time.time;
        yield return new WaitForSeconds(wait);
        if (resumeAfterWait)
        {
            resumeAfterWait = false;
            BeginTween();
        }
    }

    IEnumerator RestartRoutine()
    {
        if (wait > 0f)
        {
            waitStartedAt = Time.time;
            yield return new WaitForSeconds(wait);
        }
        restarting = true;
        BeginTween();
    }

    void BeginTween()
    {
        // A wait runs on scaled time and is no part of the pass: a real-time
        // pass that waited measures from its begin. (Without a wait, the
        // time since Awake is the frame the tween started in, as a scaled
        // tween's first step takes the frame's delta.)
        if (useRealTime && wait > 0f)
            lastRealTime = Time.realtimeSinceStartup;
        SendCallback(TweenKey.onbegin);
        if (!restarting)
        {
            CheckConflicts();
            // A duplicate of a running tween gives way before it moves anything.
            if (disposed)
                return;
            BuildTargets();
            // A builder that refused the tween (a sound tween without a
            // source, a one-point path, a face tween without faceat) has
            // disposed it: it does not run.
            if (disposed)
                return;
            if (buildTargetsForTests != null)
                buildTargetsForTests(this);
        }
        if (kind == TweenKind.blip)
            soundSource.PlayOneShot(soundSource.clip, 1f);
        isRunning = true;
    }

    // A rigid body's tween moves with the physics step, every other in the
    // frame's update.
    void Update()
    {
        if (isRunning && !usePhysics)
            Advance();
    }

    void FixedUpdate()
    {
        if (isRunning && usePhysics)
            Advance();
    }

    void Advance()
    {
        if ((!reversed && progress < 1f) || (reversed && progress > 0f))
            StepTween();
        else
            CompleteTween();
    }

    // The apply runs before the progress moves on, so the first frame shows
    // the start values.
    void StepTween()
    {
        applyFunction();
        if (hasStepCallback)
            SendCallback(TweenKey.onstep);
        UpdateProgress();
    }

    void UpdateProgress()
    {
        // The real-time clock is read only by the tweens that measure with it
        // (each read is a call into the engine).
        if (useRealTime)
        {
            float now = Time.realtimeSinceStartup;
            elapsed += now - lastRealTime;
            lastRealTime = now;
        }
        else
        {
            elapsed += Time.deltaTime;
        }
        // A pass without a positive, finite length is at its end at once: the
        // division would give NaN for 0 and never reach the end otherwise.
        if (duration > 0f && duration < float.PositiveInfinity)
            progress = reversed ? 1f - elapsed / duration : elapsed / duration;
        else
            progress = reversed ? 0f : 1f;
    }

    void CompleteTween()
    {
        isRunning = false;
        // An overshoot snaps exactly onto the end that was reached.
        progress = progress > 0.5f ? 1f : 0f;
        applyFunction();
        if (kind == TweenKind.numeric)
            SendCallback(TweenKey.onstep);
        if (repeat != RepeatMode.Once)
            RepeatTween();
        else
            Dispose();
        // Destruction waits for the end of the frame, so the receiver can
        // still read the finished tween.
        SendCallback(TweenKey.onfinish);
    }

    void RepeatTween()
    {
        switch (repeat)
        {
            case RepeatMode.Restart:
                elapsed = 0f;
                progress = 0f;
                applyFunction();
                StartCoroutine(restartCoroutine);
                break;
            case RepeatMode.BackAndForth:
                reversed = !reversed;
                elapsed = 0f;
                StartCoroutine(restartCoroutine);
                break;
        }
    }

    void SendCallback(string key)
    {
        if (!args.Contains(key) || args.Contains(TweenKey.fromparent))
            return;
        GameObject receiver = args[key + TweenKey.owner] as GameObject;
        if (receiver == null)
            receiver = gameObject;
        string message = args[key] as string;
        if (message == null)
        {
            Debug.LogError("TweenComponent: the " + key + " callback must be a message name; the tween is disposed.");
            // Disposal also takes the table out of the registry.
            Dispose();
            return;
        }
        receiver.SendMessage(message, args[key + TweenKey.arg], SendMessageOptions.DontRequireReceiver);
    }

    // A new tween of the same kind and variant supersedes a running one,
    // unless both have the same arguments apart from their ids: then the new
    // one gives way.
    void CheckConflicts()
    {
        foreach (TweenComponent other in GetComponents<TweenComponent>())
        {
            if (other.kind == TweenKind.numeric)
                return;
            if (!other.isRunning || other.kind != kind)
                continue;
            if (other.variant != variant)
                return;
            if (other.args.Count != args.Count)
            {
                other.Dispose();
                return;
            }
            foreach (DictionaryEntry entry in args)
            {
                if (!other.args.Contains(entry.Key) ||
                    (!Equals(other.args[entry.Key], entry.Value) && entry.Key as string != TweenKey.uniqueid))
                {
                    other.Dispose();
                    return;
                }
            }
            Dispose();
        }
    }

    public void Dispose()
    {
        for (int i = 0; i < registry.Count; ++i)
        {
            if ((string)registry[i][TweenKey.uniqueid] == uniqueId)
            {
                registry.RemoveAt(i);
                break;
            }
        }
        unregistered = true;
        disposed = true;
        isRunning = false;
        Destroy(this);
    }

    // A tween destroyed without Dispose (its object destroyed, a scene
    // load, the component destroyed directly) takes its table out of the
    // registry too, or the table would stay with a dead owner for good.
    void OnDestroy()
    {
        if (unregistered || args == null)
            return;
        unregistered = true;
        for (int i = 0; i < registry.Count; ++i)
        {
            if (ReferenceEquals(registry[i], args))
            {
                registry.RemoveAt(i);
                break;
            }
        }
    }

    void ResumeWait()
    {
        StartCoroutine(waitCoroutine);
    }

    void OnEnable()
    {
        // A disabled tween does not step, however it was disabled (a pause,
        // or a script's enabled = false): a real-time tween measures from
        // now, not from the frame before.
        if (useRealTime)
            lastRealTime = Time.realtimeSinceStartup;
        if (!isPaused)
            return;
        isPaused = false;
        // What was left of a wait runs again; a running pass just continues.
        if (wait > 0f && !isRunning)
        {
            resumeAfterWait = true;
            ResumeWait();
        }
    }

    void OnDisable()
    {
    }

    void LateUpdate()
    {
        if (args != null && args.Contains(TweenKey.faceat) && isRunning &&
            (kind == TweenKind.travel || kind == TweenKind.tremble || kind == TweenKind.jolt))
            FaceUpdate(gameObject, args);
    }
}
