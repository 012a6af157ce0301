using System.Collections.Generic;

namespace TavixEngine.Json
{
    // A JSON array of the tree.
    public class JsonValueList : List<object>
    {
        public override string ToString()
        {
            return JsonText.Write(this) ?? "";
        }
    }
}
