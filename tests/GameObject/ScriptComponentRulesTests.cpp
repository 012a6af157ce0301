// The script part of the component rules, against a small fake of the script
// binding layer: managed classes are FakeClass records, scripts are MonoScript
// stand-ins mapped to them.
#include <gtest/gtest.h>

#include <map>

#include "HierarchyTestSupport.h"
#include "Runtime/BaseClasses/InstanceIDMap.h"
#include "Runtime/GameObject/GameObjectUtility.h"

namespace
{
// Describes one managed class. base forms the inheritance chain, and single may point to the class
// itself or to an ancestor that sets the rule. required lists what must be added first.
struct FakeClass
{
    const char* name;
    const char* space;
    FakeClass* base;
    FakeClass* single;  // the class forbidding several instances, or null
    std::vector<FakeClass*> required;
    int32_t scriptType;
};

// Filled in SetUp. The functions below use operator[], which adds a null entry for an unknown
// script, so they expect scripts registered there.
std::map<Object*, FakeClass*> s_ScriptClass;
// Filled when a script is attached to a behaviour; it tells which class a component of the shared
// MonoBehaviour type runs.
std::map<Component*, FakeClass*> s_BehaviourClass;

FakeClass* AsFake(ScriptingClassPtr klass)
{
    return static_cast<FakeClass*>(klass);
}

// The entries are matched to the struct's members by position, so they have to stay in its
// declared order.
const ScriptComponentFunctions kFake = {
    // findScriptByClass
    [](ScriptingClassPtr klass) -> Object* {
        for (auto& entry : s_ScriptClass)
            if (entry.second == klass)
                return entry.first;
        return nullptr;
    },
    // findScriptByClassName
    [](const char* name) -> Object* {
        for (auto& entry : s_ScriptClass)
            if (std::string(entry.second->name) == name)
                return entry.first;
        return nullptr;
    },
    [](Object* script) -> ScriptingClassPtr { return s_ScriptClass[script]; },
    [](Object* script) -> int32_t { return s_ScriptClass[script]->scriptType; },
    [](Object*) { return false; },
    [](ScriptingClassPtr klass) { return AsFake(klass)->name; },
    [](ScriptingClassPtr klass) { return AsFake(klass)->space; },
    // classIsSubclassOf
    [](ScriptingClassPtr klass, ScriptingClassPtr base) {
        // Starts with the class itself, so a class counts as its own subclass. For Boss against
        // Player the first step compares Boss, the second finds Player and returns true.
        for (FakeClass* c = AsFake(klass); c != nullptr; c = c->base)
            if (c == base)
                return true;
        return false;
    },
    [](ClassID) -> ScriptingClassPtr { return nullptr; },
    [](ScriptingClassPtr klass) -> ScriptingClassPtr { return AsFake(klass)->single; },
    [](ScriptingClassPtr klass, std::vector<ScriptingClassPtr>& result) {
        result.push_back(nullptr);  // null entries are skipped
        for (FakeClass* r : AsFake(klass)->required)
            result.push_back(r);
    },
    [](Component* behaviour) -> ScriptingClassPtr { return s_BehaviourClass[behaviour]; },
    [](Component* behaviour) -> const char* { return s_BehaviourClass[behaviour]->name; },
    [](Component*) { return false; },
    [](Component* behaviour, Object*, ScriptingClassPtr klass) { s_BehaviourClass[behaviour] = AsFake(klass); },
    nullptr,
    nullptr,
};

class ScriptComponentRulesTest : public testing::Test
{
protected:
    void SetUp() override
    {
        // Gets no script in the loop below, so findScriptByClass gives null for it. It plays the
        // part of a required engine component.
        m_Rigidbody2D = {"Rigidbody2D", "TavixEngine", nullptr, nullptr, {}, 0};
        m_Health = {"Health", "Game", nullptr, nullptr, {}, 0};
        // Stores its own address and those of its neighbours, which works because they are members
        // that stay in place for the whole test.
        m_Player = {"Player", "Game", nullptr, &m_Player, {&m_Rigidbody2D, &m_Health}, 0};
        m_Boss = {"Boss", "Game", &m_Player, &m_Player, {}, 0};
        m_Abstract = {"Shape", "Game", nullptr, nullptr, {}, -4};
        for (FakeClass* klass : {&m_Health, &m_Player, &m_Boss, &m_Abstract})
            s_ScriptClass[Object::Produce(kClassMonoScript, 0, kMemBaseObject, kCreateObjectDefault)] = klass;
        Seam<ScriptComponentFunctions>() = kFake;
        m_GO = MakeGameObject("G", nullptr, false);
    }
    void TearDown() override
    {
        // Goes first, while the script functions and both maps are still filled, since destroying
        // the components may need them. The seam is emptied next, and the scripts follow.
        DestroyObjectWithChecks(m_GO, kDestroySkipDependencyCheck);
        Seam<ScriptComponentFunctions>() = ScriptComponentFunctions{};
        // The loop destroys the keys without changing the map, so the iteration stays valid; the
        // maps are cleared afterwards.
        for (auto& entry : s_ScriptClass)
            Object::DestroySingleObject(entry.first);
        s_ScriptClass.clear();
        s_BehaviourClass.clear();
    }

