#include "TestSupport.h"

#include <string>
#include <vector>

#include "Runtime/BaseClasses/BaseObject.h"
#include "Runtime/BaseClasses/InstanceIDMap.h"
#include "Runtime/BaseClasses/MessageHandler.h"

TEST(MessageNumbering, BuiltInMessagesAreNumberedByName)
{
    const char* const kNumbered[] = {
        "ForceRecreateCollider", "OnAnimatorIK", "OnAnimatorMove", "OnAnimatorMoveBuiltin", "OnApplicationFocus",
        "OnApplicationPause", "OnApplicationQuit", "OnBecameInvisible", "OnBecameVisible",
        "OnBeforeTransformParentChanged", "OnCanvasGroupChanged", "OnCanvasHierarchyChanged",
        "OnChangeAudioMixerBypassGroupEffects", "OnChangeAudioMixerBypassSingleEffect", "OnChangeAudioMixerFloat",
        "OnChangeAudioMixerMute", "OnChangeAudioMixerSolo", "OnCollisionEnter", "OnCollisionEnter2D",
        "OnCollisionExit", "OnCollisionExit2D", "OnCollisionStay", "OnCollisionStay2D", "OnConnectedToServer",
        "OnControllerColliderHit", "OnDidAddComponent", "OnDidDeleteBillboard", "OnDidDeleteMotion",
        "OnDidModifyAnimatorController", "OnDidModifyAudioMixer", "OnDidModifyAvatar",
        "OnDidModifyBillboardBounds", "OnDidModifyMesh", "OnDidModifyMeshBounds", "OnDidModifyMeshDelete",
        "OnDidModifyMeshValidity", "OnDidModifyMotion", "OnDidRemoveComponent", "OnDidVelocityChange",
        "OnDisconnectedFromMasterServer", "OnDisconnectedFromServer", "OnFailedToConnect",
        "OnFailedToConnectToMasterServer", "OnJointBreak", "OnJointBreak2D", "OnLayersChanged",
        "OnLevelWasLoaded", "OnMasterServerEvent", "OnMovieEvent", "OnParticleCollision", "OnPlayerConnected",
        "OnPlayerDisconnected", "OnPostRender", "OnPreCull", "OnPreRender", "OnRectTransformDimensionsChange",
        "OnRectTransformRemoved", "OnServerInitialized", "OnTerrainChanged", "OnTransformChanged",
        "OnTransformChildrenChanged", "OnTransformParentChanged", "OnTriggerEnter", "OnTriggerEnter2D",
        "OnTriggerExit", "OnTriggerExit2D", "OnTriggerStay", "OnTriggerStay2D", "OnUpdateCollider2D",
        "OnWillRenderObject",
    };
    const MessageHandler& handler = GetMessageHandler();
    EXPECT_EQ(71u, GetRegisteredMessageIdentifiers().size());
    ASSERT_EQ(70, handler.GetMessageCount());
    for (int32_t id = 0; id < 70; ++id)
    {
        EXPECT_STREQ(kNumbered[id], handler.MessageIDToName(id)) << id;
        EXPECT_EQ(id, handler.MessageNameToIndex(kNumbered[id]));
    }
    EXPECT_EQ(0, kForceRecreateCollider.messageID);
    EXPECT_EQ(69, kOnWillRenderObject.messageID);
    EXPECT_EQ(59, kTransformChanged.messageID);
    EXPECT_EQ(-1, kDestroyedComponentNotification.messageID);
    EXPECT_EQ(-1, handler.MessageNameToIndex("OnDestroyedComponent"));

    // Every static record carries the number of its table slot.
    for (const MessageIdentifier* identifier : GetRegisteredMessageIdentifiers())
    {
        if (identifier->messageID == -1)
            continue;
        const MessageIdentifier stored = handler.MessageIDToMessageIdentifier(identifier->messageID);
        EXPECT_STREQ(identifier->messageName, stored.messageName);
        EXPECT_EQ(identifier->parameterType, handler.MessageIDToParameter(identifier->messageID));
    }
    EXPECT_EQ(kMessageIntParameter, handler.MessageIDToParameter(kTransformChanged.messageID));
    EXPECT_STREQ("NetworkPlayer", handler.MessageIDToMessageIdentifier(kPlayerConnected.messageID).parameterClassName);
    EXPECT_STREQ("", handler.MessageIDToName(70));
}

