// The controller constant through the transfer kinds: byte-exact streams in
// both byte orders, the type tree, the versioned read's conversions of older
// data, and a blob copied to another address.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "Runtime/Director/Constant/ControllerConstant.h"
#include "Runtime/Serialize/TypeTree.h"
#include "tools/DataBuilder/ControllerBuilder.h"
#include "tests/Serialize/SerializeTestUtilities.h"

namespace cb = controller_builder;
using kinovar::ControllerConstant;

namespace
{
// The owner's part of the transfers ("m_ControllerSize", "m_Controller") as
// a value the transfer helpers take.
struct ControllerBlob
{
    // Points into memory the blob does not free through this pointer: usually a record in the
    // allocator below, in the copy test a plain vector. The transfer may set it, so a write or a
    // read can start from null.
    ControllerConstant* constant = nullptr;
    // The value of the stream's first four bytes. Tests expect it back as stored, even when it has
    // nothing to do with the real length of the data.
    uint32_t size = 0;
    // The 4096 is what the capacity checks in later tests compare against: a first block of
    // exactly 4096 means that the stored size was not used for reserving.
    kinovar::memory::ChainedAllocator allocator{4096};
    // Stays null when the transfer succeeds. Tests check it before they follow pointers in the
    // constant.
    const char* failure = nullptr;

    // OlderController returns the same name, so a type tree made from either one starts with the
    // same root type.
    static const char* GetTypeString() { return "AnimatorController"; }
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        // The result is kept in a member because Transfer returns void. Every transfer overwrites
        // it, so it describes the latest one.
        failure = kinovar::TransferControllerConstant(transfer, constant, size, allocator);
    }
};

// Bytes as a stream holds them, in either byte order.
class ExpectedStream
{
public:
    // The flag is fixed for the life of the stream, so one expectation function can be run on a
    // native and on a swapped instance and describe the same fields.
    explicit ExpectedStream(bool swapped) : m_Swapped(swapped) {}
    // Copies the value in the host's own byte order, then reverses the four bytes if asked: on a
    // little-endian host 0x80000000 is 00 00 00 80 natively and 80 00 00 00 swapped. Appenders
    // return the stream so that fields can be chained in stored order.
    ExpectedStream& U32(uint32_t value)
    {
        uint8_t bytes[4];
        std::memcpy(bytes, &value, 4);
        if (m_Swapped)
            std::swap(bytes[0], bytes[3]), std::swap(bytes[1], bytes[2]);
        m_Bytes.insert(m_Bytes.end(), bytes, bytes + 4);
        return *this;
    }
    // Goes through the bit pattern, so a float is reversed as one four-byte unit, just like an
    // integer. A vector therefore has to be added as four separate floats, which keeps x, y, z, w
    // in order.
    ExpectedStream& F32(float value)
    {
        uint32_t bits;
        std::memcpy(&bits, &value, 4);
        return U32(bits);
    }
    // One byte, the same in both byte orders. Nothing is padded here, so the caller must call
    // Pad() where the stored form aligns.
    ExpectedStream& Bool(bool value)
    {
        m_Bytes.push_back(value ? 1 : 0);
        return *this;
    }
    // Pads with zeros to the next multiple of four, counted from the start of the stream. After 67
    // bytes it adds one, after 66 two, and after 68 none.
    ExpectedStream& Pad()
    {
        while (m_Bytes.size() % 4 != 0)
            m_Bytes.push_back(0);
        return *this;
    }
    // Counts four-byte words, not bytes: Zeros(6) adds 24 bytes. It stands for runs of empty array
    // counts and zero fields alike.
    ExpectedStream& Zeros(int count)
    {
        for (int i = 0; i < count; ++i)
            U32(0);
        return *this;
    }
    const std::vector<uint8_t>& Bytes() const { return m_Bytes; }
    size_t Size() const { return m_Bytes.size(); }

private:
    bool m_Swapped;
    std::vector<uint8_t> m_Bytes;
};

// Most tests go round a loop: a description is laid out as a constant, written to bytes, read into
// a fresh blob and written again. Comparing the two byte vectors checks the whole record tree
// without visiting its fields.
class ControllerConstantTest : public ::testing::Test
{
protected:
    // What the reads log, from the set-up on.
    LogCapture m_Log;

    void SetUp() override
    {
        // The captured messages are shared by all tests in the process, so they are dropped here.
        // Otherwise the check for an empty log could fail because of an earlier test.
        LogCapture::Clear();
        // The versioned read looks fields up by name. The test with older data depends on this
        // call to bring "m_HumanLayerArray" and "m_ID" to their current fields.
        kinovar::RegisterControllerConstantFieldRenames();
    }

    // The laid-out records live in the local blob's allocator and go away on return; only the
    // bytes leave. The size is put in the stream unchanged, and with the default of 0 the stream
    // starts with four zero bytes.
    static std::vector<uint8_t> Write(const cb::Controller& description, uint32_t size = 0)
    {
        ControllerBlob blob;
        blob.constant = cb::LayOutController(description, blob.allocator);
        blob.size = size;
        return WriteBytes(blob, "AnimatorController");
    }
    // Takes the blob by non-const reference because writing can change it: a blob without a
    // constant has one afterwards.
    static std::vector<uint8_t> Write(ControllerBlob& blob) { return WriteBytes(blob, "AnimatorController"); }
    template<class Kind>
    static void Read(const std::vector<uint8_t>& bytes, ControllerBlob& blob)
    {
        ReadBytes<Kind>(bytes, blob);
    }
    // Unlike Read, this goes by the given tree, which tells how the bytes are laid out and which
    // version each type has. A test can edit the tree to make the same bytes count as older data.
    static void ReadStored(const std::vector<uint8_t>& bytes, const TypeTree& tree, ControllerBlob& blob,
                           uint32_t flags = 0)
    {
        ReadVersioned(bytes, tree, blob, "AnimatorController", flags);
    }
    // Works for the current blob and for the older forms below, since both describe themselves
    // through Transfer. The object supplies the structure, so a default-constructed one will do.
    template<class T>
    static TypeTree TreeOf(T& data)
    {
        TypeTree tree;
        GenerateTypeTree(data, "AnimatorController", tree, 0);
        return tree;
    }
};

