using System;
using TavixEngine;

// Where the save key comes from: the environment variable when set (tests,
// tools), else the data set's text asset, which the data builder writes
// from the build setting. Null when neither is there.
public static class SaveKeySetting
{
    public static string Read()
    {
        string fromEnvironment = Environment.GetEnvironmentVariable(GameTexts.saveKeyVariable);
        if (!string.IsNullOrEmpty(fromEnvironment))
            return fromEnvironment;
        TextAsset asset = Resources.Load<TextAsset>(GameTexts.saveKeyAsset);
        return asset != null ? asset.text : null;
    }
}
