// The names of a tween's argument table. Cleaning lower-cases every key a
// caller gives, so the library's own are all lower case; every part of the
// library names a key, kind or variant through these constants alone.

// The keys of an argument table.
public static class TweenKey
{
    public const string owner = "owner";
    public const string uniqueid = "uniqueid";
    public const string kind = "kind";
    public const string variant = "variant";
    public const string label = "label";
    public const string duration = "duration";
    public const string wait = "wait";
    public const string curve = "curve";
    public const string repeat = "repeat";
    public const string colorslot = "colorslot";
    public const string coordspace = "coordspace";
    public const string uselocal = "uselocal";
    public const string realtime = "realtime";
    public const string rate = "rate";
    public const string onbegin = "onbegin";
    public const string onstep = "onstep";
    public const string onfinish = "onfinish";

    // A callback's receiver and argument: the callback key followed by
    // these suffixes.
    public const string arg = "arg";
    public const string onbeginowner = onbegin + owner;
    public const string onstepowner = onstep + owner;
    public const string onfinishowner = onfinish + owner;
    public const string onbeginarg = onbegin + arg;
    public const string onsteparg = onstep + arg;
    public const string onfinisharg = onfinish + arg;

    public const string fromparent = "fromparent";
    public const string cascade = "cascade";
    public const string tint = "tint";
    public const string redlevel = "redlevel";
    public const string greenlevel = "greenlevel";
    public const string bluelevel = "bluelevel";
    public const string alphalevel = "alphalevel";
    public const string opacity = "opacity";
    public const string delta = "delta";
    public const string axisx = "axisx";
    public const string axisy = "axisy";
    public const string axisz = "axisz";
    public const string place = "place";
    public const string angles = "angles";
    public const string size = "size";
    public const string faceat = "faceat";
    public const string updirection = "updirection";
    public const string lockaxis = "lockaxis";
    public const string faceduration = "faceduration";
    public const string leadfraction = "leadfraction";
    public const string alignpath = "alignpath";
    public const string waypoints = "waypoints";
    public const string approachpath = "approachpath";
    public const string loudness = "loudness";
    public const string tone = "tone";
    public const string soundsource = "soundsource";
    public const string soundclip = "soundclip";
    public const string origin = "origin";
    public const string goal = "goal";
}

// The kinds of tween, stored under TweenKey.kind.
public static class TweenKind
{
    public const string numeric = "numeric";
    public const string tint = "tint";
    public const string sound = "sound";
    public const string travel = "travel";
    public const string size = "size";
    public const string turn = "turn";
    public const string tremble = "tremble";
    public const string jolt = "jolt";
    public const string face = "face";
    public const string blip = "blip";
}

// The variants of a kind, stored under TweenKey.variant.
public static class TweenVariant
{
    // Numeric tweens: the type of the reported value.
    public const string scalar = "scalar";
    public const string pair = "pair";
    public const string triple = "triple";
    public const string tint = "tint";
    public const string rectangle = "rectangle";
    // Travel, size and turn: to an end value, by an amount, by a factor.
    public const string goal = "goal";
    public const string offset = "offset";
    public const string factor = "factor";
    // Trembles and jolts: what they move.
    public const string place = "place";
    public const string size = "size";
    public const string angles = "angles";
}

// The library's own texts: what it logs when it refuses a tween, and the
// name of the screen fade overlay.
public static class TweenTexts
{
    public const string screenFadeName = "TweenScreenFade";
    public const string fadeNeedsObject =
        "TweenComponent: there is no screen fade object; add one with ScreenFadeAdd before fading the screen.";
    public const string numericNeedsKeys =
        "TweenComponent.NumericTo: a numeric tween needs \"onstep\", \"origin\" and \"goal\"; nothing is launched.";
    public const string numericTypeUnsupported =
        "TweenComponent.NumericTo: an origin of type {0} is not supported (float, Vector2, Vector3, Color or Rect); " +
        "nothing is launched.";
    public const string soundNeedsSource =
        "TweenComponent: a sound tween needs an AudioSource, under \"soundsource\" or on its object; " +
        "nothing is tweened.";
    public const string pathNeedsTwoPoints = "TweenComponent: a path needs at least two points; nothing is tweened.";
    public const string faceNeedsPoint =
        "TweenComponent: a face tween needs \"faceat\", a point or an object to face; nothing is tweened.";
    public const string faceFromNeedsPoint =
        "TweenComponent.FaceFrom: \"faceat\" is needed, a point or an object to face from.";
    public const string soundUpdateNeedsSource =
        "TweenComponent.SoundUpdate: there is no audio source, under \"soundsource\" or on the object; " +
        "nothing changes.";
    public const string faceUpdateNeedsPoint =
        "TweenComponent.FaceUpdate: there is no \"faceat\" point or object to face; nothing changes.";
}
