/*
 * Checks the class registry, the registration callbacks and the packed header word of an object
 * against literal values or a second way of computing them. Ancestry answers from IsDerivedFrom
 * are compared with a walk along the base pointers of the RTTI records, and repeated or refused
 * registrations are observed through captured log text and later lookups. The tests look up
 * classes that must already be registered when they start, so they depend on the start-up done
 * before they run.
 */
#include "TestSupport.h"

#include <algorithm>
#include <string>
#include <vector>

#include "Runtime/BaseClasses/BaseObject.h"
#include "Runtime/BaseClasses/ClassRegistration.h"
#include "Runtime/BaseClasses/EditorExtension.h"
#include "Runtime/BaseClasses/GameManager.h"
#include "Runtime/BaseClasses/InstanceIDMap.h"

TEST(ObjectRegistry, IsDerivedFromAnswersFromTheMatrix)
{
    struct Case { ClassID derived; ClassID base; bool expected; };
    const Case cases[] = {
        {224, 4, true},   {224, 2, true},   {224, 18, true}, {224, 0, true}, {1, 2, false}, {2, 1, false},
        {4, 4, true},     {0, 0, true},     {28, 27, true},  {89, 27, true}, {28, 130, true}, {5, 6, true},
        {5, 9, true},     {104, 3, true},   {104, 6, false}, {114, 8, true}, {8, 114, false}, {61, 8, true},
        // Unregistered or out-of-range IDs derive from nothing.
        {7, 0, false},    {0, 7, false},    {230, 2, false}, {-1, 0, false}, {0, -1, false}, {327, 0, false},
        {0, 400, false},  {2147483647, 0, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.expected, IsDerivedFrom(c.derived, c.base)) << c.derived << " from " << c.base;
}

TEST(ObjectRegistry, MatrixAgreesWithTheBaseChainForEveryPair)
{
    for (ClassID derived = 0; derived < kClassIDCount; ++derived)
    {
        for (ClassID base = 0; base < kClassIDCount; ++base)
        {
            // The walk starts at the derived class's own record, so a registered class counts as
            // derived from itself. An unregistered base has no record, so the loop body never runs
            // and the expected answer is false.
            bool walked = false;
            const Object::RTTI* baseRTTI = Object::ClassIDToRTTI(base);
            for (const Object::RTTI* r = Object::ClassIDToRTTI(derived); r != nullptr && baseRTTI != nullptr; r = r->base)
                walked = walked || r == baseRTTI;
            ASSERT_EQ(walked, IsDerivedFrom(derived, base)) << derived << " from " << base;
        }
    }
}

TEST(ObjectRegistry, NameLookupsAreCaseSensitiveAndUnknownsAreEmpty)
{
    EXPECT_EQ(1, Object::StringToClassID("GameObject"));
    EXPECT_EQ(-1, Object::StringToClassID("gameobject"));
    EXPECT_EQ(-1, Object::StringToClassID(""));
    EXPECT_EQ(-1, Object::StringToClassID(nullptr));
    EXPECT_STREQ("", Object::ClassIDToString(7));
    EXPECT_STREQ("", Object::ClassIDToString(-5));
    EXPECT_EQ(nullptr, Object::ClassIDToRTTI(7));
    // 0 comes back both for the unregistered 7 and for class 0 itself, so this result alone cannot
    // tell the two apart.
    EXPECT_EQ(0, Object::GetSuperClassID(7));
    EXPECT_EQ(0, Object::GetSuperClassID(0));
    EXPECT_EQ(4, Object::GetSuperClassID(224));
}

TEST(ObjectRegistry, RegisteringAClassAgainKeepsTheFirstRecordSilently)
{
    const Object::RTTI* before = Object::ClassIDToRTTI(kClassEditorExtension);
    LogCapture capture;
    EditorExtension::RegisterClass();
    GlobalGameManager::RegisterClass();
    // A different name under a taken ID must change neither the stored record nor the name lookup,
    // and must log nothing.
    Object::RegisterClass(kClassEditorExtension, 0, "Other", 8, nullptr, true);
    EXPECT_EQ("", capture.Stop());
    EXPECT_EQ(before, Object::ClassIDToRTTI(kClassEditorExtension));
    EXPECT_STREQ("EditorExtension", before->className);
    EXPECT_EQ(-1, Object::StringToClassID("Other"));
}

TEST(ObjectRegistry, RegisteringAnIDOutsideTheSlotsIsRefused)
{
    LogCapture capture;
    // kClassIDCount is the first ID past the last slot, since the slots run from 0 to one below
    // it.
    Object::RegisterClass(kClassIDCount, 0, "TooHigh", 8, nullptr, true);
    Object::RegisterClass(-3, 0, "Negative", 8, nullptr, true);
    EXPECT_EQ(2, CountOccurrences(capture.Stop(), "outside the registry's range"));
    EXPECT_EQ(-1, Object::StringToClassID("TooHigh"));
}

TEST(ClassRegistration, DuplicateCallbacksLogTheUniquenessMessageOncePerExtraCall)
{
    // Re-adding the class's own callbacks leaves the table as it was.
    LogCapture capture;
    AddClassRegistrationCallbacks(kClassEditorExtension, &EditorExtension::RegisterClass, nullptr, nullptr, nullptr);
    AddClassRegistrationCallbacks(kClassEditorExtension, &EditorExtension::RegisterClass, nullptr, nullptr, nullptr);
    const std::string log = capture.Stop();
    EXPECT_EQ(2, CountOccurrences(log, "ClassID: 18 is already registered. ClassID's have to be unique"));
}

TEST(ObjectHeader, KeepsLabelClassAndFlagsInTheirBits)
{
    Object* object = Object::Produce(kClassTimeManager, 0, kMemTexture, kCreateObjectDefault);
    ASSERT_NE(nullptr, object);
    // The class ID starts at bit 21 and the label sits in the low bits: class ID 1 would add
    // 2097152. Comparing the whole word also shows that no flag bit is set on a new object.
    EXPECT_EQ((uint32_t(kClassTimeManager) << 21) | uint32_t(kMemTexture), object->GetHeaderWord());
    EXPECT_EQ(kMemTexture, object->GetMemoryLabel());
    EXPECT_EQ(kClassTimeManager, object->GetClassID());

    object->SetHideFlags(0xFF);  // only the low 6 bits are kept
    EXPECT_EQ(0x3F, object->GetHideFlags());
    object->SetIsPersistent(true);
    EXPECT_TRUE(object->IsPersistent());
    EXPECT_EQ(kMemTexture, object->GetMemoryLabel());
    EXPECT_EQ(kClassTimeManager, object->GetClassID());
    object->SetIsPersistent(false);
    object->SetHideFlags(0);
    // Clearing both flags must give back the exact word from creation, so no setter may leave a
    // bit behind.
    EXPECT_EQ((uint32_t(kClassTimeManager) << 21) | uint32_t(kMemTexture), object->GetHeaderWord());
    Object::DestroySingleObject(object);
}