// One state machine with one state (one transition without conditions, no
// trees) and one selector without transitions.
cb::Controller OneStateMachine()
{
    cb::State state;
    state.nameID = 11;
    state.pathID = 12;
    state.speed = 2.0f;
    state.loop = true;
    cb::Transition transition;
    transition.destination = 30000;
    transition.id = 13;
    transition.hasFixedDuration = true;
    // Appears in the expected stream as the number 4, so renumbering the constant changes stored
    // data and breaks that case.
    transition.interruptionSource = kinovar::kInterruptionDestinationThenSource;
    state.transitions = {transition};
    cb::Selector selector;
    selector.fullPathID = 14;
    selector.isEntry = true;
    cb::StateMachine machine;
    machine.states = {state};
    machine.selectors = {selector};
    // Set explicitly because the expected streams end the state machine with a zero for this
    // field.
    machine.motionSetCount = 0;
    cb::Controller controller;
    controller.stateMachines = {machine};
    return controller;
}

// The description and the bytes are stated independently: one goes through the builder and the
// writer, the other is spelled out field by field. Changing one calls for the matching change in
// the other.
struct StreamCase
{
    const char* name;
    std::function<cb::Controller()> describe;
    // The whole stream: size field, then the constant.
    std::function<void(ExpectedStream&)> expect;
    // Written as a sum of the parts, to check the expectation itself. A field left out of the
    // expect function shows up here before any byte comparison.
    size_t expectedSize;
};

const std::vector<StreamCase>& StreamCases()
{
    // Built on the first call and kept until the program ends, so the returned reference stays
    // valid.
    static const std::vector<StreamCase> s_Cases = {
        {"an empty constant: three zero counts and six zero default counts", [] { return cb::Controller{}; },
         [](ExpectedStream& s) { s.U32(0).Zeros(3).Zeros(6); }, 40},
        {"three bool defaults, then one zero byte",
         [] {
             cb::Controller c;
             // The second parameter is a trigger with no default given. It still takes a place
             // among the bools, which makes three bytes and so needs one byte of padding.
             c.parameters = {{.id = 5, .type = kinovar::kValueBool, .boolDefault = true},
                             {.id = 6, .type = kinovar::kValueTrigger},
                             {.id = 7, .type = kinovar::kValueBool, .boolDefault = true}};
             return c;
         },
         [](ExpectedStream& s) {
             // The size field, no layers, no state machines, then three values.
             s.U32(0).Zeros(2).U32(3);
             // Four words a value: ID, type ID, type, index. The types appear as 4 for a bool and
             // 9 for a trigger, while the index runs 0, 1, 2 because both kinds share the bool
             // array.
             s.U32(5).U32(0).U32(4).U32(0).U32(6).U32(0).U32(9).U32(1).U32(7).U32(0).U32(4).U32(2);
             // The bool count, three bytes 1 0 1, and a zero to reach the boundary; without it the
             // five counts that follow would be misaligned. Those are the empty int, float,
             // position, quaternion and scale arrays.
             s.U32(3).Bool(true).Bool(false).Bool(true).Pad().Zeros(5);
         },
         4 + 12 + 48 + 4 + 4 + 20},
        {"four bool defaults, no padding",
         [] {
             cb::Controller c;
             // Only the last default is true, so a reversed or shifted bool array would not match.
             for (uint32_t i = 0; i < 4; ++i)
                 c.parameters.push_back({.id = i, .type = kinovar::kValueBool, .boolDefault = i == 3});
             return c;
         },
         [](ExpectedStream& s) {
             s.U32(0).Zeros(2).U32(4);
             // The ID and the index both equal i here, since all four values go into the same
             // array.
             for (uint32_t i = 0; i < 4; ++i)
                 s.U32(i).U32(0).U32(4).U32(i);
             // Count and four bytes make 8, already a multiple of four. Padding that always added
             // bytes would make the stream longer than the expected 108.
             s.U32(4).Bool(false).Bool(false).Bool(false).Bool(true).Zeros(5);
         },
         4 + 12 + 64 + 8 + 20},
        {"a float4 default reversed float by float",
         [] {
             cb::Controller c;
             // Four different components, so that reversing all 16 bytes as one unit, which would
             // also turn x, y, z, w into w, z, y, x, cannot pass.
             c.parameters = {{.id = 8, .type = kinovar::kValuePosition, .vectorDefault = {1.0f, 2.0f, 3.0f, 4.0f}}};
             return c;
         },
         [](ExpectedStream& s) {
             s.U32(0).Zeros(2).U32(1).U32(8).U32(0).U32(6).U32(0);
             // Empty bool, int and float arrays, one position, then empty quaternion and scale
             // arrays. In the size, 24 is the six counts and the last 16 is the vector.
             s.Zeros(3).U32(1).F32(1.0f).F32(2.0f).F32(3.0f).F32(4.0f).Zeros(2);
         },
         4 + 12 + 16 + 24 + 16},
        {"a layer: its fields, two bools and two bytes of padding",
         [] {
             cb::Controller c = OneStateMachine();
             cb::Layer layer;
             // Just the top bit of the middle word is set, which shows both a wrong word order and
             // a wrong byte order.
             layer.bodyMask.word1 = 0x80000000u;
             layer.skeletonMask = {{21, 0.5f}};
             layer.defaultWeight = 0.25f;
             layer.syncedLayerAffectsTiming = true;
             c.layers = {layer};
             // The machine itself stays and writes its counts and its two trailing fields.
             // Dropping its contents keeps this case about the layer.
             c.stateMachines[0].states.clear();
             c.stateMachines[0].selectors.clear();
             return c;
         },
         [](ExpectedStream& s) {
             s.U32(0).U32(1);
             // State machine index, motion set index, three mask words, a skeleton mask of one
             // element (21, 0.5), binding, blending mode and weight: 11 words, or 44 bytes.
             s.U32(0).U32(0).U32(0).U32(0x80000000u).U32(0).U32(1).U32(21).F32(0.5f).U32(0).U32(0).F32(0.25f);
             // The first true is m_IKPass, which the description leaves at the builder's default.
             // With two bytes of padding the layer comes to 48 bytes.
             s.Bool(true).Bool(true).Pad();
             // One machine with no states, any-state transitions or selectors, then its default
             // state and motion set count.
             s.U32(1).Zeros(3).U32(0).U32(0);
             // The empty value table's count and the six empty default arrays, 28 bytes.
             s.Zeros(7);
         },
         4 + 4 + 48 + 4 + 20 + 28},
        {"a 44-byte transition, a state's four bools unpadded, a selector's bool and three bytes", &OneStateMachine,
         [](ExpectedStream& s) {
             s.U32(0).U32(0).U32(1);
             // The state machine: one state.
             s.U32(1);
             s.U32(1);
             // The transition.
             s.U32(0).U32(30000).U32(0).U32(13).U32(0).F32(0.0f).F32(0.0f).F32(0.9f).Bool(false).Bool(true).Pad();
             // The interruption source and the second padded pair of bools bring the transition to
             // 32 + 4 + 4 + 4 = 44 bytes.
             s.U32(4).Bool(true).Bool(false).Pad();
             // The state's index and tree arrays, IDs, speed, offset, bools.
             s.U32(0).U32(0).U32(11).U32(12).Zeros(5).F32(2.0f).F32(0.0f);
             // On feet, write defaults, loop, mirror. Only loop is set by the description; the
             // other three are defaults. Four bytes end on a boundary, so nothing is added.
             s.Bool(true).Bool(true).Bool(true).Bool(false);
             // No any-state transitions; the selector.
             s.U32(0).U32(1).U32(0).U32(14).Bool(true).Pad();
             // The machine's default state and motion set count come after its arrays, so they
             // follow the selector.
             s.U32(0).U32(0);
             s.Zeros(7);
         },
         4 + 8 + 4 + 4 + 44 + 8 + 28 + 8 + 4 + 4 + 4 + 12 + 8 + 28},
    };
    return s_Cases;
}
}

