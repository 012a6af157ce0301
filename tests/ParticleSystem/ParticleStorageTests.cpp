/*
 * Exercises the particle storage directly, with no particle system around it. Fill gives slots
 * values computed from their index, so after a swap or copy a value tells which slot it came from,
 * and ExpectEveryArrayAt checks that the arrays' lengths agree with the particle count and the
 * switches. The order of calls matters: an optional array has to be switched on before Fill for it
 * to receive the pattern, and switching it on afterwards gives the live particles default values
 * instead.
 */
#include <gtest/gtest.h>

#include "Runtime/ParticleSystem/ParticleSystemParticles.h"

namespace
{
// n particles whose every present array holds values derived from the index.
void Fill(ParticleSystemParticles& p, size_t n, float base)
{
    // Sizes the arrays first, because the loop writes by index and never appends.
    p.Resize(n);
    for (size_t i = 0; i < n; ++i)
    {
        // The base tells two storages apart: with base 100, slot 2 holds age 102 and X rotation
        // 102.5, which no slot of a small storage filled from 0 can hold.
        const float v = base + float(i);
        p.position[i] = Vector3f(v, v + 0.1f, v + 0.2f);
        p.velocity[i] = Vector3f(-v, 0, 0);
        p.animatedVelocity[i] = Vector3f(0, v, 0);
        p.rotation[i] = v * 2;
        p.size[i] = v * 3;
        p.color[i] = uint32_t(i) * 0x01010101u;
        p.randomSeed[i] = uint32_t(1000 + i);
        p.agePercent[i] = v;
        // The added 1 keeps the divisor off zero for slot 0 when base is 0.
        p.invStartLifetime[i] = 1.0f / (v + 1);
        if (p.usesAxisOfRotation)
            p.axisOfRotation[i] = Vector3f(0, 0, v);
        if (p.uses3DRotation)
        {
            p.rotationX[i] = v + 0.5f;
            p.rotationY[i] = v + 0.7f;
        }
        if (p.usesAngularVelocity)
        {
            p.angularVelocity[i] = v * 5;
            if (p.uses3DRotation)
            {
                p.angularVelocityX[i] = v * 6;
                p.angularVelocityY[i] = v * 7;
            }
        }
        if (p.usesEmitterVelocity)
            p.emitterVelocity[i] = Vector3f(v, v, v);
        // Accumulators lie ten apart, so a mix-up between them shows: slot 3 holds 3 in the first
        // and 13 in the second.
        for (int k = 0; k < p.emitAccumulatorCount; ++k)
            p.emitAccumulator[k][i] = v + 10 * float(k);
    }
}

// An optional array must be empty while its switch is off, not merely unused. The X and Y spins
// need two switches, angular velocity and 3D rotation. Accumulators at or past the count are not
// looked at, since they may keep an older length.
void ExpectEveryArrayAt(const ParticleSystemParticles& p, size_t n)
{
    EXPECT_EQ(n, p.GetParticleCount());
    for (size_t size : {p.velocity.size(), p.animatedVelocity.size(), p.rotation.size(), p.size.size(), p.color.size(),
                        p.randomSeed.size(), p.agePercent.size(), p.invStartLifetime.size()})
        EXPECT_EQ(n, size);
    EXPECT_EQ(p.usesAxisOfRotation ? n : 0, p.axisOfRotation.size());
    EXPECT_EQ(p.uses3DRotation ? n : 0, p.rotationX.size());
    EXPECT_EQ(p.uses3DRotation ? n : 0, p.rotationY.size());
    EXPECT_EQ(p.usesAngularVelocity ? n : 0, p.angularVelocity.size());
    EXPECT_EQ(p.usesAngularVelocity && p.uses3DRotation ? n : 0, p.angularVelocityX.size());
    EXPECT_EQ(p.usesEmitterVelocity ? n : 0, p.emitterVelocity.size());
    for (int k = 0; k < p.emitAccumulatorCount; ++k)
        EXPECT_EQ(n, p.emitAccumulator[k].size());
}
} // namespace

