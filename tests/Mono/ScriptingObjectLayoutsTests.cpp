// The managed layouts native code writes into are checked once the script
// assemblies are loaded.
#include <gtest/gtest.h>

#include "Runtime/Mono/MonoManager.h"
#include "Runtime/Mono/ScriptingObjectLayouts.h"
#include "tests/Mono/MonoTestSupport.h"
#include "tests/Support/LogCapture.h"

TEST(ScriptingObjectLayouts, TheEngineAssemblyMatchesAndMisplacedFieldsAreReported)
{
    // The flag comes from the check made when the manager loaded the script assemblies, and the
    // direct call below repeats that check on the same classes, so the two must agree.
    EXPECT_TRUE(GetMonoManager().HasValidScriptingLayouts());
    LogCapture log;
    EXPECT_TRUE(CheckScriptingObjectLayouts());
    // Both classes keep their native pointer in m_Ptr, and both must have it at the one offset
    // native code reads.
    EXPECT_TRUE(CheckScriptingNativeHandleLayout(TestClass("AsyncOperation", "TavixEngine")));
    EXPECT_TRUE(CheckScriptingNativeHandleLayout(TestClass("ResourceRequest", "TavixEngine")));
    EXPECT_TRUE(log.Messages().empty()) << log.Text();

    // A reference field ahead of the native fields moves them.
    EXPECT_FALSE(CheckScriptingNativeHandleLayout(TestClass("MisplacedHandle")));
    // The wrapper check goes on after the first misplaced field, so this one call logs two
    // messages. Together with one each from MisplacedHandle and Plain, that makes the four counted
    // below.
    EXPECT_FALSE(CheckScriptingWrapperLayout(TestClass("MisplacedWrapper")));
    EXPECT_FALSE(CheckScriptingNativeHandleLayout(TestClass("Plain")));
    const std::vector<std::string> messages = log.Messages();
    // A fatal assertion, because the lines below index the vector up to 3.
    ASSERT_EQ(messages.size(), 4u) << log.Text();
    // Offsets count from the start of the object, header included. The header takes 16 bytes and
    // the reference ahead of m_Ptr takes 8, which gives 16 + 8 = 24.
    EXPECT_EQ(messages[0], "The managed class TavixTests.MisplacedHandle keeps m_Ptr at offset 24, where the engine "
                           "expects offset 16: the script assembly does not match this engine.");
    EXPECT_NE(messages[1].find("MisplacedWrapper keeps m_InstanceID at offset"), std::string::npos);
    EXPECT_NE(messages[2].find("MisplacedWrapper keeps m_CachedPtr at offset"), std::string::npos);
    // A class without the field is reported too, with "nowhere" in place of an offset, so a
    // missing field does not pass as a match.
    EXPECT_EQ(messages[3], "The managed class TavixTests.Plain keeps m_Ptr nowhere, where the engine expects offset "
                           "16: the script assembly does not match this engine.");
}

TEST(ScriptingObjectLayouts, SharedValueTypesHaveTheEngineSizes)
{
    LogCapture log;
    EXPECT_TRUE(CheckScriptingObjectLayouts());
    EXPECT_TRUE(log.Messages().empty()) << log.Text();
    // A mismatch is reported with the sizes or the field.
    EXPECT_FALSE(CheckScriptingValueTypeLayout(TestClass("Vector3", "TavixEngine"), 16));
    // The size of 48 is accepted here, so the complaint is about the field. The reported 56
    // includes the 16-byte object header: inside the bare value the field starts at 56 - 16 = 40
    // and fills the last 8 of the 48 bytes.
    EXPECT_FALSE(CheckScriptingValueTypeLayout(TestClass("RaycastHit", "TavixEngine"), 48, 32));
    const std::vector<std::string> messages = log.Messages();
    ASSERT_EQ(messages.size(), 2u) << log.Text();
    // Value type sizes are given without an object header, unlike the field offsets.
    EXPECT_EQ(messages[0], "The managed value type TavixEngine.Vector3 is 12 bytes, where the engine expects 16: the "
                           "script assembly does not match this engine.");
    EXPECT_NE(messages[1].find("RaycastHit keeps m_Collider at offset 56"), std::string::npos) << messages[1];
}
