/*
 * Checks what the active listener hands to the FMOD System, and when. The tests move the object's
 * transform, run a frame or fixed update of the fixture's manager, and read listener 0 back from
 * the library, comparing vectors within 0.0001. Which listener is active follows from the enabled
 * ones, and a rigidbody above the object moves the push from the frame to the fixed step.
 */
#include "Runtime/Math/Quaternion.h"
#include "tests/Audio/Source/SourceTestFixture.h"

namespace
{
struct ListenerAttributes
{
    FMOD_VECTOR pos, vel, forward, up;
};

ListenerAttributes ReadListener(FMOD::System* system)
{
    // Zeroed, so a failed read returns zeros and not stray memory. EXPECT is used because gtest's
    // ASSERT macros need a function that returns void.
    ListenerAttributes a{};
    EXPECT_EQ(FMOD_OK, system->get3DListenerAttributes(0, &a.pos, &a.vel, &a.forward, &a.up));
    return a;
}

void ExpectVector(float x, float y, float z, const FMOD_VECTOR& v, const char* what)
{
    EXPECT_NEAR(x, v.x, 1e-4f) << what;
    EXPECT_NEAR(y, v.y, 1e-4f) << what;
    EXPECT_NEAR(z, v.z, 1e-4f) << what;
}
}

using ListenerTest = SourceTest;

TEST_F(ListenerTest, FramePushesPositionVelocityAndUnitAxes)
{
    AudioListener* listener = MakeComponent<AudioListener>("ear", kClassAudioListener);
    Transform& transform = listener->GetGameObject().GetTransform();
    ASSERT_EQ(listener, m_Audio->GetActiveListener());
    // Scaled and turned a quarter about y: the axes stay unit length.
    transform.SetLocalScale(Vector3f(2.0f, 3.0f, 4.0f));
    // Sine and cosine of the half angle are both sqrt(0.5), so the turn is 90 degrees and takes
    // forward from +z to +x.
    transform.SetRotation(Quaternionf(0.0f, std::sqrt(0.5f), 0.0f, std::sqrt(0.5f)));

    transform.SetPosition(Vector3f(3.0f, 0.0f, 0.0f));
    AdvanceTime(0.5);
    m_Audio->Update();
    ListenerAttributes a = ReadListener(System());
    ExpectVector(3, 0, 0, a.pos, "position");
    // 3 units in 0.5 s make 6 units a second.
    ExpectVector(6, 0, 0, a.vel, "velocity");
    ExpectVector(1, 0, 0, a.forward, "forward");
    ExpectVector(0, 1, 0, a.up, "up");

    // Not moved: no velocity.
    AdvanceTime(0.5);
    m_Audio->Update();
    ExpectVector(0, 0, 0, ReadListener(System()).vel, "still");
}

TEST_F(ListenerTest, LastEnabledListenerIsActiveAndDisablingFallsBack)
{
    AudioListener* first = MakeComponent<AudioListener>("first", kClassAudioListener);
    AudioListener* second = MakeComponent<AudioListener>("second", kClassAudioListener);
    EXPECT_EQ(second, m_Audio->GetActiveListener());
    second->SetEnabled(false);
    EXPECT_EQ(first, m_Audio->GetActiveListener());
    first->SetEnabled(false);
    EXPECT_EQ(nullptr, m_Audio->GetActiveListener());
    second->SetEnabled(true);
    EXPECT_EQ(second, m_Audio->GetActiveListener());
}

TEST_F(ListenerTest, RigidbodyOnAParentMovesTheUpdateToTheFixedStep)
{
    GameObject* parent = CreateGameObjectWithComponents("body", "Transform", nullptr);
    ASSERT_NE(nullptr, AddComponent(*parent, kClassRigidbody));
    AudioListener* listener = MakeComponent<AudioListener>("ear", kClassAudioListener, &parent->GetTransform());
    // The rigidbody sits on the parent, not on the listener's own object, so parents count for the
    // mode too.
    EXPECT_EQ(1, AudioManager::GetVelocityUpdateMode(listener->GetGameObject()));
    EXPECT_EQ(2, AudioManager::GetVelocityUpdateMode(*CreateGameObjectWithComponents("free", "Transform", nullptr)));

    listener->GetGameObject().GetTransform().SetPosition(Vector3f(0.0f, 5.0f, 0.0f));
    m_Audio->Update();
    ExpectVector(0, 0, 0, ReadListener(System()).pos, "frame update leaves it");
    m_Audio->FixedUpdate();
    ExpectVector(0, 5, 0, ReadListener(System()).pos, "fixed step pushes");
}
