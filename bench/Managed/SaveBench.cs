using System;
using System.IO;
using TavixEngine;

namespace TavixGameBench
{
    // The save store's Save of the default record against writing the same
    // Base64 text with one File.WriteAllText.
    public static class SaveFiles
    {
        static SaveStore s_Store;
        static string s_Text;
        static string s_PlainPath;

        public static void Make()
        {
            s_Store = new GameObject("flow").AddComponent<SaveStore>();
            string path = s_Store.SaveFolder() + GameTexts.saveFolderSeparator + s_Store.fileName;
            s_Text = File.ReadAllText(path);
            s_PlainPath = path + ".plain";
        }

        public static void Save()
        {
            s_Store.Save();
        }

        public static void WritePlain()
        {
            File.WriteAllText(s_PlainPath, s_Text);
        }
    }
}
