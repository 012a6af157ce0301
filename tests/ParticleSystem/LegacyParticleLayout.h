/*
 * Describes an old stored layout as plain fields plus the code that transfers them. The outer
 * Transfer writes its own floats, then wraps itself in one small struct per module; each of these
 * holds only a reference and transfers the outer fields that belong to its module. The order of
 * the calls is the order in the stored data, so it must not change.
 */
#pragma once
// A stored ParticleSystem of class version 1, for tests and the fuzz seeds,
// in the layout of that version: the start delay as a float, the initial
// module's inherited velocity, burst minima without maxima, the collision
// response as floats, a cone shape.
#include <cstdint>

// The defaults are the test data. A test can change a field before writing, because the modules
// read the fields only during the transfer.
struct LegacyParticleSystem
{
    float lengthInSec = 4.0f;
    float startDelay = 2.5f;
    float inheritVelocity = 0.3f;
    uint16_t cnt0 = 5;
    uint8_t burstCount = 1;
    float dampen = 0.3f;
    int32_t shapeType = 4;

    struct Initial
    {
        // Bound by Initial{*this} during the outer Transfer, so the module must not outlive that
        // call.
        LegacyParticleSystem& s;
        static const char* GetTypeString() { return "InitialModule"; }
        template<class T> void Transfer(T& transfer)
        {
            // A local, not a field: it is written as true, and a value read into it is dropped.
            bool enabled = true;
            transfer.Transfer(enabled, "enabled");
            transfer.Align();
            transfer.SetVersion(1);
            transfer.Transfer(s.inheritVelocity, "inheritVelocity");
        }
    };
    struct Emission
    {
        LegacyParticleSystem& s;
        static const char* GetTypeString() { return "EmissionModule"; }
        template<class T> void Transfer(T& transfer)
        {
            bool enabled = true;
            transfer.Transfer(enabled, "enabled");
            transfer.Align();
            transfer.SetVersion(1);
            transfer.Transfer(s.cnt0, "cnt0");
            // Two bytes of cnt0 and one of the count leave the stream at an uneven position, which
            // the Align behind them fills up.
            transfer.Transfer(s.burstCount, "m_BurstCount");
            transfer.Align();
        }
    };
    struct Collision
    {
        LegacyParticleSystem& s;
        static const char* GetTypeString() { return "CollisionModule"; }
        template<class T> void Transfer(T& transfer)
        {
            bool enabled = true;
            transfer.Transfer(enabled, "enabled");
            transfer.Align();
            transfer.SetVersion(1);
            transfer.Transfer(s.dampen, "dampen");
        }
    };
    struct Shape
    {
        LegacyParticleSystem& s;
        static const char* GetTypeString() { return "ShapeModule"; }
        template<class T> void Transfer(T& transfer)
        {
            bool enabled = true;
            transfer.Transfer(enabled, "enabled");
            transfer.Align();
            transfer.SetVersion(1);
            transfer.Transfer(s.shapeType, "type");
        }
    };

    static const char* GetTypeString() { return "ParticleSystem"; }
    template<class T> void Transfer(T& transfer)
    {
        transfer.SetVersion(1);
        transfer.Transfer(lengthInSec, "lengthInSec");
        transfer.Transfer(startDelay, "startDelay");
        Initial initial{*this};
        transfer.Transfer(initial, "InitialModule");
        // The shape comes between the initial and the emission module; the structs above are
        // declared in a different order.
        Shape shape{*this};
        transfer.Transfer(shape, "ShapeModule");
        Emission emission{*this};
        transfer.Transfer(emission, "EmissionModule");
        Collision collision{*this};
        transfer.Transfer(collision, "CollisionModule");
    }
};

