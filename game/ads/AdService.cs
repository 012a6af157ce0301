using System;
using TavixEngine.Advertisements;

// How a shown video ended, for a show's result callback.
public enum AdShowResult
{
    Failed = 0,
    Skipped = 1,
    Finished = 2
}

// What a show passes to the service: the callback that gets its result.
public class AdShowOptions
{
    public Action<AdShowResult> resultCallback;
}

// The rewarded-video service as the game uses it, over the engine's
// advertisement bridge: initialise once, ask whether a zone can show, show
// with a result callback. The callback comes once per show: at once with
// Failed when the service refuses, else when the video ends (Finished, or
// Skipped when it was skipped; Failed when it is hidden without
// completing). The bridge raises its events on the main thread, so do the
// callbacks. Main thread.
public static class AdService
{
    static bool s_Registered;
    // The show waiting for its video's end.
    static AdShowOptions s_Showing;

    public static void Initialize(string gameId, bool testMode)
    {
        if (!s_Registered)
        {
            TavixAdsInternal.RegisterNative();
            TavixAdsInternal.onVideoCompleted += OnVideoCompleted;
            TavixAdsInternal.onHide += OnHide;
            s_Registered = true;
        }
        TavixAdsInternal.Init(gameId, testMode, false, string.Empty);
    }

    public static bool IsReady(string zoneId)
    {
        return TavixAdsInternal.CanShowAds(zoneId);
    }

    public static void Show(string zoneId, AdShowOptions options)
    {
        if (!TavixAdsInternal.Show(zoneId, string.Empty, string.Empty))
        {
            Report(options, AdShowResult.Failed);
            return;
        }
        s_Showing = options;
    }

    static void OnVideoCompleted(string rewardItemKey, bool skipped)
    {
        Finish(skipped ? AdShowResult.Skipped : AdShowResult.Finished);
    }

    // Hidden before its video completed: the show failed.
    static void OnHide()
    {
        Finish(AdShowResult.Failed);
    }

    static void Finish(AdShowResult result)
    {
        AdShowOptions options = s_Showing;
        s_Showing = null;
        if (options != null)
            Report(options, result);
    }

    static void Report(AdShowOptions options, AdShowResult result)
    {
        if (options != null && options.resultCallback != null)
            options.resultCallback(result);
    }
}