// Writing is checked in native order and reading in both. The swapped data is checked by writing
// it natively after the read, so all paths meet in the same expected bytes.
TEST_F(ControllerConstantTest, StreamsAreExactInBothByteOrders)
{
    for (const StreamCase& c : StreamCases())
    {
        SCOPED_TRACE(c.name);
        ExpectedStream native(false), swapped(true);
        c.expect(native);
        c.expect(swapped);
        // Comes before the comparison with the writer, so that a mistake in the expectation is
        // reported as such. A failed ASSERT leaves the test, and later cases are not run.
        ASSERT_EQ(native.Size(), c.expectedSize);

        const std::vector<uint8_t> written = Write(c.describe());
        EXPECT_EQ(written, native.Bytes());

        ControllerBlob plain, reversed;
        Read<BinaryRead>(native.Bytes(), plain);
        Read<BinaryReadSwapped>(swapped.Bytes(), reversed);
        for (ControllerBlob* read : {&plain, &reversed})
        {
            EXPECT_EQ(read->failure, nullptr);
            // Has to stop the test, because writing a blob with a null constant would create an
            // empty one and hide the failed read behind a plain byte mismatch.
            ASSERT_NE(read->constant, nullptr);
            EXPECT_EQ(Write(*read), native.Bytes()) << "read back, the records write the same bytes";
        }
    }
    // Runs after all cases, so a message logged by any of the writes or reads fails the test even
    // when the bytes agree.
    EXPECT_TRUE(LogCapture::Messages().empty());
}

TEST_F(ControllerConstantTest, DefaultsLandInTheArraysOfTheirTypes)
{
    cb::Controller description;
    // A trigger and a bool with another two types between them: their places in the bool array are
    // 0 and 1, while their places in the value table are 0 and 3.
    description.parameters = {{.id = 1, .type = kinovar::kValueTrigger, .boolDefault = true},
                              {.id = 2, .type = 2},
                              {.id = 3, .type = kinovar::kValueInt, .intDefault = -4},
                              {.id = 4, .type = kinovar::kValueBool, .boolDefault = false}};
    ControllerBlob blob;
    Read<BinaryRead>(Write(description), blob);
    const kinovar::ValueArray& defaults = *blob.constant->m_DefaultValues;
    const kinovar::ValueArrayConstant& values = *blob.constant->m_Values;
    ASSERT_EQ(defaults.m_BoolValues.count, 2u) << "the trigger's default is a bool";
    // Looked up the way a value finds its default: its place in the table gives m_Index, which
    // then selects an element in the array of its type.
    EXPECT_TRUE(defaults.m_BoolValues[values.m_ValueArray[0].m_Index]);
    EXPECT_FALSE(defaults.m_BoolValues[values.m_ValueArray[3].m_Index]);
    ASSERT_EQ(defaults.m_IntValues.count, 1u);
    EXPECT_EQ(defaults.m_IntValues[0], -4);
    // The four remaining counts are unsigned, so a sum of zero means that each one is zero.
    EXPECT_EQ(defaults.m_FloatValues.count + defaults.m_PositionValues.count + defaults.m_QuaternionValues.count +
                  defaults.m_ScaleValues.count,
              0u)
        << "a type-2 value has no default anywhere";
}

