/*
 * Drives the input manager through simulated frames and through its stored form. Key and joystick
 * states are set directly, ProcessInput turns them into axis values, and InputEndFrame closes the
 * frame; lookups by name then read either the axis values or the key states. The second half
 * writes managers to bytes and reads them back, with the current layout, with damaged data and
 * with an older version that must be upgraded. Axis positions in the default list are used as
 * fixed indices, so reordering the presets breaks many tests at once.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

#include "Runtime/Serialize/TransferUtility.h"
#include "Runtime/Input/InputManager.h"
#include "Runtime/Allocator/MemoryLabels.h"
#include "Runtime/Serialize/TransferUtility.h"
#include "Runtime/Serialize/TypeTreeGenerate.h"
#include "tests/Serialize/SerializeTestUtilities.h"

namespace
{
const float kFrame = 1.0f / 60.0f;

class InputManagerTest : public testing::Test
{
protected:
    InputManagerTest() : input(kMemDefault, 0) {}
    InputAxis& Axis(int index) { return input.GetAxes()[size_t(index)]; }
    // The order is part of the contract: the axes must see the keys before InputEndFrame drops the
    // per-frame presses and releases.
    void Frame(float dt = kFrame)
    {
        input.ProcessInput(dt);
        input.InputEndFrame();
    }
    InputManager input;
};

TEST(KeyNames, NamesAndCodesMapBothWays)
{
    struct Case { const char* name; int32_t code; };
    // Numbered joystick keys come in runs of twenty starting at 350, so joystick 11 button 19 is
    // 350 + 10 x 20 + 19 = 569, the last code. The codes 330 to 349 name a button with no joystick
    // number.
    const Case cases[] = {
        {"space", 32}, {"!", 33}, {"@", 64}, {"\\", 92}, {"a", 97}, {"z", 122}, {"delete", 127},
        {"world 0", 160}, {"world 95", 255}, {"[0]", 256}, {"[.]", 266}, {"equals", 272}, {"up", 273},
        {"page down", 281}, {"f1", 282}, {"f15", 296}, {"numlock", 300}, {"undo", 322}, {"mouse 0", 323},
        {"mouse 6", 329}, {"joystick button 0", 330}, {"joystick button 19", 349},
        {"joystick 1 button 0", 350}, {"joystick 11 button 19", 569},
    };
    for (const Case& c : cases)
    {
        EXPECT_EQ(StringToKey(c.name), c.code) << c.name;
        EXPECT_EQ(KeyToString(c.code), c.name) << c.code;
    }
    // Unknown, empty and differently cased names; unnamed and out-of-range codes.
    for (const char* name : {"", "joystick 12 button 0", "Space", "A", "%"})
        EXPECT_EQ(StringToKey(name), 0) << name;
    for (int32_t code : {0, 37, 128, 297, 570, -1, 100000})
        EXPECT_EQ(KeyToString(code), "") << code;
}

TEST_F(InputManagerTest, DefaultAxesAreTheFifteenPresets)
{
    ASSERT_EQ(input.GetAxes().size(), 15u);
    EXPECT_EQ(Axis(0).GetName(), "Horizontal");
    EXPECT_EQ(Axis(0).positiveButton, StringToKey("right"));
    EXPECT_EQ(Axis(0).altNegativeButton, StringToKey("a"));
    EXPECT_TRUE(Axis(0).snap);
    EXPECT_EQ(Axis(5).positiveButton, 32);
    EXPECT_EQ(Axis(8).axis, 2);
    EXPECT_EQ(Axis(8).dead, 0.0f);
    EXPECT_EQ(Axis(10).type, InputAxis::kJoystickAxis);
    EXPECT_TRUE(Axis(10).invert);
    EXPECT_FLOAT_EQ(Axis(10).dead, 0.19f);
    EXPECT_EQ(Axis(14).positiveButton, StringToKey("joystick button 3"));
    // The call appends three axes to the list, and Reset afterwards returns to the fifteen presets
    // without them.
    input.MakeSubmitCancelAxes();
    ASSERT_EQ(input.GetAxes().size(), 18u);
    EXPECT_EQ(Axis(16).positiveButton, StringToKey("enter"));
    EXPECT_EQ(Axis(16).altPositiveButton, 32);
    input.Reset();
    EXPECT_EQ(input.GetAxes().size(), 15u);
}

TEST_F(InputManagerTest, KeyAxisRisesSnapsAndFallsBack)
{
    const int32_t right = StringToKey("right"), left = StringToKey("left");
    input.SetKeyState(right, true);
    Frame();
    // The axis climbs by 3 per second, or 0.05 in a frame of 1/60 second, while the raw value
    // jumps to 1 at once.
    EXPECT_FLOAT_EQ(input.GetAxis("Horizontal"), 3 * kFrame);
    EXPECT_EQ(input.GetAxisRaw("Horizontal"), 1.0f);
    for (int i = 0; i < 30; ++i)
        Frame();
    // Thirty more frames would add up to about 1.55, so an exact 1 shows the clamp.
    EXPECT_EQ(input.GetAxis("Horizontal"), 1.0f);

    // Switching to the other key snaps through 0 first.
    input.SetKeyState(right, false);
    input.SetKeyState(left, true);
    Frame();
    // This frame is spent on the reset to 0, although the raw value already points the other way;
    // the climb towards -1 starts in the next frame.
    EXPECT_EQ(input.GetAxis("Horizontal"), 0.0f);
    EXPECT_EQ(input.GetAxisRaw("Horizontal"), -1.0f);
    Frame();
    EXPECT_FLOAT_EQ(input.GetAxis("Horizontal"), -3 * kFrame);

    // Both held: the value stays, raw 0.
    input.SetKeyState(right, true);
    // Opposite keys cancel without counting as released, so gravity does not pull the value back
    // either.
    Frame();
    EXPECT_FLOAT_EQ(input.GetAxis("Horizontal"), -3 * kFrame);
    EXPECT_EQ(input.GetAxisRaw("Horizontal"), 0.0f);

    // Released: gravity pulls back to exactly 0 and stops.
    input.SetKeyState(right, false);
    input.SetKeyState(left, false);
    // Setting the value by hand gives a known start: 0.5 falls by 0.05 a frame and would need ten
    // frames. The first five are checked step by step, and the rest show that it stops at 0 and
    // does not swing past it.
    Axis(0).value = 0.5f;
    float previous = 0.5f;
    for (int i = 0; i < 5; ++i)
    {
        Frame();
        EXPECT_NEAR(Axis(0).value, std::max(0.0f, previous - 3 * kFrame), 1e-6f);
        previous = Axis(0).value;
    }
    for (int i = 0; i < 30; ++i)
        Frame();
    EXPECT_EQ(Axis(0).value, 0.0f);
}

TEST_F(InputManagerTest, JoystickThroughDeadZoneClampAndInvert)
{
    struct Case { float position; float horizontal; float vertical; };
    // Default joystick axes: dead 0.19, "Vertical" inverted.
    const Case cases[] = {
        {0.1f, 0.0f, 0.0f}, {-0.18f, 0.0f, 0.0f}, {0.595f, 0.5f, -0.5f}, {-0.595f, -0.5f, 0.5f},
        {2.0f, 1.0f, -1.0f}, {-2.0f, -1.0f, 1.0f}, {1.0f, 1.0f, -1.0f},
    };
    for (const Case& c : cases)
    {
        input.SetJoystickPosition(3, 0, c.position);
        input.SetJoystickPosition(3, 1, c.position);
        Frame();
        EXPECT_NEAR(Axis(9).value, c.horizontal, 1e-5f) << c.position;
        EXPECT_NEAR(Axis(10).value, c.vertical, 1e-5f) << c.position;
        // The raw value is inverted but passes neither the dead zone nor the clamp, so position 2
        // reads -2.
        EXPECT_NEAR(Axis(10).rawValue, -c.position, 1e-6f);
    }
    // Row 0 merges the rows by largest magnitude.
    input.SetJoystickPosition(5, 2, -0.7f);
    input.SetJoystickPosition(7, 2, 0.7f);
    Frame();
    // The magnitudes tie, and the earlier row's -0.7 is the one that stays.
    EXPECT_EQ(input.GetJoystickPosition(0, 2), -0.7f);
    // Outside the table.
    input.SetJoystickPosition(12, 0, 1.0f);
    input.SetJoystickPosition(0, 28, 1.0f);
    EXPECT_EQ(input.GetJoystickPosition(12, 0), 0.0f);
    EXPECT_EQ(input.GetJoystickPosition(-1, 0), 0.0f);
    EXPECT_EQ(input.GetJoystickPosition(0, 28), 0.0f);
}

TEST_F(InputManagerTest, DeadZoneOfOneOrMoreStaysFinite)
{
    // The rescaling divides by 1 - dead, which is 0 for a dead zone of 1 and negative beyond it.
    // Position 1 with dead zone 1 would be 0 / 0, a NaN.
    for (float dead : {1.0f, 1.5f})
    {
        Axis(9).dead = dead;
        for (float position : {0.5f, 1.0f, -1.0f, 3.0f})
        {
            input.SetJoystickPosition(1, 0, position);
            Frame();
            EXPECT_TRUE(std::isfinite(Axis(9).value));
            EXPECT_LE(std::fabs(Axis(9).value), 1.0f);
            // Clamped deflections read full; inside the dead zone reads 0.
            const bool outside = std::fabs(position) > 1.0f || std::fabs(position) >= dead;
            EXPECT_EQ(Axis(9).value, outside ? std::copysign(1.0f, position) : 0.0f) << dead << " " << position;
        }
    }
}

TEST_F(InputManagerTest, LookupsCombineAxesOfOneName)
{
    // Values are written directly and no frame is run, since ProcessInput would compute them anew.
    // Axes 0 and 9 share the name, and the larger magnitude wins, sign included: -0.8 beats 0.3.
    // On a tie, as with 0.5 and -0.5 below, the earlier axis wins.
    Axis(0).value = 0.3f;
    Axis(9).value = -0.8f;
    EXPECT_FLOAT_EQ(input.GetAxis("Horizontal"), -0.8f);
    Axis(0).value = 0.5f;
    Axis(9).value = -0.5f;
    EXPECT_FLOAT_EQ(input.GetAxis("Horizontal"), 0.5f);
    EXPECT_EQ(input.GetAxis("Nothing"), 0.0f);
    EXPECT_FALSE(input.GetButtonDown("Nothing"));

    input.m_MouseDelta = Vector2f(20.0f, -4.0f);
    input.ProcessInput(kFrame);
    // Mouse movement is scaled by 0.1 and is not limited to 1, so 20 gives 2; here the raw value
    // is scaled as well.
    EXPECT_FLOAT_EQ(input.GetAxisRaw("Mouse X"), 2.0f);
    EXPECT_FLOAT_EQ(input.GetAxis("Mouse Y"), -0.4f);
}

TEST_F(InputManagerTest, KeySetsAcrossFrames)
{
    const int32_t left = StringToKey("left");
    input.SetKeyState(left, true);
    // Button lookups go straight to the key states, so the press is visible before any
    // ProcessInput.
    EXPECT_TRUE(input.GetButtonDown("Horizontal"));
    input.SetKeyState(left, false);
    // A key pressed and released within one frame still reads as held until the frame ends;
    // otherwise a quick tap would be lost to code that only polls GetKey.
    EXPECT_TRUE(input.GetKey(left));
    EXPECT_TRUE(input.GetKeyDown(left));
    EXPECT_TRUE(input.GetKeyUp(left));
    input.InputEndFrame();
    EXPECT_FALSE(input.GetKey(left));
    EXPECT_FALSE(input.GetKeyDown(left));
    EXPECT_FALSE(input.GetButtonDown("Horizontal"));

    // Repeats change nothing; a held key is not pressed again.
    input.SetKeyState(left, true);
    input.InputEndFrame();
    input.SetKeyState(left, true);
    // The second press report for a held key must not count as a new press, or key repeat would
    // trigger buttons again.
    EXPECT_FALSE(input.GetKeyDown(left));
    EXPECT_TRUE(input.GetKey(left));

    // Codes outside the table are refused without touching the sets.
    for (int32_t bad : {-1, 570, 1 << 30})
    {
        LogCapture log;
        input.SetKeyState(bad, true);
        EXPECT_NE(log.Text().find("outside 0-569"), std::string::npos);
        EXPECT_FALSE(input.GetKey(bad));
    }

    input.SetJoystickPosition(2, 4, 0.5f);
    Axis(0).value = 0.7f;
    // The left key is still held from the repeat check, so this shows that held keys, joystick
    // positions and axis values are all cleared together.
    input.ResetInput();
    EXPECT_FALSE(input.GetKey(left));
    EXPECT_EQ(input.GetJoystickPosition(2, 4), 0.0f);
    EXPECT_EQ(Axis(0).value, 0.0f);
}

// The layout of the version before the submit and cancel axes were defaults.
struct InputManagerV1
{
    std::vector<InputAxis> m_Axes;
    static const char* GetTypeString() { return "InputManager"; }
    template<class T> void Transfer(T& transfer)
    {
        // The version number travels with the stored type description, and through it the reader
        // learns that the axes added later are absent.
        transfer.SetVersion(1);
        transfer.Transfer(m_Axes, "m_Axes", kInputAxisMetaFlags);
    }
};

// Lets the serialization helpers work on a manager that already exists, by forwarding Transfer to
// it. The pointer is not owned, so the manager must outlive the holder.
struct InputManagerHolder
{
    InputManager* manager;
    static const char* GetTypeString() { return "InputManager"; }
    template<class T> void Transfer(T& transfer) { manager->Transfer(transfer); }
};

TEST_F(InputManagerTest, WriteReadRoundTripStoresKeysByName)
{
    input.GetAxes().resize(2);
    Axis(0).SetName("Move");
    // Code 0 means no key and has an empty name, so this covers the round trip of an unassigned
    // button next to a named one.
    Axis(0).positiveButton = 0;
    Axis(0).negativeButton = StringToKey("joystick 4 button 2");
    Axis(0).dead = 0.25f;
    Axis(0).invert = true;
    Axis(1).type = InputAxis::kJoystickAxis;
    Axis(1).joyNum = 7;
    InputManagerHolder holder{&input};
    std::vector<uint8_t> bytes = WriteBytes(holder);

    InputManager loaded(kMemDefault, 0);
    InputManagerHolder loadedHolder{&loaded};
    ReadBytes<BinaryRead>(bytes, loadedHolder);
    ASSERT_EQ(loaded.GetAxes().size(), 2u);
    const InputAxis& axis = loaded.GetAxes()[0];
    EXPECT_EQ(axis.GetName(), "Move");
    EXPECT_EQ(axis.GetNameHash(), Axis(0).GetNameHash());
    EXPECT_EQ(axis.positiveButton, 0);
    EXPECT_EQ(axis.negativeButton, StringToKey("joystick 4 button 2"));
    EXPECT_EQ(axis.dead, 0.25f);
    EXPECT_TRUE(axis.invert);
    EXPECT_EQ(loaded.GetAxes()[1].joyNum, 7);
    EXPECT_EQ(loaded.GetAxes()[1].type, InputAxis::kJoystickAxis);
    // Lookups use the recomputed hash.
    loaded.GetAxes()[0].value = 0.4f;
    EXPECT_FLOAT_EQ(loaded.GetAxis("Move"), 0.4f);
}

TEST_F(InputManagerTest, ReadRejectsCorruptCountsAndUnknownKeyNames)
{
    // A negative count: the axis list is left empty rather than misread.
    std::vector<uint8_t> negative = {0xff, 0xff, 0xff, 0xff};
    InputManagerHolder holder{&input};
    {
        LogCapture log;
        ReadBytes<BinaryRead>(negative, holder);
    }
    EXPECT_TRUE(input.GetAxes().empty());

    // A capitalised key name is not a key name.
    InputManager source(kMemDefault, 0);
    source.GetAxes().resize(1);
    source.GetAxes()[0].positiveButton = StringToKey("space");
    InputManagerHolder sourceHolder{&source};
    std::vector<uint8_t> bytes = WriteBytes(sourceHolder);
    // Patch "space" into "Space" in the stored bytes.
    for (size_t i = 0; i + 5 <= bytes.size(); ++i)
        if (std::memcmp(bytes.data() + i, "space", 5) == 0)
            bytes[i] = 'S';
    // The patch keeps the five-letter length, so the rest of the data still lines up and only the
    // name lookup fails. The button then becomes 0, no key, as for StringToKey("Space").
    ReadBytes<BinaryRead>(bytes, holder);
    ASSERT_EQ(input.GetAxes().size(), 1u);
    EXPECT_EQ(input.GetAxes()[0].positiveButton, 0);
}

class InputManagerVersionedTest : public InputManagerTest
{
protected:
    void SetUp() override
    {
        InitializeFieldRenames();
        RegisterBasicTypeConversions();
    }
    // Conversions registered in SetUp are shared beyond the fixture, so they are cleared to keep
    // them from reaching the next test.
    void TearDown() override { ClearConversions(); }

    // Takes the full path of stored data: the object is written to bytes, its type tree is
    // generated from the same object, flattened and parsed again, and the parsed tree then guides
    // the read into input. Bytes and tree must come from the same object, because the tree
    // describes their layout.
    template<class Stored>
    void ReadStored(Stored& stored)
    {
        std::vector<uint8_t> bytes = WriteBytes(stored);
        TypeTree generated;
        GenerateTypeTree(stored, "InputManager", generated, 0);
        std::vector<uint8_t> flat;
        generated.WriteFlat(flat);
        TypeTree tree;
        const uint8_t* cursor = flat.data();
        // A failure here leaves only this helper; the calling test goes on with input unchanged.
        ASSERT_TRUE(TypeTree::Read(tree, cursor, flat.data() + flat.size(), 17, false));
        InputManagerHolder holder{&input};
        ReadVersioned(bytes, tree, holder, "InputManager");
    }
};

TEST_F(InputManagerVersionedTest, VersionOneGainsSubmitAndCancel)
{
    InputManagerV1 old;
    old.m_Axes.resize(2);
    old.m_Axes[0].SetName("Old");
    old.m_Axes[0].positiveButton = StringToKey("x");
    old.m_Axes[1].SetName("Older");
    ReadStored(old);
    // The two stored axes stay in front and three are appended: two named Submit, which a lookup
    // combines, and one named Cancel.
    ASSERT_EQ(input.GetAxes().size(), 5u);
    EXPECT_EQ(Axis(0).GetName(), "Old");
    EXPECT_EQ(Axis(0).positiveButton, StringToKey("x"));
    EXPECT_EQ(Axis(2).GetName(), "Submit");
    EXPECT_EQ(Axis(3).GetName(), "Submit");
    EXPECT_EQ(Axis(4).GetName(), "Cancel");
    EXPECT_EQ(Axis(4).positiveButton, StringToKey("escape"));
    EXPECT_FLOAT_EQ(input.GetAxis("Old"), 0.0f);

    InputManager current(kMemDefault, 0);
    current.GetAxes().resize(2);
    InputManagerHolder currentHolder{&current};
    ReadStored(currentHolder);
    // Data in the current version gets no additions, even with just two axes, since a user may
    // have removed the others. The five axes from the first read are replaced, not extended.
    EXPECT_EQ(input.GetAxes().size(), 2u);
}
}
