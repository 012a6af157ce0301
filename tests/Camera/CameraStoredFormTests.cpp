// The camera's stored form: its layout, the three reads against the write,
// and older data (the former name of "orthographic", a path out of range).
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Runtime/Camera/Camera.h"
#include "Runtime/Serialize/SerializeConversions.h"
#include "Runtime/Serialize/TypeTree.h"
#include "tests/Settings/SettingsTestSupport.h"

namespace
{
class CameraStoredFormTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Drops messages captured by earlier tests, since the capture is shared.
        LogCapture::Clear();
        // The loaders register the number conversions; this suite's engine does not.
        RegisterBasicTypeConversions();
    }

    // Every stored field away from its default.
    static void FillCamera(Camera& camera)
    {
        // A field that kept its default could be skipped by a read without anyone noticing, which
        // is why these values differ from the defaults.
        camera.SetClearFlags(kCameraClearSolidColor);
        camera.SetBackgroundColor(ColorRGBAf(0.1f, 0.2f, 0.3f, 0.4f));
        camera.SetNormalizedViewportRect(Rectf(0.25f, 0.125f, 0.5f, 0.75f));
        camera.SetNear(0.5f);
        camera.SetFar(250.0f);
        camera.SetFov(45.0f);
        camera.SetOrthographic(true);
        camera.SetOrthographicSize(7.5f);
        camera.SetDepth(-2.0f);
        // Sets the highest bit as well as low ones, so a transfer that loses the top bit of the 32
        // would be noticed.
        camera.SetCullingMask(0x80000011u);
        camera.SetRenderingPath(kRenderPathDeferred);
        camera.SetTargetDisplay(1);
        camera.SetTargetEye(1);
        camera.SetHDR(true);
    }
};

TEST_F(CameraStoredFormTest, TreeListsTheNineteenFieldsAfterTheBehaviourPart)
{
    ManagerHandle<Camera> camera;
    TypeTree tree;
    GenerateTypeTree(*camera, tree, 0);
    TypeTreeIterator root = tree.Root();
    EXPECT_STREQ("Base", root.GetName());
    EXPECT_STREQ("Camera", root.GetType());
    // The current layout is version 2; OrthoCameraV1 below declares version 1 to count as older
    // data.
    EXPECT_EQ(2, root->m_Version);

    struct Field
    {
        const char* name;
        const char* type;
        int32_t byteSize;
        bool aligned;
    };
    // The first two rows are the behaviour part and the other 19 the camera's own. A PPtr takes 12
    // bytes: a 4-byte file ID and an 8-byte path ID. Alignment follows the last of a run of small
    // fields: m_HDR and m_OcclusionCulling share one padded group, so only the second carries the
    // flag.
    const Field expected[] = {
        {"m_GameObject", "PPtr<GameObject>", 12, false},
        {"m_Enabled", "UInt8", 1, true},
        {"m_ClearFlags", "unsigned int", 4, false},
        {"m_BackGroundColor", "ColorRGBA", 16, false},
        {"m_NormalizedViewPortRect", "Rectf", 16, false},
        {"near clip plane", "float", 4, false},
        {"far clip plane", "float", 4, false},
        {"field of view", "float", 4, false},
        {"orthographic", "bool", 1, true},
        {"orthographic size", "float", 4, false},
        {"m_Depth", "float", 4, false},
        {"m_CullingMask", "BitField", 4, false},
        {"m_RenderingPath", "int", 4, false},
        {"m_TargetTexture", "PPtr<RenderTexture>", 12, false},
        {"m_TargetDisplay", "int", 4, false},
        {"m_TargetEye", "int", 4, false},
        {"m_HDR", "bool", 1, false},
        {"m_OcclusionCulling", "bool", 1, true},
        {"m_StereoConvergence", "float", 4, false},
        {"m_StereoSeparation", "float", 4, false},
        {"m_StereoMirrorMode", "bool", 1, false},
    };
    TypeTreeIterator field = root.Children();
    for (const Field& f : expected)
    {
        // Fatal, because the checks after it would read through an iterator that has run past the
        // last child.
        ASSERT_FALSE(field.IsNull()) << f.name;
        EXPECT_STREQ(f.name, field.GetName());
        EXPECT_STREQ(f.type, field.GetType()) << f.name;
        EXPECT_EQ(f.byteSize, field->m_ByteSize) << f.name;
        EXPECT_EQ(f.aligned, (field->m_MetaFlag & kAlignBytesFlag) != 0) << f.name;
        field = field.Next();
    }
    // The list must also end here, so a field added to the camera fails this test until the table
    // gains a row.
    EXPECT_TRUE(field.IsNull());

    // The nested records' own shapes.
    TypeTreeIterator rect = root.Children();
    while (std::string(rect.GetName()) != "m_NormalizedViewPortRect")
        rect = rect.Next();
    EXPECT_EQ(2, rect->m_Version);
    // Continues from the rectangle and not from the first child, as the mask comes later in the
    // stored order.
    TypeTreeIterator mask = rect;
    while (std::string(mask.GetName()) != "m_CullingMask")
        mask = mask.Next();
    EXPECT_EQ(2, mask->m_Version);
    EXPECT_STREQ("m_Bits", mask.Children().GetName());
    EXPECT_EQ(0x400001u, mask.Children()->m_MetaFlag & 0x400001u);
    // Two siblings after the mask: m_RenderingPath, then m_TargetTexture, whose children show how
    // a PPtr is stored.
    TypeTreeIterator texture = mask.Next().Next();
    EXPECT_STREQ("m_FileID", texture.Children().GetName());
    EXPECT_STREQ("int", texture.Children().GetType());
    EXPECT_STREQ("m_PathID", texture.Children().Next().GetName());
    EXPECT_STREQ("SInt64", texture.Children().Next().GetType());
}

