using System;
using System.IO;
using System.Text;
using TavixEngine;

namespace TavixFuzz
{
    // The save store of the fuzz target (fuzz/fuzz_save_file.cpp): one input
    // as the save file's text, then encrypted under the store's key as its
    // XML. Each load must end with a record and raise nothing.
    public static class SaveFileFuzz
    {
        static SaveStore s_Store;

        static void Clear(string path)
        {
            foreach (string suffix in new[] { "", ".tmp", ".bak", ".bad" })
            {
                if (File.Exists(path + suffix))
                    File.Delete(path + suffix);
            }
        }

        static void LoadOnce(string path, byte[] file)
        {
            Clear(path);
            File.WriteAllBytes(path, file);
            s_Store.Load();
            if (s_Store.record == null)
                throw new InvalidOperationException("the load left no record");
        }

        public static void Run(byte[] input)
        {
            if (s_Store == null)
                s_Store = new GameObject("flow").AddComponent<SaveStore>();
            if (!s_Store.codec.HasKey)
                throw new InvalidOperationException("the fuzz key is not usable");
            string path = s_Store.SaveFolder() + GameTexts.saveFolderSeparator + s_Store.fileName;
            LoadOnce(path, input);
            string xml = Encoding.UTF8.GetString(input);
            LoadOnce(path, Encoding.ASCII.GetBytes(s_Store.codec.Encrypt(xml)));
            Clear(path);
        }
    }
}
