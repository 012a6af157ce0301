/*
 * Numbers the registered messages, collects callbacks per class, and delivers a message to an
 * object through the callback table of its class. CreateMessageHandler assigns the numbers, the
 * Register functions then fill one MessageForwarder per class ID, and
 * BuildMessageHandlerClassTables merges in base-class callbacks and hands a copy to the
 * MessageHandler. That copy also yields a bit table with one bit for each pair of message and
 * class. The order matters: registration uses the message numbers as indices, and the merge must
 * see the registrations before the bits are computed.
 */
#include "Runtime/BaseClasses/MessageHandler.h"

#include <algorithm>
#include <cstdio>

#include "Runtime/BaseClasses/BaseObject.h"
#include "Runtime/Logging/LogAssert.h"

// ---------------------------------------------------------------------------
// MessageForwarder
// ---------------------------------------------------------------------------

MessageCallback MessageForwarder::GetMessageCallback(int32_t messageID) const
{
    // Null covers both an ID outside the table and a gap left when the table grew for a higher ID;
    // callers treat the two alike.
    if (messageID < 0 || size_t(messageID) >= m_SupportedMessages.size())
        return nullptr;
    return m_SupportedMessages[messageID];
}

int32_t MessageForwarder::GetParameterType(int32_t messageID) const
{
    if (messageID < 0 || size_t(messageID) >= m_SupportedMessagesParameter.size())
        return kMessageNoParameter;
    return m_SupportedMessagesParameter[messageID];
}

void MessageForwarder::HandleMessage(void* receiver, int32_t messageID, MessageData& data) const
{
    // A callback registered for this very message wins; the general one is only the fallback, so a
    // receiver never gets the same message through both.
    MessageCallback callback = GetMessageCallback(messageID);
    if (callback == nullptr)
        callback = m_GeneralMessage;
    if (callback != nullptr)
        callback(receiver, messageID, data);
}

// Asks about one receiver, whereas HasHandler answers for the class as a whole. A specific
// callback settles it; otherwise the general callback counts only for messages flagged for
// scripts, and only if the class's test function accepts them.
bool MessageForwarder::WillHandleMessage(void* receiver, const MessageIdentifier& message) const
{
    if (GetMessageCallback(message.messageID) != nullptr)
        return true;
    if (m_GeneralMessage != nullptr && (message.options & kMessageSendToScripts) != 0)
    {
        // Without a test function the answer here is no, although HasHandler still reports a
        // handler for the class.
        if (m_CanHandleGeneralMessage == nullptr)
            return false;
        MessageData empty;
        return m_CanHandleGeneralMessage(receiver, message.messageID, empty);
    }
    return false;
}

bool MessageForwarder::HasHandler(const MessageIdentifier& message) const
{
    if (GetMessageCallback(message.messageID) != nullptr)
        return true;
    return m_GeneralMessage != nullptr && (message.options & kMessageSendToScripts) != 0;
}

void MessageForwarder::RegisterMessageCallback(int32_t messageID, MessageCallback callback, int32_t parameterType)
{
    if (messageID < 0)
    {
        ErrorString("A message handler cannot be registered for a message that has no number.");
        return;
    }
    // Both vectors grow together so that one index serves both. Registering ID 7 in an empty
    // forwarder makes 8 entries, with 0 to 6 left null. Registering the same ID again replaces the
    // earlier callback.
    if (m_SupportedMessages.size() < size_t(messageID) + 1)
    {
        m_SupportedMessages.resize(size_t(messageID) + 1, nullptr);
        m_SupportedMessagesParameter.resize(size_t(messageID) + 1, kMessageNoParameter);
    }
    m_SupportedMessages[messageID] = callback;
    m_SupportedMessagesParameter[messageID] = parameterType;
}

void MessageForwarder::RegisterAllMessagesCallback(MessageCallback callback, CanHandleMessageCallback canHandle)
{
    m_GeneralMessage = callback;
    m_CanHandleGeneralMessage = canHandle;
}

