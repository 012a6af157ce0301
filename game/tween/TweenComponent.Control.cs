using System;
using System.Collections;
using System.Collections.Generic;
using TavixEngine;

// Control of running tweens: pause, resume, stop and count, by object (its
// own tweens in component order, optionally all descendants, depth first),
// by kind prefix or label, or over every registered owner. Main thread; the
// registry is plain static state.
public partial class TweenComponent
{
    // ---- Matching ----

    // A kind text matches when it begins kind followed by variant, letter
    // case ignored (invariant culture). A text longer than the two matches
    // nothing.
    static bool KindMatches(string kindText, string tweenKind, string tweenVariant)
    {
        string combined = (tweenKind ?? "") + (tweenVariant ?? "");
        if (kindText.Length > combined.Length)
            return false;
        return combined.Substring(0, kindText.Length).ToLowerInvariant() == kindText.ToLowerInvariant();
    }

    static bool KindMatches(string kindText, TweenComponent tween)
    {
        return KindMatches(kindText, tween.kind, tween.variant);
    }

    static GameObject OwnerOf(Hashtable table)
    {
        return table[TweenKey.owner] as GameObject;
    }

    // The owner of every registered table, one entry per table, taken before
    // any is acted on (stopping changes the registry). Owners destroyed
    // without their tweens being told are left out.
    static List<GameObject> CollectOwners()
    {
        var owners = new List<GameObject>(registry.Count);
        foreach (Hashtable table in registry)
        {
            GameObject owner = OwnerOf(table);
            if (owner)
                owners.Add(owner);
        }
        return owners;
    }

    // ---- One tween ----

    // A waiting tween keeps what is left of its wait; the wait coroutine is
    // stopped and OnEnable starts it again for the rest. A tween paused
    // already is left as it is, so that pausing twice does not take the
    // time waited off twice.
    void PauseTween()
    {
        if (isPaused)
            return;
        if (wait > 0f && !isRunning)
        {
            wait -= Time.time - waitStartedAt;
            StopCoroutine(waitCoroutine);
        }
        isPaused = true;
        enabled = false;
    }

    // OnEnable does the rest.
    void ResumeTween()
    {
        enabled = true;
    }

    // ---- Per object ----

    enum ControlAction
    {
        Pause,
        Resume,
        Stop
    }

    static void Act(TweenComponent tween, ControlAction action)
    {
        switch (action)
        {
            case ControlAction.Pause: tween.PauseTween(); break;
            case ControlAction.Resume: tween.ResumeTween(); break;
            case ControlAction.Stop: tween.Dispose(); break;
        }
    }

    // kindText and label null: every tween of the object.
    static void ActOn(GameObject target, ControlAction action, string kindText, string label, bool withChildren)
    {
        foreach (TweenComponent tween in target.GetComponents<TweenComponent>())
        {
            if (kindText != null && !KindMatches(kindText, tween))
                continue;
            if (label != null && tween.label != label)
                continue;
            Act(tween, action);
        }
        if (!withChildren)
            return;
        foreach (Transform child in target.transform)
            ActOn(child.gameObject, action, kindText, label, true);
    }

    static void ActOnOwners(ControlAction action, string kindText, string label)
    {
        foreach (GameObject owner in CollectOwners())
        {
            // An earlier owner's tween may have destroyed this one.
            if (owner)
                ActOn(owner, action, kindText, label, false);
        }
    }

    // ---- Pause ----

    public static void Pause(GameObject target)
    {
        ActOn(target, ControlAction.Pause, null, null, false);
    }

    public static void Pause(GameObject target, bool withChildren)
    {
        ActOn(target, ControlAction.Pause, null, null, withChildren);
    }

    public static void Pause(GameObject target, string kindText)
    {
        ActOn(target, ControlAction.Pause, kindText, null, false);
    }

    public static void Pause(GameObject target, string kindText, bool withChildren)
    {
        ActOn(target, ControlAction.Pause, kindText, null, withChildren);
    }

    // Every registered owner, in registry order.
    public static void Pause()
    {
        for (int i = 0; i < registry.Count; ++i)
        {
            GameObject owner = OwnerOf(registry[i]);
            if (owner)
                Pause(owner);
        }
    }

    public static void Pause(string kindText)
    {
        ActOnOwners(ControlAction.Pause, kindText, null);
    }

    // ---- Resume ----

    public static void Resume(GameObject target)
    {
        ActOn(target, ControlAction.Resume, null, null, false);
    }

    public static void Resume(GameObject target, bool withChildren)
    {
        ActOn(target, ControlAction.Resume, null, null, withChildren);
    }

    public static void Resume(GameObject target, string kindText)
    {
        ActOn(target, ControlAction.Resume, kindText, null, false);
    }

    public static void Resume(GameObject target, string kindText, bool withChildren)
    {
        ActOn(target, ControlAction.Resume, kindText, null, withChildren);
    }

    public static void Resume()
    {
        for (int i = 0; i < registry.Count; ++i)
        {
            GameObject owner = OwnerOf(registry[i]);
            if (owner)
                Resume(owner);
        }
    }

    public static void Resume(string kindText)
    {
        ActOnOwners(ControlAction.Resume, kindText, null);
    }

    // ---- Stop ----

    public static void Stop(GameObject target)
    {
        ActOn(target, ControlAction.Stop, null, null, false);
    }

    public static void Stop(GameObject target, bool withChildren)
    {
        ActOn(target, ControlAction.Stop, null, null, withChildren);
    }

    public static void Stop(GameObject target, string kindText)
    {
        ActOn(target, ControlAction.Stop, kindText, null, false);
    }

    public static void Stop(GameObject target, string kindText, bool withChildren)
    {
        ActOn(target, ControlAction.Stop, kindText, null, withChildren);
    }

    // Every tween of every registered owner; the registry is empty after.
    public static void Stop()
    {
        ActOnOwners(ControlAction.Stop, null, null);
        registry.Clear();
    }

    public static void Stop(string kindText)
    {
        ActOnOwners(ControlAction.Stop, kindText, null);
    }

    // Labels are compared exactly, letter case included.
    public static void StopByName(string name)
    {
        ActOnOwners(ControlAction.Stop, null, name);
    }

    public static void StopByName(GameObject target, string name)
    {
        ActOn(target, ControlAction.Stop, null, name, false);
    }

    public static void StopByName(GameObject target, string name, bool withChildren)
    {
        ActOn(target, ControlAction.Stop, null, name, withChildren);
    }

    // ---- Count ----

    public static int Count()
    {
        return registry.Count;
    }

    public static int Count(string kindText)
    {
        int count = 0;
        foreach (Hashtable table in registry)
        {
            if (KindMatches(kindText, table[TweenKey.kind] as string, table[TweenKey.variant] as string))
                ++count;
        }
        return count;
    }

    public static int Count(GameObject target)
    {
        return target.GetComponents<TweenComponent>().Length;
    }

    public static int Count(GameObject target, string kindText)
    {
        int count = 0;
        foreach (TweenComponent tween in target.GetComponents<TweenComponent>())
        {
            if (KindMatches(kindText, tween))
                ++count;
        }
        return count;
    }
}
