// Script components are wired to their script objects when they are created.
#include <gtest/gtest.h>

#include <vector>

#include "Runtime/BaseClasses/InstanceIDMap.h"
#include "Runtime/PersistentManager/ScriptLoadingHooks.h"
#include "Runtime/Serialize/ObjectTransfer.h"
#include "Runtime/Serialize/Writer/SerializedFileWriter.h"
#include "tests/PersistentManagerTSan/PersistentTestSupport.h"

namespace
{
struct ScriptWiring
{
    InstanceID behaviour;
    InstanceID script;
    Object* scriptObject;
};
std::vector<ScriptWiring> s_Wirings;

void RecordScript(Object& behaviour, InstanceID script, Object* scriptObject)
{
    s_Wirings.push_back({behaviour.GetInstanceID(), script, scriptObject});
}
}

TEST_F(PersistentManagerTest, ScriptComponentsGetTheirScriptReferenceWhetherOrNotTheScriptIsLoaded)
{
    // "scripts.assets": a script object (path ID 7) and three script
    // components whose script references name an object "a.assets" does not
    // hold (1), the script object (2) and a test asset of "a.assets" (4).
    Object* behaviour = Object::Produce(kClassMonoBehaviour, kInstanceIDNone, kMemBaseObject, kCreateObjectDefault);
    Object* script = Object::Produce(kClassMonoScript, kInstanceIDNone, kMemBaseObject, kCreateObjectDefault);
    SerializedFileWriter writer;
    writer.AddExternalReference("a.assets");
    TypeTree tree(kMemTypeTree);
    GenerateTypeTree(*behaviour, tree, 0);
    writer.AddType(kClassMonoBehaviour, &tree);
    writer.AddObject(7, *script);
    // The component's own bytes: a null game-object reference.
    const std::vector<uint8_t> bytes(12, 0);
    const struct
    {
        int64_t pathID;
        int32_t fileID;
        int64_t scriptPathID;
    } components[] = {{1, 1, 9}, {2, 0, 7}, {4, 1, 1}};
    for (const auto& component : components)
        writer.AddObject(component.pathID, kClassMonoBehaviour, int16_t(kClassMonoBehaviour), bytes.data(), bytes.size(),
                         writer.AddScriptReference(component.fileID, component.scriptPathID));
    Object::DestroySingleObject(behaviour);
    Object::DestroySingleObject(script);
    ASSERT_TRUE(writer.WriteToFile(PathIn("scripts.assets").c_str()));
    Remap("scripts.assets");

    const ScriptLoadingHooks hooks{nullptr, &RecordScript, nullptr};
    Seam<ScriptLoadingHooks>() = hooks;
    s_Wirings.clear();
    Object* scriptObject = InstanceIDToObject(Lookup("scripts.assets", 7));
    ASSERT_NE(nullptr, scriptObject);
    ASSERT_NE(nullptr, Deref(Lookup("a.assets", 1)));
    std::vector<Object*> loaded;
    for (int64_t pathID : {1, 2, 4})
        loaded.push_back(InstanceIDToObject(Lookup("scripts.assets", pathID)));
    Seam<ScriptLoadingHooks>() = ScriptLoadingHooks{};

    ASSERT_EQ(3u, s_Wirings.size());
    // Absent script: the reference is kept, no script object.
    EXPECT_EQ(loaded[0]->GetInstanceID(), s_Wirings[0].behaviour);
    EXPECT_EQ(Lookup("a.assets", 9), s_Wirings[0].script);
    EXPECT_EQ(nullptr, s_Wirings[0].scriptObject);
    // Live script object.
    EXPECT_EQ(scriptObject->GetInstanceID(), s_Wirings[1].script);
    EXPECT_EQ(scriptObject, s_Wirings[1].scriptObject);
    // A live object that is not a script is not taken for one.
    EXPECT_EQ(Lookup("a.assets", 1), s_Wirings[2].script);
    EXPECT_EQ(nullptr, s_Wirings[2].scriptObject);

    loaded.push_back(scriptObject);
    for (Object* object : loaded)
        Object::DestroySingleObject(object);
}
