// A class of an area outside the build's class list (this test's), added
// with AddClassRegistration beside the list's classes (TestMain.cpp): it is
// registered after its base of another area and derives from it.
#include "TestSupport.h"

#include "Runtime/BaseClasses/ClassRegistration.h"
#include "Runtime/BaseClasses/InstanceIDMap.h"
#include "Runtime/GameObject/NamedObject.h"

namespace
{
const ClassID kClassTestAreaAsset = 250;

class TestAreaAsset : public NamedObject
{
    DECLARE_OBJECT_CLASS(TestAreaAsset, NamedObject, kClassTestAreaAsset)
public:
    TestAreaAsset(int32_t memoryLabel, int32_t creationMode) : NamedObject(memoryLabel, creationMode) {}
};
}

IMPLEMENT_OBJECT_CLASS(TestAreaAsset, false)

void RegisterTestAreaClasses()
{
    AddClassRegistration<TestAreaAsset>();
}

TEST(AreaRegistration, AnAreaClassIsRegisteredUnderItsBaseAndCastsToIt)
{
    const Object::RTTI* rtti = Object::ClassIDToRTTI(kClassTestAreaAsset);
    ASSERT_NE(nullptr, rtti);
    EXPECT_STREQ("TestAreaAsset", rtti->className);
    ASSERT_NE(nullptr, rtti->base);
    EXPECT_EQ(kClassNamedObject, rtti->base->classID);
    EXPECT_TRUE(IsDerivedFrom(kClassTestAreaAsset, kClassEditorExtension));
    EXPECT_FALSE(IsDerivedFrom(kClassTestAreaAsset, kClassComponent));

    Object* object = Object::Produce(kClassTestAreaAsset, 0, kMemBaseObject, kCreateObjectDefault);
    ASSERT_NE(nullptr, object);
    NamedObject* named = dynamic_object_cast<NamedObject>(object);
    ASSERT_NE(nullptr, named);
    named->SetName("asset");
    EXPECT_STREQ("asset", object->GetName());
    Object::DestroySingleObject(object);
}