// Fills only the gaps, so a callback the class already has is kept over the base's. The parameter
// type is copied along with its callback, since the two are checked together later.
void MessageForwarder::AddBaseMessages(const MessageForwarder& base)
{
    const size_t size = std::max(m_SupportedMessages.size(), base.m_SupportedMessages.size());
    m_SupportedMessages.resize(size, nullptr);
    m_SupportedMessagesParameter.resize(size, kMessageNoParameter);
    for (size_t i = 0; i < base.m_SupportedMessages.size(); ++i)
    {
        if (m_SupportedMessages[i] == nullptr)
        {
            m_SupportedMessages[i] = base.m_SupportedMessages[i];
            m_SupportedMessagesParameter[i] = base.m_SupportedMessagesParameter[i];
        }
    }
    // The general callback and its test function move as a pair; a class with its own general
    // callback never takes the base's test function.
    if (m_GeneralMessage == nullptr)
    {
        m_GeneralMessage = base.m_GeneralMessage;
        m_CanHandleGeneralMessage = base.m_CanHandleGeneralMessage;
    }
}

// ---------------------------------------------------------------------------
// MessageHandler
// ---------------------------------------------------------------------------

void MessageHandler::InitializeMessageIdentifiers()
{
    InitializeMessageIdentifiers(GetRegisteredMessageIdentifiers());
}

// A message's number is its position in the sorted list, so it depends on the set of registered
// messages and can change when one is added. Numbers should not be kept beyond a run of this
// function.
void MessageHandler::InitializeMessageIdentifiers(const RegisteredMessageList& list)
{
    SortedMessageIdentifiers sorted = SortMessageIdentifiers(list, 0);
    m_MessageIDToIdentifier.clear();
    m_MessageNameToIndex.clear();
    m_MessageIDToIdentifier.reserve(sorted.size());
    int32_t messageID = 0;
    for (SortedMessageIdentifiers::iterator it = sorted.begin(); it != sorted.end(); ++it, ++messageID)
    {
        MessageIdentifier identifier = it->second;
        identifier.messageID = messageID;
        m_MessageIDToIdentifier.push_back(identifier);
        // The map is keyed by the name pointer, so the name strings must outlive this handler.
        m_MessageNameToIndex[identifier.messageName] = messageID;
    }
    m_MessageCount = int32_t(m_MessageIDToIdentifier.size());

    // The numbering above was done on copies; this writes it back into the registered identifiers,
    // which RegisterMessageHandler and SendMessageToObject read. The lookup goes by name, so
    // identifiers with equal names get the same number.
    for (MessageIdentifier* identifier : list)
    {
        if ((identifier->options & kMessageUnnumbered) != 0)
        {
            identifier->messageID = MessageIdentifier::kUnnumbered;
            continue;
        }
        identifier->messageID = MessageNameToIndex(identifier->messageName);
    }
}

// Needs InitializeMessageIdentifiers first, because the message count comes from the name table.
// The forwarders are copied, so later changes to the caller's list have no effect here.
void MessageHandler::Initialize(const MessageForwarders& forwarders)
{
    m_Forwarders = forwarders;
    m_MessageCount = int32_t(m_MessageNameToIndex.size());
    m_ClassCount = int32_t(m_Forwarders.size());
    const size_t bitCount = size_t(m_MessageCount) * size_t(m_ClassCount);
    // Rounds up to whole 32-bit words: 3 messages and 50 classes need 150 bits, and (150 + 31) /
    // 32 gives 5 words.
    m_SupportedMessages.assign((bitCount + 31) / 32, 0u);

    for (int32_t classID = 0; classID < m_ClassCount; ++classID)
    {
        const MessageForwarder& forwarder = m_Forwarders[classID];
        for (int32_t messageID = 0; messageID < m_MessageCount; ++messageID)
        {
            const MessageIdentifier& message = m_MessageIDToIdentifier[messageID];
            if (!forwarder.HasHandler(message))
                continue;
            // A message that reaches the class only through the general callback has no declared
            // type, so it counts as having no parameter and passes the check below.
            const int32_t declared = forwarder.GetMessageCallback(messageID) != nullptr
                                         ? forwarder.GetParameterType(messageID)
                                         : int32_t(kMessageNoParameter);
            if (declared != kMessageNoParameter && declared != message.parameterType)
            {
                char buffer[4096];
                std::snprintf(buffer, sizeof(buffer),
                              "The message: %s in the class with classID: %d uses a parameter type that is different from the message's parameter type: %d != %d.",
                              message.messageName, classID, declared, message.parameterType);
                ErrorString(buffer);
                // Skipping leaves the bit clear for this pair, while the callback itself stays in
                // the forwarder.
                continue;
            }
            // Bits are grouped by message, with one per class inside each group. With 50 classes,
            // message 2 and class 7 give bit 107, which is bit 11 of word 3.
            const size_t bit = size_t(messageID) * size_t(m_ClassCount) + size_t(classID);
            m_SupportedMessages[bit >> 5] |= 1u << (bit & 31);
        }
    }
}