TEST_F(ControllerConstantTest, WritingAnOwnerWithoutAConstantMakesAndKeepsAnEmptyOne)
{
    ControllerBlob blob;
    // A size of one gibibyte against 40 bytes of real data. If the write took it for a
    // reservation, the capacity check at the end would fail.
    blob.size = 1u << 30;
    const std::vector<uint8_t> bytes = Write(blob);
    ExpectedStream expected(false);
    // Three empty arrays of the constant and six of the defaults: the stream is the same as for an
    // empty description, apart from the size.
    expected.U32(1u << 30).Zeros(9);
    EXPECT_EQ(bytes, expected.Bytes()) << "the size as stored";
    // Creating the constant is a lasting effect of the write on the blob, not a temporary one, so
    // a second write would find it there.
    ASSERT_NE(blob.constant, nullptr);
    EXPECT_FALSE(blob.constant->m_Values.IsNull());
    ASSERT_NE(blob.allocator.GetFirstBlock(), nullptr);
    EXPECT_LT(blob.allocator.GetFirstBlock()->capacity, 4096u) << "no more reserved than an empty constant takes";
}

// Compares the whole tree as text, so a renamed, moved, resized or realigned field shows up as a
// changed line. Such a change also affects how stored data is matched by the versioned read.
TEST_F(ControllerConstantTest, TheTypeTreeDescribesTheStoredForm)
{
    ControllerBlob blob;
    const TypeTree tree = TreeOf(blob);
    // type name [bytes] [align], one node a line, indented by depth.
    std::string dump;
    for (const TypeTreeNode& node : tree.GetNodes())
    {
        // The root has level 0 and starts at the margin; each level below adds two spaces.
        dump.append(size_t(node.m_Level) * 2, ' ');
        dump += std::string(tree.GetString(node.m_TypeStrOffset)) + " " + tree.GetString(node.m_NameStrOffset);
        // A negative size marks a node whose length depends on the data, such as one that holds an
        // array. It is left out of the dump, so a missing number is meaningful.
        if (node.m_ByteSize >= 0)
            dump += " " + std::to_string(node.m_ByteSize);
        if (node.m_MetaFlag & kAlignBytesFlag)
            dump += " align";
        // Version 1 is left unprinted. In the expected text StateConstant shows v3 and
        // BlendTreeNodeConstant v2, the two types whose older versions are converted in a later
        // test.
        if (node.m_Version != 1)
            dump += " v" + std::to_string(node.m_Version);
        dump += "\n";
    }
    // Alignment sits on the last bool of a group, or on the whole vector for m_BoolValues. An
    // OffsetPtr has a size when its target does: 16 for ConditionConstant, none for LayerConstant.
    // Names are compared literally, including "(int&)m_LayerBlendingMode".
    EXPECT_EQ(dump, R"(AnimatorController Base
  unsigned int m_ControllerSize 4
  ControllerConstant m_Controller
    vector m_LayerArray
      Array Array
        int size 4
        OffsetPtr data
          LayerConstant data
            unsigned int m_StateMachineIndex 4
            unsigned int m_StateMachineMotionSetIndex 4
            HumanPoseMask m_BodyMask 12
              unsigned int word0 4
              unsigned int word1 4
              unsigned int word2 4
            OffsetPtr m_SkeletonMask
              SkeletonMask data
                vector m_Data
                  Array Array
                    int size 4
                    SkeletonMaskElement data 8
                      unsigned int m_PathHash 4
                      float m_Weight 4
            unsigned int m_Binding 4
            int (int&)m_LayerBlendingMode 4
            float m_DefaultWeight 4
            bool m_IKPass 1
            bool m_SyncedLayerAffectsTiming 1 align
    vector m_StateMachineArray
      Array Array
        int size 4
        OffsetPtr data
          StateMachineConstant data
            vector m_StateConstantArray
              Array Array
                int size 4
                OffsetPtr data
                  StateConstant data v3
                    vector m_TransitionConstantArray
                      Array Array
                        int size 4
                        OffsetPtr data
                          TransitionConstant data
                            vector m_ConditionConstantArray
                              Array Array
                                int size 4
                                OffsetPtr data 16
                                  ConditionConstant data 16
                                    unsigned int m_ConditionMode 4
                                    unsigned int m_EventID 4
                                    float m_EventThreshold 4
                                    float m_ExitTime 4
                            unsigned int m_DestinationState 4
                            unsigned int m_FullPathID 4
                            unsigned int m_ID 4
                            unsigned int m_UserID 4
                            float m_TransitionDuration 4
                            float m_TransitionOffset 4
                            float m_ExitTime 4
                            bool m_HasExitTime 1
                            bool m_HasFixedDuration 1 align
                            int m_InterruptionSource 4
                            bool m_OrderedInterruption 1
                            bool m_CanTransitionToSelf 1 align
                    vector m_BlendTreeConstantIndexArray
                      Array Array
                        int size 4
                        int data 4
                    vector m_BlendTreeConstantArray
                      Array Array
                        int size 4
                        OffsetPtr data
                          BlendTreeConstant data
                            vector m_NodeArray
                              Array Array
                                int size 4
                                OffsetPtr data
                                  BlendTreeNodeConstant data v2
                                    unsigned int m_BlendType 4
                                    unsigned int m_BlendEventID 4
                                    unsigned int m_BlendEventYID 4
                                    vector m_ChildIndices
                                      Array Array
                                        int size 4
                                        unsigned int data 4
                                    OffsetPtr m_Blend1dData
                                      Blend1dDataConstant data
                                        vector m_ChildThresholdArray
                                          Array Array
                                            int size 4
                                            float data 4
                                    OffsetPtr m_Blend2dData
                                      Blend2dDataConstant data
                                        vector m_ChildPositionArray
                                          Array Array
                                            int size 4
                                            Vector2f data 8
                                              float x 4
                                              float y 4
                                        vector m_ChildMagnitudeArray
                                          Array Array
                                            int size 4
                                            float data 4
                                        vector m_ChildPairVectorArray
                                          Array Array
                                            int size 4
                                            Vector2f data 8
                                              float x 4
                                              float y 4
                                        vector m_ChildPairAvgMagInvArray
                                          Array Array
                                            int size 4
                                            float data 4
                                        vector m_ChildNeighborListArray
                                          Array Array
                                            int size 4
                                            MotionNeighborList data
                                              vector m_NeighborArray
                                                Array Array
                                                  int size 4
                                                  unsigned int data 4
                                    OffsetPtr m_BlendDirectData
                                      BlendDirectDataConstant data
                                        vector m_ChildBlendEventIDArray
                                          Array Array
                                            int size 4
                                            unsigned int data 4
                                        bool m_NormalizedBlendValues 1 align
                                    unsigned int m_ClipID 4
                                    float m_Duration 4
                                    float m_CycleOffset 4
                                    bool m_Mirror 1 align
                    unsigned int m_NameID 4
                    unsigned int m_PathID 4
                    unsigned int m_FullPathID 4
                    unsigned int m_TagID 4
                    unsigned int m_SpeedParamID 4
                    unsigned int m_MirrorParamID 4
                    unsigned int m_CycleOffsetParamID 4
                    float m_Speed 4
                    float m_CycleOffset 4
                    bool m_IKOnFeet 1
                    bool m_WriteDefaultValues 1
                    bool m_Loop 1
                    bool m_Mirror 1 align
            vector m_AnyStateTransitionConstantArray
              Array Array
                int size 4
                OffsetPtr data
                  TransitionConstant data
                    vector m_ConditionConstantArray
                      Array Array
                        int size 4
                        OffsetPtr data 16
                          ConditionConstant data 16
                            unsigned int m_ConditionMode 4
                            unsigned int m_EventID 4
                            float m_EventThreshold 4
                            float m_ExitTime 4
                    unsigned int m_DestinationState 4
                    unsigned int m_FullPathID 4
                    unsigned int m_ID 4
                    unsigned int m_UserID 4
                    float m_TransitionDuration 4
                    float m_TransitionOffset 4
                    float m_ExitTime 4
                    bool m_HasExitTime 1
                    bool m_HasFixedDuration 1 align
                    int m_InterruptionSource 4
                    bool m_OrderedInterruption 1
                    bool m_CanTransitionToSelf 1 align
            vector m_SelectorStateConstantArray
              Array Array
                int size 4
                OffsetPtr data
                  SelectorStateConstant data
                    vector m_TransitionConstantArray
                      Array Array
                        int size 4
                        OffsetPtr data
                          SelectorTransitionConstant data
                            unsigned int m_Destination 4
                            vector m_ConditionConstantArray
                              Array Array
                                int size 4
                                OffsetPtr data 16
                                  ConditionConstant data 16
                                    unsigned int m_ConditionMode 4
                                    unsigned int m_EventID 4
                                    float m_EventThreshold 4
                                    float m_ExitTime 4
                    unsigned int m_FullPathID 4
                    bool m_IsEntry 1 align
            unsigned int m_DefaultState 4
            unsigned int m_MotionSetCount 4
    OffsetPtr m_Values
      ValueArrayConstant data
        vector m_ValueArray
          Array Array
            int size 4
            ValueConstant data 16
              unsigned int m_ID 4
              unsigned int m_TypeID 4
              unsigned int m_Type 4
              unsigned int m_Index 4
    OffsetPtr m_DefaultValues
      ValueArray data
        vector m_BoolValues align
          Array Array
            int size 4
            bool data 1
        vector m_IntValues
          Array Array
            int size 4
            int data 4
        vector m_FloatValues
          Array Array
            int size 4
            float data 4
        vector m_PositionValues
          Array Array
            int size 4
            float4 data 16
              float x 4
              float y 4
              float z 4
              float w 4
        vector m_QuaternionValues
          Array Array
            int size 4
            float4 data 16
              float x 4
              float y 4
              float z 4
              float w 4
        vector m_ScaleValues
          Array Array
            int size 4
            float4 data 16
              float x 4
              float y 4
              float z 4
              float w 4
)");
    // The tree is made by running Transfer on this blob, yet the constant is still null and
    // nothing was allocated. A write, by contrast, would have created one.
    EXPECT_TRUE(blob.constant == nullptr && blob.allocator.GetFirstBlock() == nullptr) << "the live blob is not touched";
}

