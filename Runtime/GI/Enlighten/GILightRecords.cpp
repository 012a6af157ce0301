/*
 * Turns a light into one of three kit records and passes it on, either straight to the worker or
 * as a queued command. SendLightToGI drives this: FillGILightRecord rejects lights that send
 * nothing and fills the one member that the record's type names, taking colour, direction and
 * angles from the helpers, and the switch then sends that member.
 */
#include "Runtime/GI/Enlighten/GILightRecords.h"

#include <cmath>

#include "Runtime/GI/Enlighten/EnlightenRuntimeManager.h"
#include "Runtime/GI/Enlighten/HLRTManager.h"
#include "Runtime/Lighting/Light.h"
#include "Runtime/Math/ColorSpaceConversion.h"

namespace
{
Geo::GeoGuid AsGuid(const Hash128& hash)
{
    return Geo::GeoGuid{hash.u64[0], hash.u64[1]};
}

// The point and spot records store this pointer, so the table has to outlive them. It is null
// while there is no runtime manager.
const Enlighten::LightFalloffTable* SharedFalloffTable()
{
    EnlightenRuntimeManager* runtime = GetEnlightenRuntimeManager();
    return runtime != nullptr ? runtime->GetFalloffTable() : nullptr;
}
} // namespace

Geo::v128 GetLightGIDirection(const Light& light)
{
    const SharedLightData& data = light.GetLightData();
    if (data.type == kLightPoint)
        return Geo::v128{0, 0, 0, 0};
    Vector3f d = data.GetDirection();
    // A zero vector is passed on as it is, which avoids a division by zero.
    const float length = std::sqrt(d.x * d.x + d.y * d.y + d.z * d.z);
    if (length > 0.0f)
        d = Vector3f(d.x / length, d.y / length, d.z / length);
    return Geo::v128{d.x, d.y, d.z, 0.0f};
}

Geo::v128 GetLightGIColor(const Light& light)
{
    const SharedLightData& data = light.GetLightData();
    // Both factors go in before the curve: a channel of 1 with intensity 2 and bounce intensity
    // 0.25 becomes GammaToLinearSpace(0.5), about 0.214, while an alpha of 1 becomes 0.5.
    const float scale = data.intensity * light.GetBounceIntensity();
    return Geo::v128{GammaToLinearSpace(data.color.r * scale), GammaToLinearSpace(data.color.g * scale),
                     GammaToLinearSpace(data.color.b * scale), data.color.a * scale};
}

void GetSpotLightGIAngles(float spotAngle, float& cone, float& inner)
{
    const double twoPi = 6.283185307179586;
    cone = float(double(spotAngle) / 360.0 * twoPi);
    // Scales the tangent of the half angle, so on a facing plane the inner circle has 0.71875 of
    // the outer one's radius. For 60 degrees the cone is about 1.047 and the inner angle 2 *
    // atan(0.71875 * 0.577), about 0.787 radians.
    inner = float(2.0 * std::atan(0.71875 * std::tan(double(spotAngle) * 0.5 / 360.0 * twoPi)));
}

bool FillGILightRecord(const Light& light, const Enlighten::LightFalloffTable* falloff, GILightRecord& record)
{
    const SharedLightData& data = light.GetLightData();
    // Reset first so that a reused record does not keep an old type when the light is rejected.
    record.type = -1;
    if ((data.type != kLightSpot && data.type != kLightDirectional && data.type != kLightPoint) ||
        light.GetBounceIntensity() == 0.0f)
        return false;
    const Geo::v128 colour = GetLightGIColor(light);
    const Vector3f position = data.GetPosition();
    if (data.type == kLightDirectional)
    {
        record.type = Enlighten::kLightTypeDirectional;
        record.directional.m_Direction = GetLightGIDirection(light);
        record.directional.m_Colour = colour;
        record.directional.m_Index = -1;
    }
    else if (data.type == kLightPoint)
    {
        record.type = Enlighten::kLightTypePoint;
        record.point.m_Position = Geo::v128{position.x, position.y, position.z, 1.0f};
        record.point.m_Colour = colour;
        record.point.m_Index = 0;
        record.point.m_Radius = data.range;
        record.point.m_FalloffTable = falloff;
    }
    else
    {
        record.type = Enlighten::kLightTypeSpot;
        record.spot.m_Position = Geo::v128{position.x, position.y, position.z, 1.0f};
        record.spot.m_Direction = GetLightGIDirection(light);
        record.spot.m_Colour = colour;
        record.spot.m_Index = 0;
        record.spot.m_Radius = data.range;
        GetSpotLightGIAngles(data.spotAngle, record.spot.m_ConeAngle, record.spot.m_InnerAngle);
        record.spot.m_FalloffTable = falloff;
    }
    return true;
}

bool SendLightToGI(const Hash128& guid, const Light& light, HLRTManager* manager)
{
    if (manager == nullptr)
        return false;
    GILightRecord record;
    const int32_t type = light.GetLightData().type;
    if (!FillGILightRecord(light, type == kLightDirectional ? nullptr : SharedFalloffTable(), record))
        return false;
    const Geo::GeoGuid id = AsGuid(guid);
    Enlighten::MultithreadCpuWorker* worker = manager->GetWorker();
    // Without a worker thread the light is applied at once.
    switch (record.type)
    {
        case Enlighten::kLightTypeDirectional:
            // The immediate call and the queued command carry the same flags and numbers in a
            // different argument order, so a change to one has to be made in both. The first flag
            // is true here and false for point and spot lights.
            if (!manager->QueuesCommands())
            {
                worker->UpdateLight(id, &record.directional, 0, 1, true, true);
                return true;
            }
            return manager->EnqueueCommand(Enlighten::UpdateLightCommandGeneric<Enlighten::DirectionalLight>(
                record.directional, id, true, true, 0, 1));
        case Enlighten::kLightTypePoint:
            if (!manager->QueuesCommands())
            {
                worker->UpdateLight(id, &record.point, 0, 1, false, true);
                return true;
            }
            return manager->EnqueueCommand(
                Enlighten::UpdateLightCommandGeneric<Enlighten::PointLight>(record.point, id, false, true, 0, 1));
        // Spot lights alone get here, since a rejected light has already returned false above.
        default:
        {
            const Enlighten::UpdateLightCommandGeneric<Enlighten::Spotlight> command(record.spot, id, false, true, 0, 1);
            if (!manager->QueuesCommands())
            {
                command.Execute(worker);
                return true;
            }
            return manager->EnqueueCommand(command);
        }
    }
}