void MessageHandler::HandleMessage(void* receiver, ClassID classID, int32_t messageID, MessageData& data) const
{
    // The unsigned cast folds two tests into one, since a negative ID becomes a huge number. The
    // message ID is not tested here: the forwarder checks its range and falls back to the general
    // callback.
    if (uint32_t(classID) >= uint32_t(m_ClassCount))
        return;
    m_Forwarders[classID].HandleMessage(receiver, messageID, data);
}

bool MessageHandler::WillHandleMessage(void* receiver, ClassID classID, int32_t messageID) const
{
    if (uint32_t(classID) >= uint32_t(m_ClassCount) || uint32_t(messageID) >= uint32_t(m_MessageCount))
        return false;
    return m_Forwarders[classID].WillHandleMessage(receiver, m_MessageIDToIdentifier[messageID]);
}

const char* MessageHandler::MessageIDToName(int32_t messageID) const
{
    if (uint32_t(messageID) >= m_MessageIDToIdentifier.size())
        return "";
    return m_MessageIDToIdentifier[messageID].messageName;
}

int32_t MessageHandler::MessageIDToParameter(int32_t messageID) const
{
    if (uint32_t(messageID) >= m_MessageIDToIdentifier.size())
        return kMessageNoParameter;
    return m_MessageIDToIdentifier[messageID].parameterType;
}

MessageIdentifier MessageHandler::MessageIDToMessageIdentifier(int32_t messageID) const
{
    if (uint32_t(messageID) >= m_MessageIDToIdentifier.size())
        return MessageIdentifier("", kMessageUnnumbered);
    return m_MessageIDToIdentifier[messageID];
}

int32_t MessageHandler::MessageNameToIndex(const char* name) const
{
    std::map<const char*, int32_t, MessageNameLess>::const_iterator it = m_MessageNameToIndex.find(name);
    // An unknown name gives the unnumbered value rather than an error, so callers must be ready
    // for it.
    return it != m_MessageNameToIndex.end() ? it->second : MessageIdentifier::kUnnumbered;
}

// ---------------------------------------------------------------------------
// The global handler and the start-up steps
// ---------------------------------------------------------------------------

namespace
{
MessageHandler* s_MessageHandler;
MessageForwarders* s_RegisteredForwarders;
int32_t s_HighestComponentClassID = -1;

// The first call looks up the highest component class ID and sizes the list for it, so registering
// further component classes does not reallocate and move every forwarder again. With a highest ID
// of 300, registering class 5 makes 301 entries at once.
void GrowForwardersForClass(ClassID classID)
{
    if (s_HighestComponentClassID < 0)
    {
        std::vector<ClassID> components;
        Object::FindAllDerivedClasses(kClassComponent, components, false);
        // Takes the last class listed as the highest ID. Storing 0 when there are none keeps the
        // search from being repeated on each call.
        s_HighestComponentClassID = components.empty() ? 0 : components.back();
    }
    const size_t size = size_t(std::max(classID, s_HighestComponentClassID)) + 1;
    if (s_RegisteredForwarders->size() < size)
        s_RegisteredForwarders->resize(size);
}

bool CanRegisterFor(ClassID classID)
{
    if (s_RegisteredForwarders == nullptr)
    {
        ErrorString("Message handlers can only be registered after CreateMessageHandler and before BuildMessageHandlerClassTables.");
        return false;
    }
    if (classID < 0 || classID >= kClassIDCount)
    {
        ErrorString("Message handlers can only be registered for a valid class ID.");
        return false;
    }
    return true;
}
}