namespace
{
using kinovar::BlobArray;
using kinovar::OffsetPtr;

// Older stored forms, with only the fields these tests need: the versioned
// read finds fields by name, so the rest keep their defaults.
struct OlderBlendNode
{
    uint32_t m_ClipID = kinovar::kNoClip;
    // Held directly by the node here. The current node keeps thresholds in the record behind
    // m_Blend1dData, so a read has to move them there.
    BlobArray<float> m_ChildThresholdArray;
    // Must equal the current type's name: the test finds the nodes whose version it sets by this
    // string.
    static const char* GetTypeString() { return "BlendTreeNodeConstant"; }
    template<class T>
    void Transfer(T& transfer)
    {
        transfer.Transfer(m_ClipID, "m_ClipID");
        transfer.Transfer(m_ChildThresholdArray, "m_ChildThresholdArray");
    }
};
struct OlderBlendTree
{
    BlobArray<OffsetPtr<OlderBlendNode>> m_NodeArray;
    static const char* GetTypeString() { return "BlendTreeConstant"; }
    template<class T>
    void Transfer(T& transfer)
    {
        transfer.Transfer(m_NodeArray, "m_NodeArray");
    }
};
struct OlderState
{
    BlobArray<OffsetPtr<OlderBlendTree>> m_BlendTreeConstantArray;
    // Lists clip IDs together with an index offset. The current state has no such field, and its
    // contents are used up during the read to renumber the clips of the blend nodes.
    BlobArray<kinovar::LeafInfoConstant> m_LeafInfoArray;
    // Stored as "m_ID", a name the current state does not have; its value is expected in m_PathID.
    uint32_t m_ID = 0;
    float m_CycleOffset = 0.0f;
    static const char* GetTypeString() { return "StateConstant"; }
    template<class T>
    void Transfer(T& transfer)
    {
        transfer.Transfer(m_BlendTreeConstantArray, "m_BlendTreeConstantArray");
        transfer.Transfer(m_LeafInfoArray, "m_LeafInfoArray");
        transfer.Transfer(m_ID, "m_ID");
        transfer.Transfer(m_CycleOffset, "m_CycleOffset");
    }
};
struct OlderStateMachine
{
    BlobArray<OffsetPtr<OlderState>> m_StateConstantArray;
    static const char* GetTypeString() { return "StateMachineConstant"; }
    template<class T>
    void Transfer(T& transfer)
    {
        transfer.Transfer(m_StateConstantArray, "m_StateConstantArray");
    }
};
// Without "m_Values" and "m_DefaultValues"; the layers under their old name.
struct OlderConstant
{
    // The elements are of the current layer type, so the array's name is the one thing that
    // differs.
    BlobArray<OffsetPtr<kinovar::LayerConstant>> m_HumanLayerArray;
    BlobArray<OffsetPtr<OlderStateMachine>> m_StateMachineArray;
    static const char* GetTypeString() { return "ControllerConstant"; }
    template<class T>
    void Transfer(T& transfer)
    {
        transfer.Transfer(m_HumanLayerArray, "m_HumanLayerArray");
        transfer.Transfer(m_StateMachineArray, "m_StateMachineArray");
    }
};
struct OlderController
{
    uint32_t m_ControllerSize = 0;
    // Held by value, unlike the pointer in ControllerBlob. Both give the same stored form, since
    // the constant's fields follow the size directly in the stream.
    OlderConstant m_Controller;
    static const char* GetTypeString() { return "AnimatorController"; }
    template<class T>
    void Transfer(T& transfer)
    {
        transfer.Transfer(m_ControllerSize, "m_ControllerSize");
        transfer.Transfer(m_Controller, "m_Controller");
    }
};

// Sizes the array before filling it, because the index operator needs elements to exist. The
// elements live in the allocator, which has to outlive the array's use.
template<class T>
void FillOlderArray(BlobArray<T>& array, std::initializer_list<T> values, kinovar::memory::Allocator& allocator)
{
    kinovar::ResizeBlobArray(array, uint32_t(values.size()), &allocator);
    uint32_t i = 0;
    for (const T& value : values)
        array[i++] = value;
}

// The pointer is taken by reference and set where it lies, inside the parent's array or record.
// The returned reference lets the caller fill the new record at once.
template<class T>
T& NewOlderRecord(OffsetPtr<T>& pointer, kinovar::memory::Allocator& allocator)
{
    pointer.Set(kinovar::CreateBlobRecord<T>(&allocator));
    return *pointer;
}
}