TEST(MessageNumbering, SortedSelectorsSplitOnTheUnnumberedOption)
{
    EXPECT_EQ(70u, GetSortedMessageIdentifiers(0).size());
    SortedMessageIdentifiers unnumbered = GetSortedMessageIdentifiers(1);
    ASSERT_EQ(1u, unnumbered.size());
    EXPECT_STREQ("OnDestroyedComponent", unnumbered.begin()->first);
}

TEST(MessageNumbering, ConflictingDuplicatesKeepTheFirstDefinition)
{
    MessageIdentifier first("OnThing", kMessageSendToScripts, kMessageIntParameter);
    MessageIdentifier sameAgain("OnThing", kMessageSendToScripts, kMessageIntParameter);
    MessageIdentifier otherParameter("OnThing", kMessageSendToScripts, kMessageFloatParameter);
    MessageIdentifier otherClassName("OnThing", kMessageSendToScripts, kMessageIntParameter, "NetworkPlayer");
    MessageIdentifier otherOptions("OnThing", kMessageDontSendToScripts, kMessageIntParameter);
    MessageIdentifier shorter("OnThin", kMessageSendToScripts);
    RegisteredMessageList list = {&first, &sameAgain, &otherParameter, &otherClassName, &otherOptions, &shorter};

    LogCapture capture;
    MessageHandler handler;
    handler.InitializeMessageIdentifiers(list);
    const std::string log = capture.Stop();
    EXPECT_EQ(2, CountOccurrences(log, "There are conflicting definitions of the message: OnThing. The parameter of one message has to be the same across all definitions of that message."));
    EXPECT_EQ(1, CountOccurrences(log, "There are conflicting options of the message: OnThing"));

    ASSERT_EQ(2, handler.GetMessageCount());
    EXPECT_EQ(0, shorter.messageID);  // shorter first on a common prefix
    EXPECT_EQ(1, first.messageID);
    EXPECT_EQ(1, otherOptions.messageID);
    EXPECT_EQ(kMessageIntParameter, handler.MessageIDToParameter(1));
    EXPECT_EQ(kMessageSendToScripts, handler.MessageIDToMessageIdentifier(1).options);
}

namespace
{
std::vector<std::string> s_Delivered;

void TransformHandler(void*, int32_t messageID, MessageData& data)
{
    s_Delivered.push_back("transform:" + std::to_string(messageID) + ":" + std::to_string(data.GetInt()));
}
void RectTransformHandler(void*, int32_t messageID, MessageData&)
{
    s_Delivered.push_back("rect:" + std::to_string(messageID));
}
void ScriptHandler(void*, int32_t messageID, MessageData&)
{
    s_Delivered.push_back("script:" + std::to_string(messageID));
}
bool ScriptCanHandle(void*, int32_t messageID, MessageData&)
{
    return messageID == kOnCollisionEnter.messageID;
}

// A handler built the way start-up builds the global one, over these forwarders.
class MessageTables : public testing::Test
{
protected:
    void SetUp() override
    {
        s_Delivered.clear();
        handler.InitializeMessageIdentifiers();
        forwarders.resize(kClassIDCount);
        forwarders[kClassTransform].RegisterMessageCallback(kTransformChanged.messageID, TransformHandler, kMessageIntParameter);
        forwarders[kClassTransform].RegisterMessageCallback(kLayerChanged.messageID, TransformHandler, 0);
        forwarders[kClassRectTransform].RegisterMessageCallback(kTransformChanged.messageID, RectTransformHandler, 0);
        forwarders[kClassBehaviour].RegisterAllMessagesCallback(ScriptHandler, ScriptCanHandle);
        forwarders[kClassAudioBehaviour].RegisterAllMessagesCallback(ScriptHandler, nullptr);
    }
    void Build()
    {
        MergeBaseClassMessageForwarders(forwarders);
        handler.Initialize(forwarders);
    }

    MessageHandler handler;
    MessageForwarders forwarders;
};
}