TEST(ParticleStorage, ANewStorageIsEmptyWithOneReference)
{
    ParticleSystemParticles p;
    ExpectEveryArrayAt(p, 0);
    EXPECT_EQ(1, p.GetReferenceCount());
    EXPECT_FALSE(p.usesAxisOfRotation || p.usesAngularVelocity || p.uses3DRotation || p.usesEmitterVelocity ||
                 p.GetUsesCollisionEvents());
    EXPECT_EQ(0, p.GetEmitAccumulatorCount());
    EXPECT_EQ(0, p.GetCurrentCollisionEventList());
    // AddReference returns the new count, and ReleaseReference returns true when the last
    // reference goes. The storage is a local variable here, so the release may report that but
    // must not free the object.
    EXPECT_EQ(2, p.AddReference());
    EXPECT_FALSE(p.ReleaseReference());
    EXPECT_TRUE(p.ReleaseReference());
}

TEST(ParticleStorage, SwitchingArraysOnFillsThemForTheLiveParticles)
{
    ParticleSystemParticles p;
    Fill(p, 3, 0);

    p.SetUsesAxisOfRotation();
    for (size_t i = 0; i < 3; ++i)
        EXPECT_EQ(Vector3f(0, 1, 0), p.axisOfRotation[i]);
    p.axisOfRotation[1] = Vector3f(5, 5, 5);
    p.SetUsesAxisOfRotation(); // a second switch resets
    EXPECT_EQ(Vector3f(0, 1, 0), p.axisOfRotation[1]);

    p.SetUsesAngularVelocity();
    EXPECT_EQ(3u, p.angularVelocity.size());
    EXPECT_TRUE(p.angularVelocityX.empty());
    p.angularVelocity[0] = 4.0f;
    p.SetUses3DRotation(); // after angular velocity: X and Y spins appear too
    ExpectEveryArrayAt(p, 3);
    for (size_t i = 0; i < 3; ++i)
    {
        EXPECT_EQ(0.0f, p.rotationX[i]);
        EXPECT_EQ(0.0f, p.angularVelocityX[i]);
        EXPECT_EQ(0.0f, p.angularVelocityY[i]);
        // Slot 0 was set to 4 just before the 3D switch, so a zero here shows that the switch
        // resets the existing spin as well as adding X and Y.
        EXPECT_EQ(0.0f, p.angularVelocity[i]);
    }

    p.SetUsesEmitterVelocity();
    EXPECT_EQ(Vector3f(), p.emitterVelocity[2]);
    ExpectEveryArrayAt(p, 3);
}

TEST(ParticleStorage, AccumulatorsAndEventListsFollowTheirCounts)
{
    ParticleSystemParticles p;
    Fill(p, 5, 0);
    p.SetEmitAccumulatorCount(2);
    ASSERT_EQ(2, p.GetEmitAccumulatorCount());
    for (int k = 0; k < 2; ++k)
    {
        ASSERT_EQ(5u, p.emitAccumulator[k].size());
        for (size_t i = 0; i < 5; ++i)
            EXPECT_EQ(0.0f, p.emitAccumulator[k][i]);
    }
    p.emitAccumulator[1][3] = 9.0f;
    p.SetEmitAccumulatorCount(1);
    EXPECT_EQ(1, p.GetEmitAccumulatorCount());
    EXPECT_EQ(5u, p.emitAccumulator[1].size()); // kept, only not counted
    // Resize follows the count: with one accumulator counted, the first grows to 7 while the
    // second stays at 5. An uncounted accumulator's length therefore can't be assumed to match the
    // particles.
    p.Resize(7);
    EXPECT_EQ(7u, p.emitAccumulator[0].size());
    EXPECT_EQ(5u, p.emitAccumulator[1].size());

    p.SetUsesCollisionEvents(true);
    p.GetCurrentCollisionEvents().push_back(ParticleCollisionEvent());
    // Switching on what is already on must keep the recorded event.
    p.SetUsesCollisionEvents(true);
    EXPECT_EQ(1u, p.GetCurrentCollisionEvents().size());
    // Flipping changes which list is current and leaves the event readable in list 0.
    p.FlipCollisionEventLists();
    EXPECT_EQ(1, p.GetCurrentCollisionEventList());
    EXPECT_EQ(1u, p.GetCollisionEvents(0).size());
    p.SetUsesCollisionEvents(false);
    // Capacity rather than size is checked, because switching off has to give the memory back and
    // not just clear the list.
    EXPECT_EQ(0u, p.GetCollisionEvents(0).capacity());
}