    std::vector<std::string> Components() const
    {
        std::vector<std::string> names;
        for (const GameObject::ComponentPair& pair : m_GO->GetComponentContainer())
        {
            // Uses find because operator[] would insert an entry for engine components. Those are
            // listed by class name, script components by the name of their script class.
            auto script = s_BehaviourClass.find(pair.second);
            names.push_back(script != s_BehaviourClass.end() ? script->second->name
                                                              : Object::ClassIDToString(pair.first));
        }
        return names;
    }

    FakeClass m_Rigidbody2D, m_Health, m_Player, m_Boss, m_Abstract;
    GameObject* m_GO = nullptr;
};

TEST_F(ScriptComponentRulesTest, RequiredEngineAndScriptComponentsComeFirst)
{
    std::string error;
    Component* player = AddComponentByName(*m_GO, "Player", &error);
    ASSERT_NE(nullptr, player) << error;
    EXPECT_EQ(&m_Player, s_BehaviourClass[player]);
    // Player requires Rigidbody2D and Health in that order. Both are added ahead of it, one as an
    // engine component and the other as a script.
    EXPECT_EQ((std::vector<std::string>{"Transform", "Rigidbody2D", "Health", "Player"}), Components());
    EXPECT_EQ("G (Player)", GetObjectDescription(player));
    EXPECT_EQ(player, FindComponentOfClassOrScript(*m_GO, kClassMonoBehaviour,
                                                   kFake.findScriptByClass(&m_Player)));
}

TEST_F(ScriptComponentRulesTest, OneInstanceRuleCoversSubclasses)
{
    // Boss takes the rule from Player through single. With one Boss present, a second Boss is
    // refused, and so is a plain Player, although the existing component is of the derived class.
    ASSERT_NE(nullptr, AddComponent(*m_GO, kClassMonoBehaviour, &m_Boss));
    const std::vector<std::string> before = Components();
    std::string error;
    EXPECT_EQ(nullptr, AddComponent(*m_GO, kClassMonoBehaviour, &m_Boss, &error));
    EXPECT_EQ("Can't add 'Boss' to G because a 'Boss' is already added to the game object!\n"
              "A GameObject can only contain one 'Player' component.",
              error);
    EXPECT_EQ(nullptr, AddComponent(*m_GO, kClassMonoBehaviour, &m_Player, &error));
    EXPECT_EQ("Can't add 'Player' to G because a 'Boss' is already added to the game object!\n"
              "A GameObject can only contain one 'Player' component.",
              error);
    EXPECT_EQ(before, Components());

    // Shows the shorter message: the second line appears when the class carrying the rule differs
    // from the one being added or found. Here both are Player, so it is left out.
    GameObject* other = MakeGameObject("H", nullptr, false);
    ASSERT_NE(nullptr, AddComponent(*other, kClassMonoBehaviour, &m_Player));
    EXPECT_EQ(nullptr, AddComponent(*other, kClassMonoBehaviour, &m_Player, &error));
    EXPECT_EQ("Can't add 'Player' to H because a 'Player' is already added to the game object!", error);
    // The fixture cleans up just m_GO, so this object is destroyed by the test.
    DestroyObjectWithChecks(other);

    // Scripts without the rule may repeat.
    EXPECT_NE(nullptr, AddComponent(*m_GO, kClassMonoBehaviour, &m_Health));
    EXPECT_NE(nullptr, AddComponent(*m_GO, kClassMonoBehaviour, &m_Health));
}

TEST_F(ScriptComponentRulesTest, UnusableScriptsAreRefused)
{
    std::string error;
    // Shape carries script type -4 where the accepted classes have 0. The add must fail with the
    // abstract-class text and leave the transform alone on the object.
    EXPECT_EQ(nullptr, AddComponent(*m_GO, kClassMonoBehaviour, &m_Abstract, &error));
    EXPECT_NE(std::string::npos, error.find("The script class can't be abstract!")) << error;
    EXPECT_EQ((std::vector<std::string>{"Transform"}), Components());
}
}
