/*
 * Checks the tables that say which components a class requires, which it conflicts with and
 * whether a game object may hold several of it. Rules set on a base class must show up in the
 * lists of its derived classes, and classes without rules must give empty lists. The tables are
 * built on demand by the first query after a reset.
 */
#include <gtest/gtest.h>

#include <algorithm>

#include "Runtime/GameObject/ComponentRequirement.h"

namespace
{
bool Contains(const ClassIDList& list, ClassID classID)
{
    return std::find(list.begin(), list.end(), classID) != list.end();
}

TEST(ComponentRequirement, RulesReachDerivedClasses)
{
    // Starting without tables makes the first lookup build them, which the check on
    // AreComponentRequirementTablesBuilt confirms.
    ResetComponentRequirementTables();
    EXPECT_TRUE(Contains(GetRequiredComponents(kClassSpriteRenderer), kClassTransform));
    // ParticleSystemRenderer only through the rule on Renderer and its own.
    EXPECT_TRUE(Contains(GetRequiredComponents(kClassParticleSystemRenderer), kClassTransform));
    EXPECT_TRUE(AreComponentRequirementTablesBuilt());
    EXPECT_EQ(ClassIDList{kClassRectTransform}, GetRequiredComponents(kClassCanvas));
    EXPECT_EQ(ClassIDList{kClassCamera}, GetRequiredComponents(kClassFlareLayer));
    EXPECT_TRUE(GetRequiredComponents(kClassTransform).empty());

    const ClassIDList bodies2D = {kClassRigidbody, kClassCollider, 57, 75};
    EXPECT_EQ(bodies2D, GetConflictingComponents(kClassRigidbody2D));
    EXPECT_EQ(bodies2D, GetConflictingComponents(kClassBoxCollider2D));  // through Collider2D
    // The conflict is seen from both sides: the 2D lists name Rigidbody and Collider, and a 3D
    // collider names their 2D counterparts.
    EXPECT_EQ((ClassIDList{kClassRigidbody2D, kClassCollider2D, 230}), GetConflictingComponents(kClassBoxCollider));
    EXPECT_EQ((ClassIDList{33, 23}), GetConflictingComponents(kClassSpriteRenderer));
    // A class named by no rule, and IDs outside the registry.
    for (ClassID id : {ClassID(300), ClassID(-4), ClassID(5000)})
    {
        EXPECT_TRUE(GetConflictingComponents(id).empty()) << id;
        EXPECT_TRUE(GetRequiredComponents(id).empty()) << id;
        // A class without a rule may not be added twice; several instances need explicit
        // permission.
        EXPECT_FALSE(AllowsMultipleComponents(id)) << id;
    }
    // Unregistered classes get their entries too.
    EXPECT_EQ((ClassIDList{kClassTransform, 137}), GetRequiredComponents(183));
    EXPECT_TRUE(Contains(GetConflictingComponents(248), 248));
}

TEST(ComponentRequirement, MultipleInstances)
{
    struct Case
    {
        ClassID classID;
        bool allowed;
    };
    const Case cases[] = {{kClassAudioSource, true}, {kClassMonoBehaviour, true}, {kClassBoxCollider2D, true},
                          {kClassNetworkView, true}, {257, true},               {kClassTransform, false},
                          {kClassRigidbody2D, false}, {kClassCamera, false}};
    for (const Case& c : cases)
        EXPECT_EQ(c.allowed, AllowsMultipleComponents(c.classID)) << c.classID;
}
}