TEST(ParticleStorage, ReserveResizeSwapAndCopyTouchEveryPresentArray)
{
    ParticleSystemParticles p;
    p.SetUses3DRotation();
    p.SetUsesAngularVelocity();
    p.SetUsesAxisOfRotation();
    p.SetUsesEmitterVelocity();
    p.SetEmitAccumulatorCount(2);
    p.Reserve(100);
    EXPECT_GE(p.GetCapacity(), 100u);
    EXPECT_GE(p.angularVelocityY.capacity(), 100u);
    EXPECT_GE(p.emitAccumulator[1].capacity(), 100u);
    EXPECT_EQ(0u, p.GetParticleCount());

    Fill(p, 4, 0);
    ExpectEveryArrayAt(p, 4);
    p.Swap(1, 1);
    EXPECT_EQ(1.0f, p.agePercent[1]);
    // Slot 0 now holds what Fill wrote for index 3: Y spin 3 * 7 = 21, second accumulator 3 + 10 =
    // 13, seed 1000 + 3.
    p.Swap(0, 3);
    EXPECT_EQ(3.0f, p.agePercent[0]);
    EXPECT_EQ(Vector3f(0, 0, 3), p.axisOfRotation[0]);
    EXPECT_EQ(21.0f, p.angularVelocityY[0]);
    EXPECT_EQ(13.0f, p.emitAccumulator[1][0]);
    EXPECT_EQ(0.0f, p.agePercent[3]);
    EXPECT_EQ(1003u, p.randomSeed[0]);

    p.Copy(2, 2);
    EXPECT_EQ(2.0f, p.agePercent[2]);
    // The destination comes first. Slot 0 carries index 3's values since the swap, so slot 1
    // receives age 3 and X rotation 3.5, and the source keeps its own.
    p.Copy(1, 0);
    EXPECT_EQ(3.0f, p.agePercent[1]);
    EXPECT_EQ(3.0f, p.agePercent[0]);
    EXPECT_EQ(Vector3f(3, 3, 3), p.emitterVelocity[1]);
    EXPECT_EQ(3.5f, p.rotationX[1]);
}

TEST(ParticleStorage, CopyFromArraysAppendsBehindTheLiveParticles)
{
    ParticleSystemParticles main, staging;
    for (ParticleSystemParticles* p : {&main, &staging})
    {
        p->SetUses3DRotation();
        p->SetUsesAxisOfRotation();
        p->SetEmitAccumulatorCount(1);
    }
    Fill(main, 2, 0);
    Fill(staging, 3, 100);

    ParticleSystemParticles empty;
    main.CopyFromArrays(empty, 2, true, true);
    ExpectEveryArrayAt(main, 2);

    // The caller makes room before copying: 2 live particles plus 3 staged ones need 5 slots, and
    // the offset 2 is the first free one.
    main.Resize(5);
    main.CopyFromArrays(staging, 2, true, true);
    ExpectEveryArrayAt(main, 5);
    EXPECT_EQ(1.0f, main.agePercent[1]);
    EXPECT_EQ(100.0f, main.agePercent[2]);
    // Slot 4 is the staging storage's slot 2: 100 + 2 + 0.5.
    EXPECT_EQ(102.5f, main.rotationX[4]);
    EXPECT_EQ(Vector3f(0, 0, 101), main.axisOfRotation[3]);
    EXPECT_EQ(102.0f, main.emitAccumulator[0][4]);

    // A source lacking an array this storage keeps gives that array's
    // switched-on value; nothing is read past the source.
    ParticleSystemParticles plain;
    Fill(plain, 2, 50);
    main.Resize(7);
    main.CopyFromArrays(plain, 5, true, true);
    EXPECT_EQ(0.0f, main.rotationX[6]);
    EXPECT_EQ(Vector3f(0, 1, 0), main.axisOfRotation[6]);
    EXPECT_EQ(0.0f, main.emitAccumulator[0][5]);
    EXPECT_EQ(51.0f, main.agePercent[6]);
    // Without the flags the optional arrays are left alone.
    main.axisOfRotation[5] = Vector3f(7, 7, 7);
    main.CopyFromArrays(plain, 5, false, false);
    EXPECT_EQ(Vector3f(7, 7, 7), main.axisOfRotation[5]);
    // Slots past the end are never written.
    main.CopyFromArrays(staging, 6, true, true);
    EXPECT_EQ(100.0f, main.agePercent[6]);
    ExpectEveryArrayAt(main, 7);
}
