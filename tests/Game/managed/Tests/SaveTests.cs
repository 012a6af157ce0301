using System;
using System.Collections.Generic;
using System.IO;
using System.Reflection;
using System.Xml;

namespace TavixEngine.Tests
{
    // The save record, its file and the store that loads and saves it.
    public class SaveTests
    {
        static SaveStore NewStore()
        {
            return new GameObject("flow").AddComponent<SaveStore>();
        }

        static SaveFileCodec TestCodec()
        {
            var codec = new SaveFileCodec();
            Assert.IsTrue(codec.SetKey(GameHost.TestSaveKey()));
            return codec;
        }

        static SaveRecord ReadRecord(string path)
        {
            SaveFileCodec codec = TestCodec();
            return (SaveRecord)codec.FromXml(codec.ReadFile(path), typeof(SaveRecord));
        }

        static void WriteRecord(SaveRecord record)
        {
            SaveFileCodec codec = TestCodec();
            codec.WriteFile(GameHost.SavePath, codec.ToXml(record, typeof(SaveRecord)));
        }

        static FieldInfo[] RecordFields()
        {
            return typeof(SaveRecord).GetFields(BindingFlags.Public | BindingFlags.Instance);
        }

        static int Errors(List<LoggedEntry> entries)
        {
            return entries.FindAll(e => e.type == (int)LogType.Error).Count;
        }

        [Test]
        public void AFirstStartWritesTheNewPlayersRecord()
        {
            GameHost.Reset();
            Assert.IsFalse(File.Exists(GameHost.SavePath), "an empty folder");
            SaveStore store = NewStore();
            Assert.IsTrue(File.Exists(GameHost.SavePath), "written at once");
            SaveRecord saved = ReadRecord(GameHost.SavePath);
            Assert.AreEqual(20, saved.coins);
            var prices = new[] { 20, 60, 80, 100, 120, 140, 140, 200, 200, 240 };
            for (int i = 0; i < 10; ++i)
                Assert.AreEqual(prices[i], typeof(SaveRecord).GetField("price" + i).GetValue(saved), "price" + i);
            Assert.AreEqual(2, saved.levelCount);
            foreach (FieldInfo field in RecordFields())
            {
                if (field.FieldType == typeof(bool))
                    Assert.AreEqual(false, field.GetValue(saved), field.Name);
            }
            Assert.AreEqual(51, RecordFields().Length);
            Assert.AreEqual(20, store.record.coins);
        }

        [Test]
        public void EveryFieldComesBackAsSaved()
        {
            GameHost.Reset();
            SaveStore store = NewStore();
            SaveRecord record = store.record;
            int n = 1;
            foreach (FieldInfo field in RecordFields())
            {
                if (field.FieldType == typeof(bool))
                    field.SetValue(record, true);
                else if (field.FieldType == typeof(int))
                    field.SetValue(record, 100 + n++);
                else
                    field.SetValue(record, "text " + field.Name);
            }
            record.presetText = "";
            // Values the load keeps as they are: a reduced price below its
            // price, the levels within the build's.
            for (int i = 0; i < 10; ++i)
            {
                FieldInfo price = typeof(SaveRecord).GetField("price" + i);
                typeof(SaveRecord).GetField("adPrice" + i).SetValue(record, (int)price.GetValue(record) - 1);
            }
            record.levelCount = 5;
            record.savedLevel = 3;
            store.Save();

            SaveRecord loaded = NewStore().record;
            foreach (FieldInfo field in RecordFields())
                Assert.AreEqual(field.GetValue(record), field.GetValue(loaded), field.Name);
        }

