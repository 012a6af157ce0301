// Older stored forms of the 2D classes read into today's fields.
#include <limits>

#include "Runtime/Physics2D/BoxCollider2D.h"
#include "tests/Physics2D/Physics2DTestSupport.h"
#include "tests/Settings/SettingsTestSupport.h"

namespace
{
using StoredFormTest = Physics2DTest;

// Version 1 of the box kept its offset as m_Center.
struct BoxColliderV1
{
    Vector2f m_Center;
    Vector2f m_Size = Vector2f(2.0f, 3.0f);
    static const char* GetTypeString() { return "BoxCollider2D"; }
    template<class T> void Transfer(T& transfer)
    {
        transfer.SetVersion(1);
        transfer.Transfer(m_Center, "m_Center");
        transfer.Transfer(m_Size, "m_Size");
    }
};

// Version 1 of the settings: the query flags' first names, and the callback
// flag under the name it had before.
struct SettingsV1
{
    bool m_RaycastsHitTriggers = false;
    bool m_RaycastsStartInColliders = false;
    bool m_DeleteStopsCallbacks = true;
    static const char* GetTypeString() { return "Physics2DSettings"; }
    template<class T> void Transfer(T& transfer)
    {
        transfer.SetVersion(1);
        transfer.Transfer(m_RaycastsHitTriggers, "m_RaycastsHitTriggers");
        transfer.Transfer(m_RaycastsStartInColliders, "m_RaycastsStartInColliders");
        transfer.Transfer(m_DeleteStopsCallbacks, "m_DeleteStopsCallbacks");
        transfer.Align();
    }
};

// Version 1 of the rigidbody: a fixed-angle flag in place of the rotation bit.
struct RigidbodyV1
{
    int32_t m_Constraints = 1;
    bool m_FixedAngle = true;
    static const char* GetTypeString() { return "Rigidbody2D"; }
    template<class T> void Transfer(T& transfer)
    {
        transfer.SetVersion(1);
        transfer.Transfer(m_Constraints, "m_Constraints");
        transfer.Transfer(m_FixedAngle, "m_FixedAngle");
        transfer.Align();
    }
};

TEST_F(StoredFormTest, VersionOneBoxTakesItsCenterAsTheOffset)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const struct
    {
        Vector2f center, expected;
    } cases[] = {{Vector2f(0.5f, -2), Vector2f(0.5f, -2)}, {Vector2f(nan, 1), Vector2f(0, 0)}};
    for (const auto& c : cases)
    {
        BoxColliderV1 stored;
        stored.m_Center = c.center;
        ManagerHandle<BoxCollider2D> box;
        box->Reset();
        ReadOlderLayout(stored, *box);
        EXPECT_EQ(c.expected, box->GetOffset());
        EXPECT_EQ(Vector2f(2, 3), box->GetSize());
    }
}

TEST_F(StoredFormTest, VersionOneSettingsAndRigidbodyFlags)
{
    SettingsV1 settingsV1;
    ManagerHandle<Physics2DSettings> settings;
    settings->Reset();
    ReadOlderLayout(settingsV1, *settings);
    EXPECT_FALSE(settings->GetQueriesHitTriggers());
    EXPECT_FALSE(settings->GetQueriesStartInColliders());
    EXPECT_TRUE(settings->GetChangeStopsCallbacks());

    RigidbodyV1 bodyV1;
    ManagerHandle<Rigidbody2D> body;
    body->Reset();
    ReadOlderLayout(bodyV1, *body);
    // The stored flag becomes bit 2, beside the stored bits.
    EXPECT_EQ(Rigidbody2D::kFreezeRotation | Rigidbody2D::kFreezePositionX, body->GetConstraints());
}
}