TEST_F(ControllerConstantTest, VersionedReadsConvertOlderStatesAndNodes)
{
    kinovar::memory::ChainedAllocator allocator;
    OlderController older;
    OlderConstant& constant = older.m_Controller;
    kinovar::ResizeBlobArray(constant.m_HumanLayerArray, 1, &allocator);
    NewOlderRecord(constant.m_HumanLayerArray[0], allocator).m_DefaultWeight = 0.75f;
    kinovar::ResizeBlobArray(constant.m_StateMachineArray, 1, &allocator);
    // Built from the parent down. The references to machine, state and tree are used across later
    // allocations, which needs an allocator that does not move earlier records.
    OlderStateMachine& machine = NewOlderRecord(constant.m_StateMachineArray[0], allocator);
    kinovar::ResizeBlobArray(machine.m_StateConstantArray, 1, &allocator);
    OlderState& state = NewOlderRecord(machine.m_StateConstantArray[0], allocator);
    state.m_ID = 77;
    state.m_CycleOffset = 0.5f;
    kinovar::ResizeBlobArray(state.m_LeafInfoArray, 2, &allocator);
    FillOlderArray(state.m_LeafInfoArray[0].m_IDArray, {7u, 9u}, allocator);
    state.m_LeafInfoArray[0].m_IndexOffset = 10;
    FillOlderArray(state.m_LeafInfoArray[1].m_IDArray, {3u, 7u}, allocator);
    state.m_LeafInfoArray[1].m_IndexOffset = 20;
    kinovar::ResizeBlobArray(state.m_BlendTreeConstantArray, 1, &allocator);
    OlderBlendTree& tree = NewOlderRecord(state.m_BlendTreeConstantArray[0], allocator);
    kinovar::ResizeBlobArray(tree.m_NodeArray, 3, &allocator);
    // Clip 7 is in both leaf infos: 10 + 0 from the first, then 20 + 1 = 21 from the second, which
    // wins. Clip 9 is in the first at position 1, so it becomes 11. Clip 5 is in neither and stays
    // 5.
    const uint32_t storedClips[3] = {7, 9, 5};
    for (uint32_t i = 0; i < 3; ++i)
        NewOlderRecord(tree.m_NodeArray[i], allocator).m_ClipID = storedClips[i];
    // Only the first node gets thresholds, so the other two cover the case of an empty array.
    FillOlderArray(tree.m_NodeArray[0]->m_ChildThresholdArray, {0.1f, 0.2f}, allocator);

    // Written once. Both passes below read these same bytes and differ solely in the version set
    // in the tree.
    const std::vector<uint8_t> bytes = WriteBytes(older, "AnimatorController");
    TypeTree stored = TreeOf(older);
    for (int stateVersion : {1, 2})
    {
        SCOPED_TRACE(stateVersion);
        for (TypeTreeNode& node : stored.GetNodes())
        {
            const std::string type = stored.GetString(node.m_TypeStrOffset);
            // The tree is edited in place, so the second pass overwrites the 1 with a 2. The blend
            // node below is version 1 in both passes.
            if (type == "StateConstant")
                node.m_Version = int16_t(stateVersion);
            if (type == "BlendTreeNodeConstant")
                node.m_Version = 1;
        }
        ControllerBlob blob;
        ReadStored(bytes, stored, blob);
        ASSERT_EQ(blob.failure, nullptr);
        const ControllerConstant& read = *blob.constant;
        ASSERT_EQ(read.m_LayerArray.count, 1u) << "\"m_HumanLayerArray\" is read as \"m_LayerArray\"";
        EXPECT_EQ(read.m_LayerArray[0]->m_DefaultWeight, 0.75f);
        const kinovar::StateConstant& s = *read.m_StateMachineArray[0]->m_StateConstantArray[0];
        EXPECT_EQ(s.m_PathID, 77u) << "a stored \"m_ID\" lands in \"m_PathID\"";
        // A version-1 state drops its stored offset and ends with 0, while a version-2 state keeps
        // the 0.5.
        EXPECT_EQ(s.m_CycleOffset, stateVersion == 1 ? 0.0f : 0.5f);
        EXPECT_EQ(s.m_Speed, 1.0f) << "absent fields keep their defaults";
        EXPECT_EQ(s.m_BlendTreeConstantIndexArray.count, 0u) << "the stored index array, untouched";
        const BlobArray<OffsetPtr<kinovar::BlendTreeNodeConstant>>& nodes = s.m_BlendTreeConstantArray[0]->m_NodeArray;
        EXPECT_EQ(nodes[0]->m_ClipID, 21u) << "found in both leaf infos: the later one's offset + position";
        EXPECT_EQ(nodes[1]->m_ClipID, 11u);
        EXPECT_EQ(nodes[2]->m_ClipID, 5u) << "found nowhere: unchanged";
        ASSERT_FALSE(nodes[0]->m_Blend1dData.IsNull());
        const BlobArray<float>& thresholds = nodes[0]->m_Blend1dData->m_ChildThresholdArray;
        ASSERT_EQ(thresholds.count, 2u) << "a version-1 node's own thresholds";
        EXPECT_EQ(thresholds[1], 0.2f);
        // This node had no thresholds, but it still gets its 2D and direct records. The condition
        // is false only when neither pointer is null.
        EXPECT_FALSE(nodes[1]->m_Blend2dData.IsNull() || nodes[1]->m_BlendDirectData.IsNull());
        // Data without "m_Values" and "m_DefaultValues" plays as an empty table.
        ASSERT_FALSE(read.m_Values.IsNull());
        ASSERT_FALSE(read.m_DefaultValues.IsNull());
        EXPECT_EQ(read.m_Values->m_ValueArray.count, 0u);
        EXPECT_EQ(read.m_DefaultValues->m_FloatValues.count, 0u);
        // The test never sets this mask. Code that follows the pointer after a read can count on a
        // record being there.
        EXPECT_FALSE(read.m_LayerArray[0]->m_SkeletonMask.IsNull());
    }
}