TEST_F(CameraStoredFormTest, ThreeReadsGiveTheWrittenCamera)
{
    ManagerHandle<Camera> camera;
    FillCamera(*camera);
    // Read, swapped read of the same data in the other byte order, versioned
    // read: each object writes the same bytes again.
    ExpectReadsReproduceWrite(*camera);

    ManagerHandle<Camera> read;
    // Equal bytes alone would not reveal a field that neither the write nor the read handles. The
    // getters are therefore compared with the values from FillCamera.
    ReadBytes<BinaryRead>(WriteObject(*camera), *read);
    EXPECT_EQ(kCameraClearSolidColor, read->GetClearFlags());
    EXPECT_EQ(ColorRGBAf(0.1f, 0.2f, 0.3f, 0.4f), read->GetBackgroundColor());
    EXPECT_EQ(Rectf(0.25f, 0.125f, 0.5f, 0.75f), read->GetNormalizedViewportRect());
    EXPECT_EQ(0.5f, read->GetNear());
    EXPECT_EQ(250.0f, read->GetFar());
    EXPECT_EQ(45.0f, read->GetFov());
    EXPECT_TRUE(read->GetOrthographic());
    EXPECT_EQ(7.5f, read->GetOrthographicSize());
    EXPECT_EQ(-2.0f, read->GetDepth());
    EXPECT_EQ(0x80000011u, read->GetCullingMask());
    // Asks for the stored path, because GetRenderingPath would answer with forward for this
    // orthographic camera.
    EXPECT_EQ(kRenderPathDeferred, read->GetStoredRenderingPath());
    EXPECT_EQ(1, read->GetTargetDisplay());
    EXPECT_EQ(1, read->GetTargetEye());
    EXPECT_TRUE(read->GetHDR());
}

// Data of an older editor: field 7 under its former name.
struct OrthoCameraV1
{
    bool orthographic = true;
    float size = 3.0f;
    // Gives the old record the camera's own type name, so its tree looks like that of a stored
    // Camera.
    static const char* GetTypeString() { return "Camera"; }
    template<class T> void Transfer(T& transfer)
    {
        transfer.SetVersion(1);
        transfer.Transfer(orthographic, "is ortho graphic");
        // The flag takes one byte; the alignment pads it so that the float after it starts on a
        // 4-byte boundary, as in the current layout.
        transfer.Align();
        transfer.Transfer(size, "orthographic size");
    }
};

TEST_F(CameraStoredFormTest, FormerOrthographicNameFillsTheFlagAndAbsentFieldsKeepTheirValues)
{
    OrthoCameraV1 stored;
    ManagerHandle<Camera> camera;
    // The old data has no near plane. A value set before the read shows that an absent field is
    // left alone and not reset to its default.
    camera->SetNear(2.0f);
    ReadOlderLayout(stored, *camera);
    EXPECT_TRUE(camera->GetOrthographic());
    EXPECT_EQ(3.0f, camera->GetOrthographicSize());
    EXPECT_EQ(2.0f, camera->GetNear());
}

// Only the path, stored 16 bits wide: the versioned read converts it.
struct PathCamera
{
    // Deliberately narrower than the camera's 4-byte int, so the value has to pass through one of
    // the conversions registered in SetUp.
    int16_t m_RenderingPath = 7;
    static const char* GetTypeString() { return "Camera"; }
    template<class T> void Transfer(T& transfer) { transfer.Transfer(m_RenderingPath, "m_RenderingPath"); }
};

TEST_F(CameraStoredFormTest, StoredPathSevenLoadsAsDeferred)
{
    // The loader repairs every object it read before it wakes it.
    ManagerHandle<Camera> camera;
    camera->SetRenderingPath(7);
    const std::vector<uint8_t> bytes = WriteObject(*camera);
    // Kind 0 is the plain binary read and kind 1 the versioned read guided by a tree. Both must
    // bring in the bad path unchanged.
    for (int kind = 0; kind < 2; ++kind)
    {
        ManagerHandle<Camera> read;
        if (kind == 0)
            ReadBytes<BinaryRead>(bytes, *read);
        else
        {
            TypeTree tree;
            // The tree comes from the camera that wrote the bytes and so describes exactly their
            // layout.
            GenerateTypeTree(*camera, tree, 0);
            ReadObjectVersioned(bytes, tree, *read);
        }
        // The read itself does not correct anything: 7 is still there. CheckConsistency does the
        // repair, so it has to run before the path is used.
        EXPECT_EQ(7, read->GetStoredRenderingPath());
        read->CheckConsistency();
        EXPECT_EQ(kRenderPathDeferred, read->GetStoredRenderingPath()) << kind;
    }

    PathCamera stored;
    ManagerHandle<Camera> converted;
    ReadOlderLayout(stored, *converted);
    converted->CheckConsistency();
    EXPECT_EQ(kRenderPathDeferred, converted->GetStoredRenderingPath());
}
}
