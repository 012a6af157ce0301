#pragma once
// Per-class message handler tables and the class x message support matrix.
//
// Start-up (main thread): CreateMessageHandler numbers the messages; class
// initialise callbacks register handlers (RegisterMessageHandler,
// RegisterAllMessagesHandler; GameObject's static registration calls forward
// here); BuildMessageHandlerClassTables, after PostInitializeAllClasses, lets
// every class inherit its bases' handlers and builds the matrix. Afterwards
// everything here is read-only and read without locks; handlers registered
// later are never used.
//
// Delivery to one receiver is one bit test (message ID x class count + class
// ID) and a vector index.

#include <cstdint>
#include <vector>

#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/BaseClasses/ClassIDs.h"
#include "Runtime/BaseClasses/MessageIdentifier.h"

class Object;

typedef void (*MessageCallback)(void* receiver, int32_t messageID, MessageData& data);
typedef bool (*CanHandleMessageCallback)(void* receiver, int32_t messageID, MessageData& data);

// The handlers of one class.
class MessageForwarder
{
public:
    MessageForwarder() : m_GeneralMessage(nullptr), m_CanHandleGeneralMessage(nullptr) {}

    // Calls the specific handler, else the general one.
    void HandleMessage(void* receiver, int32_t messageID, MessageData& data) const;
    // True for a specific handler; else, when a general handler exists and the
    // message goes to scripts, the can-handle callback's answer (false without one).
    bool WillHandleMessage(void* receiver, const MessageIdentifier& message) const;
    // A specific handler, or a general handler for a message that goes to scripts.
    bool HasHandler(const MessageIdentifier& message) const;

    // Grows both vectors to messageID + 1 and stores.
    void RegisterMessageCallback(int32_t messageID, MessageCallback callback, int32_t parameterType);
    void RegisterAllMessagesCallback(MessageCallback callback, CanHandleMessageCallback canHandle);
    // Fills this forwarder's empty slots (and a missing general handler) from the base.
    void AddBaseMessages(const MessageForwarder& base);

    MessageCallback GetMessageCallback(int32_t messageID) const;
    // The declared parameter type of the specific handler (0 = any).
    int32_t GetParameterType(int32_t messageID) const;
    MessageCallback GetGeneralMessage() const { return m_GeneralMessage; }

private:
    std::vector<MessageCallback> m_SupportedMessages;
    std::vector<int32_t> m_SupportedMessagesParameter;
    MessageCallback m_GeneralMessage;
    CanHandleMessageCallback m_CanHandleGeneralMessage;
};

typedef std::vector<MessageForwarder> MessageForwarders;

class MessageHandler
{
public:
    // Numbers the registered messages (byte-wise name order) and writes the
    // IDs into every listed identifier; unnumbered ones keep -1.
    void InitializeMessageIdentifiers();
    void InitializeMessageIdentifiers(const RegisteredMessageList& list);

    // Adopts the forwarders (indexed by class ID) and builds the matrix.
    void Initialize(const MessageForwarders& forwarders);

    bool HasMessageCallback(ClassID classID, int32_t messageID) const
    {
        if (uint32_t(classID) >= uint32_t(m_ClassCount) || uint32_t(messageID) >= uint32_t(m_MessageCount))
            return false;
        const uint32_t bit = uint32_t(messageID) * uint32_t(m_ClassCount) + uint32_t(classID);
        return (m_SupportedMessages[bit >> 5] >> (bit & 31)) & 1u;
    }
    // Sets or clears one class's bit of the matrix (an out-of-range class
    // or message is ignored). Delivery follows the bit; the class's handler
    // stays registered, and the next Initialize rebuilds every bit.
    void SetMessageCallbackSupported(ClassID classID, int32_t messageID, bool supported)
    {
        if (uint32_t(classID) >= uint32_t(m_ClassCount) || uint32_t(messageID) >= uint32_t(m_MessageCount))
            return;
        const uint32_t bit = uint32_t(messageID) * uint32_t(m_ClassCount) + uint32_t(classID);
        if (supported)
            m_SupportedMessages[bit >> 5] |= 1u << (bit & 31);
        else
            m_SupportedMessages[bit >> 5] &= ~(1u << (bit & 31));
    }
    void HandleMessage(void* receiver, ClassID classID, int32_t messageID, MessageData& data) const;
    bool WillHandleMessage(void* receiver, ClassID classID, int32_t messageID) const;

    const char* MessageIDToName(int32_t messageID) const;
    int32_t MessageIDToParameter(int32_t messageID) const;
    // Copy of the table record (an unnumbered record for an unknown ID).
    MessageIdentifier MessageIDToMessageIdentifier(int32_t messageID) const;
    // -1 for a name that has no number.
    int32_t MessageNameToIndex(const char* name) const;

    int32_t GetMessageCount() const { return m_MessageCount; }
    int32_t GetClassCount() const { return m_ClassCount; }

private:
    std::vector<uint32_t> m_SupportedMessages;
    MessageForwarders m_Forwarders;
    int32_t m_MessageCount = 0;
    int32_t m_ClassCount = 0;
    std::vector<MessageIdentifier> m_MessageIDToIdentifier;
    std::map<const char*, int32_t, MessageNameLess> m_MessageNameToIndex;
};

// The global handler; null before CreateMessageHandler and after DestroyMessageHandler.
MessageHandler* GetMessageHandlerPtr();
MessageHandler& GetMessageHandler();

// Creates the handler and the per-class forwarders (label NewDelete) and numbers the messages.
void CreateMessageHandler();
// Stores a specific handler of a class (class initialise callbacks).
void RegisterMessageHandler(ClassID classID, const MessageIdentifier& message, MessageCallback callback,
                            int32_t parameterType);
// Stores the general handler and its can-handle callback of a class.
void RegisterAllMessagesHandler(ClassID classID, MessageCallback callback, CanHandleMessageCallback canHandle);
// Base-class merge and matrix build, right after PostInitializeAllClasses.
void BuildMessageHandlerClassTables();
// Frees the handler and the forwarders (GameObject's clean-up).
void DestroyMessageHandler();

// Grows to one more than the highest registered class ID and merges every
// class's bases into it, nearer bases first.
void MergeBaseClassMessageForwarders(MessageForwarders& forwarders);

// Delivers a message to one object by the class ID of its header word.
void SendMessageToObject(Object& object, const MessageIdentifier& message, MessageData& data);