        [Test]
        public void TheXmlHasOneElementPerFieldInOrder()
        {
            GameHost.Reset();
            SaveFileCodec codec = TestCodec();
            var record = new SaveRecord();
            record.rated = true;
            string xml = codec.ToXml(record, typeof(SaveRecord));
            Assert.IsTrue(xml.StartsWith("\uFEFF<?xml"), xml.Substring(0, Math.Min(20, xml.Length)));
            var document = new XmlDocument();
            document.LoadXml(xml.Substring(1));
            XmlElement root = document.DocumentElement;
            Assert.AreEqual("SaveRecord", root.Name);
            var names = new List<string>();
            foreach (XmlNode node in root.ChildNodes)
                names.Add(node.Name);
            var expected = new List<string>();
            foreach (FieldInfo field in RecordFields())
            {
                if (field.GetValue(record) != null)
                    expected.Add(field.Name);
            }
            Assert.AreEqual(string.Join(" ", expected.ToArray()), string.Join(" ", names.ToArray()));
            Assert.AreEqual("true", root["rated"].InnerText);
            Assert.AreEqual("false", root["tutorialOpened"].InnerText);

            // Without its byte order mark the text reads the same.
            var read = (SaveRecord)codec.FromXml(xml.Substring(1), typeof(SaveRecord));
            Assert.IsTrue(read.rated);
            Assert.AreEqual(20, read.coins);
        }

        [Test]
        public void AnUnreadableFileIsKeptAsideAndTheBackupUsed()
        {
            GameHost.Reset();
            SaveStore store = NewStore();
            store.record.coins = 55;
            store.Save();
            string text = GameHost.ReadSave();
            File.WriteAllText(GameHost.SavePath, text.Substring(0, text.Length - 1));
            File.Delete(GameHost.SavePath + ".bak");

            List<LoggedEntry> entries = null;
            entries = TestLog.During(() => store = NewStore());
            Assert.AreEqual(1, Errors(entries), "one error");
            Assert.AreEqual(20, store.record.coins, "the defaults");
            Assert.IsTrue(File.Exists(GameHost.SavePath + ".bad"), "kept aside");
            Assert.IsFalse(File.Exists(GameHost.SavePath), "nothing written over it yet");
            store.Save();
            Assert.AreEqual(20, ReadRecord(GameHost.SavePath).coins, "the next save writes a good file");

            // With a good backup, its values come back.
            store.record.coins = 66;
            store.Save();
            store.record.coins = 77;
            store.Save();
            File.WriteAllText(GameHost.SavePath, "not Base64 at all!");
            entries = TestLog.During(() => store = NewStore());
            Assert.AreEqual(1, Errors(entries), "one error");
            Assert.AreEqual(66, store.record.coins, "the backup");
            store.record.coins = 88;
            store.Save();
            Assert.AreEqual(66, ReadRecord(GameHost.SavePath + ".bak").coins, "the backup is not overwritten by the bad file");
        }

        [Test]
        public void BadBytesGiveOneErrorAndTheDefaults()
        {
            GameHost.Reset();
            SaveFileCodec codec = TestCodec();
            var cases = new[] {
                new { name = "bad Base64", text = "!!!!" },
                new { name = "bad padding", text = Convert.ToBase64String(new byte[32]) },
                new { name = "not XML", text = codec.Encrypt("plain words") },
                new { name = "another root", text = codec.Encrypt("<?xml version=\"1.0\"?><EmptyRecord />") },
                new { name = "a document type", text = codec.Encrypt(
                    "<?xml version=\"1.0\"?><!DOCTYPE SaveRecord [<!ENTITY e \"9\">]><SaveRecord><coins>&e;</coins></SaveRecord>") },
                new { name = "too large", text = new string('A', SaveFileCodec.maxFileBytes + 4) },
            };
            foreach (var c in cases)
            {
                NewStore();
                File.WriteAllText(GameHost.SavePath, c.text);
                SaveStore store = null;
                var entries = TestLog.During(() => store = NewStore());
                Assert.AreEqual(1, Errors(entries), c.name);
                Assert.AreEqual(20, store.record.coins, c.name);
                File.Delete(GameHost.SavePath + ".bad");
                File.Delete(GameHost.SavePath + ".bak");
            }
        }