TEST_F(MessageTables, DerivedClassesInheritAndOverrideHandlersPerMessage)
{
    Build();
    const int32_t changed = kTransformChanged.messageID;
    const int32_t layers = kLayerChanged.messageID;
    EXPECT_TRUE(handler.HasMessageCallback(kClassTransform, changed));
    EXPECT_TRUE(handler.HasMessageCallback(kClassRectTransform, changed));
    EXPECT_TRUE(handler.HasMessageCallback(kClassRectTransform, layers));  // inherited, not registered
    EXPECT_FALSE(handler.HasMessageCallback(kClassGameObject, changed));
    EXPECT_FALSE(handler.HasMessageCallback(kClassComponent, changed));

    MessageData data;
    data.SetInt(7);
    handler.HandleMessage(nullptr, kClassRectTransform, changed, data);
    handler.HandleMessage(nullptr, kClassRectTransform, layers, data);
    handler.HandleMessage(nullptr, kClassTransform, changed, data);
    EXPECT_EQ((std::vector<std::string>{"rect:" + std::to_string(changed),
                                         "transform:" + std::to_string(layers) + ":7",
                                         "transform:" + std::to_string(changed) + ":7"}),
              s_Delivered);
}

TEST_F(MessageTables, GeneralHandlersReceiveOnlyScriptMessages)
{
    Build();
    // MonoBehaviour and Light inherit Behaviour's general handler.
    EXPECT_TRUE(handler.HasMessageCallback(kClassMonoBehaviour, kOnCollisionEnter.messageID));
    EXPECT_TRUE(handler.HasMessageCallback(kClassMonoBehaviour, kOnWillRenderObject.messageID));
    EXPECT_FALSE(handler.HasMessageCallback(kClassMonoBehaviour, kLayerChanged.messageID));
    EXPECT_FALSE(handler.HasMessageCallback(kClassMonoBehaviour, kTransformChanged.messageID));

    EXPECT_TRUE(handler.WillHandleMessage(nullptr, kClassMonoBehaviour, kOnCollisionEnter.messageID));
    EXPECT_FALSE(handler.WillHandleMessage(nullptr, kClassMonoBehaviour, kOnCollisionExit.messageID));
    EXPECT_FALSE(handler.WillHandleMessage(nullptr, kClassMonoBehaviour, kLayerChanged.messageID));
    // A general handler without a can-handle callback answers false.
    EXPECT_FALSE(handler.WillHandleMessage(nullptr, kClassAudioSource, kOnCollisionEnter.messageID));
    EXPECT_TRUE(handler.WillHandleMessage(nullptr, kClassTransform, kTransformChanged.messageID));
    EXPECT_FALSE(handler.WillHandleMessage(nullptr, kClassTransform, 9999));
}

TEST_F(MessageTables, ADeclaredParameterTypeMustMatchTheMessage)
{
    forwarders[kClassLight].RegisterMessageCallback(kTransformChanged.messageID, TransformHandler, 0);
    forwarders[kClassCamera].RegisterMessageCallback(kTransformChanged.messageID, TransformHandler, kMessageBoolParameter);
    LogCapture capture;
    Build();
    const std::string log = capture.Stop();
    EXPECT_TRUE(handler.HasMessageCallback(kClassLight, kTransformChanged.messageID));
    EXPECT_FALSE(handler.HasMessageCallback(kClassCamera, kTransformChanged.messageID));
    EXPECT_EQ(1, CountOccurrences(log, "The message: OnTransformChanged in the class with classID: 20 uses a parameter type that is different from the message's parameter type: 100001 != 100000."));
}

TEST(MessageDelivery, SendingToAnObjectTestsItsClassBit)
{
    // The global tables hold no handlers in this program: nothing is called.
    Object* object = Object::Produce(kClassTransform, 0, kMemBaseObject, kCreateObjectDefault);
    MessageData data;
    SendMessageToObject(*object, kTransformChanged, data);
    EXPECT_FALSE(GetMessageHandler().HasMessageCallback(kClassTransform, kTransformChanged.messageID));
    EXPECT_EQ(321, GetMessageHandler().GetClassCount());
    Object::DestroySingleObject(object);
}

TEST(MessageDelivery, MessageDataRoundTripsItsValues)
{
    MessageData data;
    data.SetFloat(2.5f);
    EXPECT_EQ(kMessageFloatParameter, data.type);
    EXPECT_FLOAT_EQ(2.5f, data.GetFloat());
    data.SetBool(true);
    EXPECT_TRUE(data.GetBool());
    data.SetInt(-4);
    EXPECT_EQ(-4, data.GetInt());
    int record = 3;
    data.SetPointer(kMessageCollisionParameter, &record);
    EXPECT_EQ(&record, data.GetPointer<int>());
}