TEST_F(ControllerConstantTest, AStoredTreeOfTheCurrentFormReadsLikeTheStream)
{
    cb::Controller description = cb::MakeRingController(3);
    // A rotation adds an element to the quaternion array, so the comparison also covers a float4
    // read by way of the tree.
    description.parameters.push_back({.id = 9, .type = kinovar::kValueRotation, .vectorDefault = {0, 0, 0, 1}});
    const std::vector<uint8_t> bytes = Write(description);
    // Serves just as the source of the type tree; the data goes into the other blob.
    ControllerBlob tree;
    ControllerBlob versioned;
    // Tree and reader agree on names, types and versions, so no conversion should change anything.
    // Writing the result must give the same bytes as before.
    ReadStored(bytes, TreeOf(tree), versioned);
    ASSERT_EQ(versioned.failure, nullptr);
    EXPECT_EQ(Write(versioned), bytes);
}

TEST_F(ControllerConstantTest, ABlobCopiedElsewhereReadsTheSame)
{
    cb::Controller description = cb::MakeRingController(4);
    description.layers[0].skeletonMask = {{5, 1.0f}};
    // A three-node tree: the root at 0 has children 1 and 2, both leaves with clip 0. It puts
    // index and threshold arrays, reached through nested offsets, into the copied blob.
    cb::BlendNode root;
    root.children = {1, 2};
    root.thresholds = {0.0f, 1.0f};
    cb::BlendNode leaf;
    leaf.clipID = 0;
    description.stateMachines[0].states[1].trees = {{root, leaf, leaf}};
    ControllerBlob blob;
    // Must come before the layout. A blob spread over several blocks could not be copied with one
    // memcpy, because the distances between its records would change.
    blob.allocator.Reserve(1u << 16);
    blob.constant = cb::LayOutController(description, blob.allocator);
    const kinovar::memory::ChainedAllocator::Block* block = blob.allocator.GetFirstBlock();
    ASSERT_EQ(block, blob.allocator.GetLastBlock()) << "the whole blob in one block";
    const std::vector<uint8_t> original = Write(blob);

    // Everything from the start of the block to the allocator's current position, so the free rest
    // of the 64 KiB is not copied.
    const size_t used = size_t(blob.allocator.GetCurrentPosition() - block->dataStart);
    // Elements of float4 give the copy suitable alignment. The division rounds down and the 1
    // makes up for it: 40 bytes take 3 elements, or 48 bytes, and 32 bytes also take 3.
    std::vector<kinovar::float4> elsewhere(used / 16 + 1);
    std::memcpy(elsewhere.data(), block->dataStart, used);
    ControllerBlob copy;
    // The constant sits at the same distance from the start as in the block. No pointer inside the
    // copy is adjusted, which works because the links are offsets.
    copy.constant = reinterpret_cast<ControllerConstant*>(reinterpret_cast<uint8_t*>(elsewhere.data()) +
                                                          (reinterpret_cast<uint8_t*>(blob.constant) - block->dataStart));
    EXPECT_EQ(Write(copy), original);
    // This node has no children, so its array has no data. Null must not turn into a pointer near
    // the new address.
    EXPECT_TRUE(copy.constant->m_StateMachineArray[0]->m_StateConstantArray[0]->m_BlendTreeConstantArray[0]
                    ->m_NodeArray[0]->m_ChildIndices.data.IsNull())
        << "an offset of 0 stays null";
    EXPECT_EQ(copy.allocator.GetFirstBlock(), nullptr) << "the copy needed nothing new";
}

