using System;
using System.IO;
using TavixEngine;

// The owner of the player's progress in a scene: its Awake loads the save
// file (or writes the first record), game components change the record's
// fields and call Save, which writes the whole record. Main thread.
public class SaveStore : MonoBehaviour
{
    // The last level's build index: the level rotation starts at 2 and the
    // shop unlocks five more levels.
    public const int lastLevelIndex = 7;
    const int kFirstLevelIndex = 2;
    // The platform number of the iOS player.
    const int kIOSPlatform = 8;

    public string fileName = GameTexts.saveFileName;
    public SaveFileCodec codec = new SaveFileCodec();
    public SaveRecord record;

    void Awake()
    {
        record = new SaveRecord();
        if (!codec.SetKey(SaveKeySetting.Read()))
        {
            Debug.LogError(GameTexts.logSaveKeyUnusable);
            return;
        }
        Load();
    }

    public string SaveFolder()
    {
        if ((int)Application.platform == kIOSPlatform)
            return Application.persistentDataPath + GameTexts.saveFolderSeparator;
        return Application.dataPath;
    }

    string SavePath()
    {
        return SaveFolder() + GameTexts.saveFolderSeparator + fileName;
    }

    // The record of the save file. A file that cannot be read is reported
    // once; its backup is loaded when that can be read, and the bad file is
    // kept aside as "name.bad" so that no save replaces the backup with it.
    // A missing file whose backup exists (a save cut off between its steps)
    // loads the backup. Values that steer scene loads and prices are clamped.
    public void Load()
    {
        string path = SavePath();
        Debug.Log(GameTexts.logSavePath + path);
        string backup = path + GameTexts.saveBackupSuffix;
        if (codec.FileExists(path))
        {
            SaveRecord loaded;
            string failure = TryRead(path, out loaded);
            if (failure != null)
            {
                SaveRecord fromBackup = null;
                bool backupRead = codec.FileExists(backup) && TryRead(backup, out fromBackup) == null;
                string bad = path + GameTexts.saveBadSuffix;
                MoveAside(path, bad);
                Debug.LogError(string.Format(GameTexts.logSaveUnreadable, path, failure) +
                               (backupRead ? GameTexts.logSaveUsedBackup
                                           : string.Format(GameTexts.logSaveMovedAside, bad)));
                loaded = fromBackup;
            }
            if (loaded != null)
                record = Clamped(loaded);
        }
        else
        {
            SaveRecord fromBackup;
            if (codec.FileExists(backup) && TryRead(backup, out fromBackup) == null)
            {
                record = Clamped(fromBackup);
            }
            else
            {
                if (record != null)
                    Debug.Log(GameTexts.logNoSaveFile);
                Save();
            }
        }
        Debug.Log(GameTexts.logBestScore + record.bestScore);
    }

    // Null when the file gave a record, else what went wrong.
    string TryRead(string path, out SaveRecord loaded)
    {
        loaded = null;
        try
        {
            loaded = codec.FromXml(codec.ReadFile(path), typeof(SaveRecord)) as SaveRecord;
            return loaded != null ? null : GameTexts.logSaveWrongRoot;
        }
        catch (Exception exception)
        {
            return exception.GetType().Name + ": " + exception.Message;
        }
    }

    static void MoveAside(string path, string aside)
    {
        try
        {
            if (File.Exists(aside))
                File.Delete(aside);
            File.Move(path, aside);
        }
        catch (Exception)
        {
            // Still unread; the next save replaces it.
        }
    }

    public void Save()
    {
        string path = SavePath();
        if (!codec.HasKey)
        {
            Debug.LogError(GameTexts.logSaveKeyUnusable);
            return;
        }
        try
        {
            codec.WriteFile(path, codec.ToXml(record, typeof(SaveRecord)));
            Debug.Log(GameTexts.logSaved + path);
        }
        catch (Exception exception)
        {
            Debug.LogError(string.Format(GameTexts.logSaveFailed, path, exception.Message));
        }
    }

    // Counts and prices are never negative, a reduced price never above the
    // normal one, and the levels stay within the build's level scenes:
    // levelCount 2 .. the last level, savedLevel 0 or 2 .. levelCount.
    static SaveRecord Clamped(SaveRecord r)
    {
        r.coins = Math.Max(r.coins, 0);
        r.bestScore = Math.Max(r.bestScore, 0);
        r.price0 = Math.Max(r.price0, 0);
        r.price1 = Math.Max(r.price1, 0);
        r.price2 = Math.Max(r.price2, 0);
        r.price3 = Math.Max(r.price3, 0);
        r.price4 = Math.Max(r.price4, 0);
        r.price5 = Math.Max(r.price5, 0);
        r.price6 = Math.Max(r.price6, 0);
        r.price7 = Math.Max(r.price7, 0);
        r.price8 = Math.Max(r.price8, 0);
        r.price9 = Math.Max(r.price9, 0);
        r.adPrice0 = Clamp(r.adPrice0, 0, r.price0);
        r.adPrice1 = Clamp(r.adPrice1, 0, r.price1);
        r.adPrice2 = Clamp(r.adPrice2, 0, r.price2);
        r.adPrice3 = Clamp(r.adPrice3, 0, r.price3);
        r.adPrice4 = Clamp(r.adPrice4, 0, r.price4);
        r.adPrice5 = Clamp(r.adPrice5, 0, r.price5);
        r.adPrice6 = Clamp(r.adPrice6, 0, r.price6);
        r.adPrice7 = Clamp(r.adPrice7, 0, r.price7);
        r.adPrice8 = Clamp(r.adPrice8, 0, r.price8);
        r.adPrice9 = Clamp(r.adPrice9, 0, r.price9);
        r.levelCount = Clamp(r.levelCount, kFirstLevelIndex, lastLevelIndex);
        if (r.savedLevel < 0)
            r.savedLevel = 0;
        else if (r.savedLevel > 0)
            r.savedLevel = Clamp(r.savedLevel, kFirstLevelIndex, r.levelCount);
        return r;
    }

    static int Clamp(int value, int low, int high)
    {
        return value < low ? low : value > high ? high : value;
    }
}
