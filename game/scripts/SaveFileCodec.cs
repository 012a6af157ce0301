using System;
using System.IO;
using System.Security.Cryptography;
using System.Text;
using System.Xml;
using System.Xml.Serialization;

// The save file's conversion steps. The file is text: the Base64 form of
// the AES cipher (128-bit blocks, ECB, PKCS7, no initialisation vector) of
// the UTF-8 bytes of the record's XML. ECB is the file format's and stays.
// The key comes from a setting (SaveStore); it is never logged.
//
// The file is outside input: reading refuses a file over maxFileBytes and
// reads the XML with document type definitions prohibited; every failure is
// an exception to the caller (SaveStore logs it once).
public class SaveFileCodec
{
    // Far above any record (about 2 KiB of XML).
    public const int maxFileBytes = 64 * 1024;

    const CipherMode kCipherMode = CipherMode.ECB;
    const PaddingMode kPaddingMode = PaddingMode.PKCS7;

    byte[] key;

    // The UTF-8 bytes of the key text; false (and no key) unless they are
    // 16, 24 or 32 bytes.
    public bool SetKey(string keyText)
    {
        key = null;
        if (keyText == null)
            return false;
        byte[] bytes = Encoding.UTF8.GetBytes(keyText);
        if (bytes.Length != 16 && bytes.Length != 24 && bytes.Length != 32)
            return false;
        key = bytes;
        return true;
    }

    public bool HasKey
    {
        get { return key != null; }
    }

    // The object's XML: UTF-8, written through an XML writer over a memory
    // stream, so the text begins with the byte order mark and the
    // declaration.
    public string ToXml(object value, Type type)
    {
        var serializer = new XmlSerializer(type);
        using (var stream = new MemoryStream())
        {
            var writer = new XmlTextWriter(stream, Encoding.UTF8);
            serializer.Serialize(writer, value);
            writer.Flush();
            return BytesToText(stream.ToArray());
        }
    }

    // The object the XML holds, of the type or an error; a byte order mark
    // is optional.
    public object FromXml(string text, Type type)
    {
        var serializer = new XmlSerializer(type);
        var settings = new XmlReaderSettings();
        settings.DtdProcessing = DtdProcessing.Prohibit;
        settings.XmlResolver = null;
        using (var stream = new MemoryStream(TextToBytes(text)))
        using (XmlReader reader = XmlReader.Create(stream, settings))
        {
            if (!serializer.CanDeserialize(reader))
                throw new InvalidDataException(GameTexts.logSaveWrongRoot);
            return serializer.Deserialize(reader);
        }
    }

    RijndaelManaged Cipher()
    {
        if (key == null)
            throw new InvalidOperationException(GameTexts.logSaveKeyUnusable);
        var aes = new RijndaelManaged();
        aes.BlockSize = 128;
        aes.Mode = kCipherMode;
        aes.Padding = kPaddingMode;
        aes.Key = key;
        return aes;
    }

    public string Encrypt(string text)
    {
        using (RijndaelManaged aes = Cipher())
        using (ICryptoTransform encryptor = aes.CreateEncryptor())
        {
            byte[] plain = TextToBytes(text);
            return Convert.ToBase64String(encryptor.TransformFinalBlock(plain, 0, plain.Length));
        }
    }

    public string Decrypt(string text)
    {
        using (RijndaelManaged aes = Cipher())
        using (ICryptoTransform decryptor = aes.CreateDecryptor())
        {
            byte[] cipher = Convert.FromBase64String(text);
            return BytesToText(decryptor.TransformFinalBlock(cipher, 0, cipher.Length));
        }
    }

    // Encrypts, then replaces the file so that no moment leaves it half
    // written: the text goes to "name.tmp" and to the disk, the current file
    // is copied to "name.bak", and the new one is renamed over it.
    public void WriteFile(string path, string text)
    {
        byte[] bytes = Encoding.ASCII.GetBytes(Encrypt(text));
        string temporary = path + GameTexts.saveTempSuffix;
        try
        {
            using (var stream = new FileStream(temporary, FileMode.Create, FileAccess.Write, FileShare.None))
            {
                stream.Write(bytes, 0, bytes.Length);
                stream.Flush(true);
            }
            if (File.Exists(path))
            {
                File.Copy(path, path + GameTexts.saveBackupSuffix, true);
                File.Replace(temporary, path, null);
            }
            else
            {
                File.Move(temporary, path);
            }
        }
        catch
        {
            DeleteQuietly(temporary);
            throw;
        }
    }

    // The caller reports the first failure, not this one.
    static void DeleteQuietly(string path)
    {
        try
        {
            File.Delete(path);
        }
        catch (Exception)
        {
        }
    }

    // The file's decrypted text; refuses a file over maxFileBytes.
    public string ReadFile(string path)
    {
        if (new FileInfo(path).Length > maxFileBytes)
            throw new InvalidDataException(string.Format(GameTexts.logSaveTooLarge, maxFileBytes));
        return Decrypt(File.ReadAllText(path));
    }

    public bool FileExists(string path)
    {
        return File.Exists(path);
    }

    public string BytesToText(byte[] bytes)
    {
        return Encoding.UTF8.GetString(bytes);
    }

    public byte[] TextToBytes(string text)
    {
        return Encoding.UTF8.GetBytes(text);
    }
}
