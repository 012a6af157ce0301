using System.Collections;
using System.Collections.Generic;
using TavixEngine;

// One running tween on its target object: launching adds the component with
// the tween's argument table, and the component removes itself when the
// tween is done. Its parts (arguments, curves, paths, building, running,
// control) each live in a file of their own.
public partial class TweenComponent : MonoBehaviour
{
    // An easing curve: the value between start and end at progress t.
    public delegate float EaseFunction(float start, float end, float t);

    // The step that writes the tween's current value to its target.
    public delegate void ApplyFunction();

    // The argument tables of the tweens launched, newest first.
    public static List<Hashtable> registry = new List<Hashtable>();

    // The object the screen fades draw on, made on first use.
    public static GameObject screenFadeObject;

    public string uniqueId;
    public string kind;
    public string variant;
    public EaseKind curve;
    public float duration;
    public float wait;
    public RepeatMode repeat;
    public bool isRunning;
    public bool isPaused;
    public string label;
    public float elapsed;
    public float progress;
    public float waitStartedAt;
    public bool useLocal;
    public bool restarting;
    public bool reversed;
    public bool resumeAfterWait;
    public bool usePhysics;
    public Hashtable args;
    public Space coordSpace;
    public EaseFunction easeFunction;
    public ApplyFunction applyFunction;
    public AudioSource soundSource;
    // Start, end and working values by the type the tween animates.
    public Vector3[] vectors;
    public Vector2[] pairs;
    // One row per coloured material: start, end, current.
    public Color[,] tints;
    public float[] scalars;
    public Rect[] rects;
    public TweenSpline spline;
    // A rigid body is moved by the physics step: the apply step's position
    // change is handed to it.
    public Vector3 positionBeforeApply;
    public Vector3 positionAfterApply;
    public ColorSlot colorSlot;
    public float lastRealTime;
    public bool useRealTime;

    // An argument table from alternating keys and values. Keys are taken as
    // given: cleaning them (and the values) is the launcher's step. An odd
    // count is logged and answers null; a repeated key throws the table's
    // ArgumentException.
    public static Hashtable MakeArgs(params object[] args)
    {
        var table = new Hashtable(args.Length / 2);
        if (args.Length % 2 != 0)
        {
            Debug.LogError("TweenComponent.MakeArgs: the arguments must come in key/value pairs; " + args.Length +
                           " items were given.");
            return null;
        }
        for (int i = 0; i < args.Length - 1; i += 2)
            table.Add(args[i], args[i + 1]);
        return table;
    }
}