        [Test]
        public void ValuesThatSteerScenesAndPricesAreClamped()
        {
            GameHost.Reset();
            var cases = new[] {
                new { levelCount = 99, savedLevel = 1, coins = -5, expectLevels = SaveStore.lastLevelIndex,
                      expectSaved = 2, expectCoins = 0 },
                new { levelCount = 4, savedLevel = 9, coins = 3, expectLevels = 4, expectSaved = 4, expectCoins = 3 },
                new { levelCount = 0, savedLevel = -3, coins = 0, expectLevels = 2, expectSaved = 0, expectCoins = 0 },
                new { levelCount = 3, savedLevel = 0, coins = 9, expectLevels = 3, expectSaved = 0, expectCoins = 9 },
            };
            foreach (var c in cases)
            {
                var record = new SaveRecord();
                record.levelCount = c.levelCount;
                record.savedLevel = c.savedLevel;
                record.coins = c.coins;
                record.bestScore = -1;
                record.price3 = -10;
                record.adPrice0 = 30;
                record.adPrice1 = -2;
                WriteRecord(record);
                SaveRecord loaded = NewStore().record;
                string note = "levelCount " + c.levelCount + ", savedLevel " + c.savedLevel;
                Assert.AreEqual(c.expectLevels, loaded.levelCount, note);
                Assert.AreEqual(c.expectSaved, loaded.savedLevel, note);
                Assert.AreEqual(c.expectCoins, loaded.coins, note);
                Assert.AreEqual(0, loaded.bestScore);
                Assert.AreEqual(0, loaded.price3);
                Assert.AreEqual(20, loaded.adPrice0, "at most its price");
                Assert.AreEqual(0, loaded.adPrice1);
            }
        }

        [Test]
        public void AFailedWriteLeavesTheRecordAndTheFile()
        {
            GameHost.Reset();
            SaveStore store = NewStore();
            string before = GameHost.ReadSave();
            // The temporary file's place is taken, as by a folder without
            // write access (which the tests' user may not be held to).
            Directory.CreateDirectory(GameHost.SavePath + ".tmp");
            store.record.coins = 99;
            var entries = TestLog.During(() => store.Save());
            Assert.AreEqual(1, Errors(entries), "the error is logged");
            Assert.AreEqual(99, store.record.coins, "the record is kept");
            Assert.AreEqual(before, GameHost.ReadSave(), "the old file is kept");
        }

        [Test]
        public void TheKeyMustBeUsableAndIsNeverLogged()
        {
            var cases = new[] {
                new { key = "fifteen-bytes!!", works = false },
                new { key = "sixteen-bytes!!!", works = true },
                new { key = "twenty-four-bytes-long!!", works = true },
                new { key = "thirty-two-bytes-long-right-here", works = true },
                new { key = "thirty-three-bytes-long-right-her", works = false },
                new { key = "", works = false },
            };
            foreach (var c in cases)
            {
                GameHost.Reset();
                File.Delete(GameHost.SavePath);
                Environment.SetEnvironmentVariable(GameTexts.saveKeyVariable, c.key);
                var entries = TestLog.During(() => {
                    SaveStore store = NewStore();
                    store.Save();
                });
                Assert.AreEqual(c.works, File.Exists(GameHost.SavePath), "key of " + c.key.Length);
                Assert.AreEqual(c.works ? 0 : 2, Errors(entries), "key of " + c.key.Length);
                foreach (LoggedEntry entry in entries)
                {
                    Assert.IsFalse(c.key.Length > 0 && entry.message.Contains(c.key), entry.message);
                    Assert.IsFalse(entry.message.Contains(GameHost.TestSaveKey()), entry.message);
                }
            }
            Environment.SetEnvironmentVariable(GameTexts.saveKeyVariable, GameHost.TestSaveKey());
        }

        [Test]
        public void WithoutTheVariableTheKeyIsTheDataSetsTextAsset()
        {
            GameHost.Reset();
            Environment.SetEnvironmentVariable(GameTexts.saveKeyVariable, null);
            GameHost.AddTextResource(GameTexts.saveKeyAsset, "schlüssel-16-b!");
            Assert.AreEqual("schlüssel-16-b!", Resources.Load<TextAsset>(GameTexts.saveKeyAsset).text);
            Assert.AreEqual("schlüssel-16-b!", SaveKeySetting.Read());
            NewStore();
            Environment.SetEnvironmentVariable(GameTexts.saveKeyVariable, GameHost.TestSaveKey());
            Assert.IsTrue(File.Exists(GameHost.SavePath));
            var codec = new SaveFileCodec();
            Assert.IsTrue(codec.SetKey("schlüssel-16-b!"), "16 bytes of UTF-8");
            Assert.AreEqual(20, ((SaveRecord)codec.FromXml(codec.ReadFile(GameHost.SavePath), typeof(SaveRecord))).coins);
        }
    }
}