TEST_F(ControllerConstantTest, StoredCountsAndSizesNeverDriveAllocationPastTheData)
{
    const std::vector<uint8_t> bytes = Write(cb::MakeRingController(2));
    // The layer count: past what the bytes left can hold.
    std::vector<uint8_t> tooMany = bytes;
    const uint32_t huge = 100000000;
    // The layer count is the second word of the stream, at byte 4, right after the size field.
    std::memcpy(&tooMany[4], &huge, 4);
    ControllerBlob damaged;
    Read<BinaryRead>(tooMany, damaged);
    EXPECT_NE(damaged.failure, nullptr);
    // The failed read may have made its top records, but it must not have reserved room for the
    // claimed 100000000 elements.
    EXPECT_LT(damaged.allocator.GetFirstBlock()->capacity, 8192u);

    // A size past the stored object reserves nothing; one inside it does.
    for (uint32_t size : {uint32_t(bytes.size()), 1u << 30})
    {
        std::vector<uint8_t> sized = bytes;
        std::memcpy(&sized[0], &size, 4);
        ControllerBlob blob;
        Read<BinaryRead>(sized, blob);
        EXPECT_EQ(blob.failure, nullptr);
        EXPECT_EQ(blob.allocator.GetFirstBlock()->capacity, size == bytes.size() ? size : 4096u) << size;
        EXPECT_EQ(Write(blob), sized) << "the size is kept as stored";
    }
}

TEST_F(ControllerConstantTest, ReadingAgainKeepsTheTopRecords)
{
    const std::vector<uint8_t> bytes = Write(cb::MakeRingController(2));
    ControllerBlob blob;
    Read<BinaryRead>(bytes, blob);
    // The addresses are noted before the second read so that they can be compared afterwards;
    // content alone would not tell a reused record from a new one.
    ControllerConstant* constant = blob.constant;
    const kinovar::ValueArrayConstant* values = constant->m_Values.Get();
    const kinovar::StateMachineConstant* machine = constant->m_StateMachineArray[0].Get();
    // Reads into the blob that is already filled. The constant and its value table are reused in
    // place, while the arrays are built anew.
    Read<BinaryRead>(bytes, blob);
    EXPECT_EQ(blob.constant, constant);
    EXPECT_EQ(constant->m_Values.Get(), values);
    EXPECT_NE(constant->m_StateMachineArray[0].Get(), machine) << "array elements are fresh records";
    // The second read replaces the earlier contents rather than adding to them, so the array
    // counts and the bytes stay the same.
    EXPECT_EQ(Write(blob), bytes);
}
