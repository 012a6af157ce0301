// The component attributes of script classes as native code reads them: the
// engine assembly's three queries called by name, and the component rules
// that build on their answers when components are added.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Runtime/GameObject/GameObject.h"
#include "Runtime/GameObject/GameObjectUtility.h"
#include "Runtime/Mono/AttributeHelper.h"
#include "Runtime/Mono/CoreScriptingClasses.h"
#include "Runtime/Mono/MonoBehaviour.h"
#include "Runtime/Mono/MonoScript.h"
#include "Runtime/Mono/ScriptingClasses.h"
#include "Runtime/Mono/ScriptingObjects.h"
#include "tests/ScriptApi/ManagedTests.h"
#include "tests/Support/LogCapture.h"
#include "tests/Support/ObjectCleanup.h"

namespace
{
std::string NameOf(ScriptingClass* klass)
{
    return klass != nullptr ? ScriptingClassGetName(klass) : "null";
}

// The required types as names ("null" for an empty slot), or "none" for a
// null answer.
std::string RequiredNames(ScriptingClass* klass)
{
    ScriptingArray* types = GetRequiredComponentsOfClass(klass);
    if (types == nullptr)
        return "none";
    std::string names;
    for (int32_t i = 0; i < ScriptingArrayLength(types); ++i)
    {
        ScriptingObject* type = ScriptingArrayGetObjectElement(types, i);
        names += (i == 0 ? "" : " ") + NameOf(ScriptingClassFromSystemType(reinterpret_cast<ScriptingSystemType*>(type)));
    }
    return names;
}
}

TEST(AttributeHelper, AnswersByNameForEachClass)
{
    struct Case
    {
        const char* className;
        const char* singleInstanceClass;
        const char* required;
        bool editor;
    };
    const Case cases[] = {
        {"NeedsNothing", "null", "none", false},
        // Directly below MonoBehaviour with one attribute: its three slots.
        {"NeedsOne", "null", "RequiredHelper null null", false},
        {"NeedsGap", "null", "OtherHelper null RequiredHelper", false},
        // Further down: the non-null types, the class's own first; a class
        // without attributes of its own reaches its base's single attribute
        // first and gets its three slots too.
        {"InheritsNeeds", "null", "RequiredHelper null null", false},
        {"NeedsMoreBelow", "null", "OtherHelper RequiredHelper", false},
        {"NeedsTwoAttributes", "null", "RequiredHelper OtherHelper", false},
        // The most basic marked class, not the class itself.
        {"SingleBase", "SingleBase", "none", false},
        {"SingleMarkedAgain", "SingleBase", "none", false},
        {"SingleInherited", "SingleBase", "none", false},
        {"EditorBase", "null", "none", true},
        {"EditorDerived", "null", "none", true},
        {"PlainMarked", "PlainMarked", "RequiredHelper", true},
    };
    for (const Case& c : cases)
    {
        ScriptingClass* klass = ManagedTestClass(c.className);
        ASSERT_NE(klass, nullptr) << c.className;
        EXPECT_EQ(NameOf(GetParentTypeDisallowingMultipleInclusion(klass)), c.singleInstanceClass) << c.className;
        EXPECT_EQ(RequiredNames(klass), c.required) << c.className;
        EXPECT_EQ(CheckIsEditorScript(klass), c.editor) << c.className;
    }
}

TEST(AttributeHelper, MonoBehaviourItselfAndNullGiveNoAnswer)
{
    ScriptingClass* const classes[] = {GetCoreScriptingClasses().monoBehaviour, nullptr};
    ASSERT_NE(classes[0], nullptr);
    for (ScriptingClass* klass : classes)
    {
        EXPECT_EQ(GetParentTypeDisallowingMultipleInclusion(klass), nullptr);
        EXPECT_EQ(GetRequiredComponentsOfClass(klass), nullptr);
        EXPECT_FALSE(CheckIsEditorScript(klass));
    }
}

class ComponentRulesTest : public testing::Test
{
protected:
    void SetUp() override { m_Before = LiveInstanceIDs(); }
    void TearDown() override { DestroyObjectsCreatedSince(m_Before); }

    static std::string ScriptClassesOn(GameObject& go)
    {
        std::string names;
        for (const GameObject::ComponentPair& pair : go.GetComponentContainer())
        {
            const MonoBehaviour* behaviour = dynamic_object_cast<MonoBehaviour>(pair.second);
            if (behaviour != nullptr)
                names += (names.empty() ? "" : " ") + NameOf(behaviour->GetClass());
        }
        return names;
    }

private:
    std::vector<InstanceID> m_Before;
};

TEST_F(ComponentRulesTest, RequiredScriptComponentsAreAddedFirst)
{
    // A required script class is added through its script asset.
    CreateMonoScriptForClass(ManagedTestClass("OtherHelper"));
    CreateMonoScriptForClass(ManagedTestClass("RequiredHelper"));
    GameObject* go = CreateGameObjectWithComponents("rules", "Transform", nullptr);
    ASSERT_NE(AddComponent(*go, kClassMonoBehaviour, ManagedTestClass("NeedsMoreBelow")), nullptr);
    EXPECT_EQ(ScriptClassesOn(*go), "OtherHelper RequiredHelper NeedsMoreBelow");
    // A requirement met already adds nothing.
    ASSERT_NE(AddComponent(*go, kClassMonoBehaviour, ManagedTestClass("NeedsOne")), nullptr);
    EXPECT_EQ(ScriptClassesOn(*go), "OtherHelper RequiredHelper NeedsMoreBelow NeedsOne");
}

TEST_F(ComponentRulesTest, OneInstancePerGameObjectOfTheMarkedFamily)
{
    GameObject* go = CreateGameObjectWithComponents("single", "Transform", nullptr);
    ASSERT_NE(AddComponent(*go, kClassMonoBehaviour, ManagedTestClass("SingleInherited")), nullptr);
    std::string error;
    EXPECT_EQ(AddComponent(*go, kClassMonoBehaviour, ManagedTestClass("SingleMarkedAgain"), &error), nullptr);
    EXPECT_EQ(error, "Can't add 'SingleMarkedAgain' to single because a 'SingleInherited' is already added to the "
                     "game object!\nA GameObject can only contain one 'SingleBase' component.");
    EXPECT_EQ(ScriptClassesOn(*go), "SingleInherited");
}