MessageHandler* GetMessageHandlerPtr()
{
    return s_MessageHandler;
}

// Dereferences without a test, so it may be called only between CreateMessageHandler and
// DestroyMessageHandler; elsewhere use GetMessageHandlerPtr and test for null.
MessageHandler& GetMessageHandler()
{
    return *s_MessageHandler;
}

void CreateMessageHandler()
{
    // A second call changes nothing, so the registrations gathered so far are kept.
    if (s_MessageHandler != nullptr)
        return;
    s_MessageHandler = TAVIX_NEW(MessageHandler, kMemNewDelete)();
    s_RegisteredForwarders = TAVIX_NEW(MessageForwarders, kMemNewDelete)();
    s_HighestComponentClassID = -1;
    // Numbers are assigned here, before any handler can be registered, because
    // RegisterMessageHandler uses them as table indices.
    s_MessageHandler->InitializeMessageIdentifiers();
}

void RegisterMessageHandler(ClassID classID, const MessageIdentifier& message, MessageCallback callback,
                            int32_t parameterType)
{
    if (!CanRegisterFor(classID))
        return;
    GrowForwardersForClass(classID);
    (*s_RegisteredForwarders)[classID].RegisterMessageCallback(message.messageID, callback, parameterType);
}

void RegisterAllMessagesHandler(ClassID classID, MessageCallback callback, CanHandleMessageCallback canHandle)
{
    if (!CanRegisterFor(classID))
        return;
    GrowForwardersForClass(classID);
    (*s_RegisteredForwarders)[classID].RegisterAllMessagesCallback(callback, canHandle);
}

void MergeBaseClassMessageForwarders(MessageForwarders& forwarders)
{
    std::vector<ClassID> classes;
    Object::FindAllDerivedClasses(kClassObject, classes, false);
    // All growth happens before the loop. The merge below holds a reference to one element while
    // changing another, and a resize in between would invalidate it.
    if (!classes.empty() && forwarders.size() < size_t(classes.back()) + 1)
        forwarders.resize(size_t(classes.back()) + 1);
    for (ClassID classID : classes)
    {
        // Walks from the nearest base upwards. Since AddBaseMessages fills only gaps, the closest
        // class that handles a message wins. The result does not depend on whether a base was
        // merged earlier, because its inherited callbacks are the ones this walk would find
        // anyway.
        for (const Object::RTTI* base = Object::ClassIDToRTTI(classID)->base; base != nullptr; base = base->base)
        {
            if (size_t(base->classID) < forwarders.size())
                forwarders[classID].AddBaseMessages(forwarders[base->classID]);
        }
    }
}

void BuildMessageHandlerClassTables()
{
    if (s_MessageHandler == nullptr || s_RegisteredForwarders == nullptr)
        return;
    // Inheritance must be merged first, or the bits of a derived class would miss the messages
    // that only its base handles.
    MergeBaseClassMessageForwarders(*s_RegisteredForwarders);
    s_MessageHandler->Initialize(*s_RegisteredForwarders);
    // Emptied: handlers registered from now on are never used.
    s_RegisteredForwarders->clear();
}

void DestroyMessageHandler()
{
    TAVIX_DELETE(s_MessageHandler, kMemNewDelete);
    // Cleared pointers let CreateMessageHandler start afresh, and until then SendMessageToObject
    // drops its messages.
    s_MessageHandler = nullptr;
    TAVIX_DELETE(s_RegisteredForwarders, kMemNewDelete);
    s_RegisteredForwarders = nullptr;
}

// The per-class lookup comes first, so a message the class does not handle is dropped silently and
// data stays untouched. Without a handler, before start-up or after shutdown, nothing is sent
// either.
void SendMessageToObject(Object& object, const MessageIdentifier& message, MessageData& data)
{
    const MessageHandler* handler = s_MessageHandler;
    const ClassID classID = object.GetClassID();
    if (handler != nullptr && handler->HasMessageCallback(classID, message.messageID))
        handler->HandleMessage(&object, classID, message.messageID, data);
}
