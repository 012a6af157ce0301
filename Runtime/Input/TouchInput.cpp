#include "Runtime/Input/TouchInput.h"

#include <atomic>
#include <cstring>

#include "Runtime/Input/SensorInput.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/ScreenManager/ScreenManager.h"

#if defined(TAVIX_SIMD_SSE2)
#include <emmintrin.h>
#endif

namespace
{
struct TouchSlot
{
    TouchRecord record;
    HostTouch* touch;
    uint32_t frameStamp;
    float lastTimestamp;
    int32_t pendingEndPhase;
};

enum { kMaxOverlayViews = 32 };

struct OverlaySet
{
    const void* views[kMaxOverlayViews];
    int32_t count;

    bool Contains(const void* view) const
    {
        for (int32_t i = 0; i < count; ++i)
            if (views[i] == view)
                return true;
        return false;
    }
    void Remove(const void* view)
    {
        for (int32_t i = 0; i < count; ++i)
            if (views[i] == view)
            {
                // Keep the registration order of the others.
                std::memmove(&views[i], &views[i + 1], size_t(count - i - 1) * sizeof(views[0]));
                --count;
                return;
            }
    }
    void Add(const void* view)
    {
        if (count == kMaxOverlayViews)
        {
            ErrorString("Too many overlay views registered");
            return;
        }
        views[count++] = view;
    }
};

TouchSlot s_Live[kMaxTouchCount];
TouchSlot s_Published[kMaxTouchCount];
int32_t s_LiveCount = 0;
int32_t s_PublishedCount = 0;
// Read by the acceleration queue on the sensor thread.
std::atomic<uint32_t> s_InputFrame{1};
OverlaySet s_IgnoredViews;
OverlaySet s_MainViewViews;

inline bool IsEndPhase(int32_t phase) { return phase == kTouchEnded || phase == kTouchCancelled; }

void Retain(HostTouch* touch)
{
    if (touch != nullptr)
        ++touch->retainCount;
}

void Release(HostTouch*& touch)
{
    if (touch != nullptr)
        --touch->retainCount;
    touch = nullptr;
}

void ResetSlotState(TouchSlot& slot, int32_t phase)
{
    slot.record.deltaX = slot.record.deltaY = 0.0f;
    slot.record.deltaTime = 0.0f;
    slot.record.tapCount = 0;
    slot.record.phase = phase;
    slot.pendingEndPhase = 0;
    slot.record.pressure = slot.record.maximumPossiblePressure = 1.0f;
    slot.record.altitudeAngle = slot.record.azimuthAngle = 0.0f;
}

// A slot that still follows this touch: not already ended in this frame, so
// a finger that lifted is never merged with a later use of the same object.
inline bool FollowsTouch(const TouchSlot& slot, const HostTouch* touch, uint32_t frame)
{
    return slot.touch == touch && !IsEndPhase(slot.pendingEndPhase) &&
           (slot.frameStamp < frame || !IsEndPhase(slot.record.phase));
}

int32_t FindSlot(const HostTouch* touch, uint32_t frame)
{
    // The slot found last time is the usual answer; any other slot holding
    // the touch has ended, so the hint never hides a better match.
    const int32_t hint = touch->tableSlot;
    if (hint >= 0 && hint < s_LiveCount && FollowsTouch(s_Live[hint], touch, frame))
        return hint;
    for (int32_t i = 0; i < s_LiveCount; ++i)
        if (FollowsTouch(s_Live[i], touch, frame))
            return i;
    return -1;
}

int32_t TakeFreeSlot(HostTouch* touch)
{
    for (int32_t i = 0; i < kMaxTouchCount; ++i)
        if (s_Live[i].touch == nullptr)
        {
            s_Live[i].touch = touch;
            Retain(touch);
            if (s_LiveCount < i + 1)
                s_LiveCount = i + 1;
            return i;
        }
    return -1;
}

struct ScreenSize
{
    float width, height;
};

ScreenSize CurrentScreenSize()
{
    const ScreenManager* screen = GetScreenManagerPtr();
    if (screen == nullptr)
        return {0.0f, 0.0f};
    return {float(screen->GetWidth()), float(screen->GetHeight())};
}

// Engine pixels, origin bottom-left, from a point in a view of that size
// (ProcessTouch does the same for two points in one register).
[[maybe_unused]] inline void Convert(const ScreenSize& screen, float x, float y, float w, float h, float& outX, float& outY)
{
    outX = w > 0.0f ? screen.width * (x / w) : 0.0f;
    outY = h > 0.0f ? screen.height * (1.0f - y / h) : 0.0f;
}

void ProcessTouch(HostTouch* touch, const ScreenSize& screen, uint32_t frame)
{
    if (s_IgnoredViews.Contains(touch->view))
        return;
    int32_t index = FindSlot(touch, frame);
    if (index < 0)
    {
        index = TakeFreeSlot(touch);
        if (index < 0)
        {
            ErrorString("Out of free touches!");
            return;
        }
    }
    touch->tableSlot = index;
    TouchSlot& slot = s_Live[index];
    const int32_t phase = touch->phase;
    if (phase == kTouchBegan)
    {
        slot.lastTimestamp = float(touch->timestamp);
        ResetSlotState(slot, phase);
    }
    else if (slot.frameStamp < frame)
        ResetSlotState(slot, phase);
    else if (phase == kTouchMoved && slot.record.phase == kTouchStationary)
        slot.record.phase = kTouchMoved;
    else if (IsEndPhase(phase))
    {
        // A touch that began in this same frame shows its began phase first.
        if (slot.record.phase != kTouchBegan)
            slot.record.phase = phase;
        else
            slot.pendingEndPhase = phase;
    }

    // Measured against its own view, or the main view for main-view overlays
    // and touches on the main view itself.
    float x = touch->x, y = touch->y, previousX = touch->previousX, previousY = touch->previousY;
    float width = touch->mainWidth, height = touch->mainHeight;
    if (touch->view != nullptr && !s_MainViewViews.Contains(touch->view))
    {
        x -= touch->viewX;
        y -= touch->viewY;
        previousX -= touch->viewX;
        previousY -= touch->viewY;
        width = touch->viewWidth;
        height = touch->viewHeight;
    }
    slot.record.type = touch->type;

    float engineX, engineY, previousEngineX, previousEngineY;
#if defined(TAVIX_SIMD_SSE2)
    // Both points in one register: one divide for the four quotients, each
    // lane the same operations as Convert.
    {
        const __m128 size = _mm_setr_ps(width, height, width, height);
        const __m128 quotients = _mm_div_ps(_mm_setr_ps(x, y, previousX, previousY), size);
        const __m128 yLanes = _mm_castsi128_ps(_mm_setr_epi32(0, -1, 0, -1));
        const __m128 flipped = _mm_or_ps(_mm_and_ps(yLanes, _mm_sub_ps(_mm_set1_ps(1.0f), quotients)),
                                         _mm_andnot_ps(yLanes, quotients));
        const __m128 scaled = _mm_mul_ps(flipped, _mm_setr_ps(screen.width, screen.height, screen.width, screen.height));
        alignas(16) float lanes[4];
        _mm_store_ps(lanes, _mm_and_ps(scaled, _mm_cmpgt_ps(size, _mm_setzero_ps())));
        engineX = lanes[0];
        engineY = lanes[1];
        previousEngineX = lanes[2];
        previousEngineY = lanes[3];
    }
#else
    Convert(screen, x, y, width, height, engineX, engineY);
    Convert(screen, previousX, previousY, width, height, previousEngineX, previousEngineY);
#endif
    slot.record.positionX = engineX;
    slot.record.positionY = engineY;
    slot.record.rawPositionX = x;
    slot.record.rawPositionY = y;
    slot.record.deltaX += engineX - previousEngineX;
    slot.record.deltaY += engineY - previousEngineY;
    slot.record.radius = touch->majorRadius;
    slot.record.radiusVariance = touch->majorRadiusTolerance;
    slot.record.tapCount = touch->tapCount;

    const double elapsed = touch->timestamp - double(slot.lastTimestamp);
    slot.record.deltaTime += float(elapsed > 0.0 ? elapsed : 0.0);
    slot.lastTimestamp = float(touch->timestamp);
    slot.frameStamp = frame;
    if (slot.record.deltaTime < 0.0f)
        slot.record.deltaTime = 0.0f;
    if (slot.lastTimestamp < 0.0f)
        slot.lastTimestamp = 0.0f;
}

uint32_t s_EventSerial = 0;

void ProcessTouchEvent(HostTouchSet touches, HostTouchSet allTouches)
{
    // Marks every listed touch, so the stale check below is one pass.
    const uint32_t serial = ++s_EventSerial;
    for (int32_t i = 0; i < allTouches.count; ++i)
        if (allTouches.touches[i] != nullptr)
            allTouches.touches[i]->listedInEvent = serial;

    const ScreenSize screen = CurrentScreenSize();
    const uint32_t frame = s_InputFrame.load(std::memory_order_relaxed);
    for (int32_t i = 0; i < touches.count; ++i)
        if (touches.touches[i] != nullptr)
            ProcessTouch(touches.touches[i], screen, frame);

    // A touch the host stopped reporting without an end would hold its slot
    // for ever: cancel it.
    for (int32_t i = 0; i < s_LiveCount; ++i)
    {
        TouchSlot& slot = s_Live[i];
        if (slot.touch == nullptr || IsEndPhase(slot.record.phase) || IsEndPhase(slot.pendingEndPhase))
            continue;
        if (slot.touch->listedInEvent != serial)
        {
            slot.record.phase = kTouchCancelled;
            ErrorString("Stale touch detected!");
        }
    }
}

// The published table shrinks to count; the slots past it let go of their
// touches, so the host may reuse them.
void ReleasePublishedFrom(int32_t count)
{
    for (int32_t i = count; i < s_PublishedCount; ++i)
        Release(s_Published[i].touch);
    s_PublishedCount = count;
}

// No slot at or past the used count holds a touch: only those below it can
// be the highest.
void UpdateLiveCount()
{
    int32_t count = s_LiveCount;
    while (count > 0 && s_Live[count - 1].touch == nullptr)
        --count;
    s_LiveCount = count;
}
}  // namespace

void TavixSendTouchesBegin(HostTouchSet touches, HostTouchSet allTouches) { ProcessTouchEvent(touches, allTouches); }
void TavixSendTouchesEnded(HostTouchSet touches, HostTouchSet allTouches) { ProcessTouchEvent(touches, allTouches); }
void TavixSendTouchesCancelled(HostTouchSet touches, HostTouchSet allTouches) { ProcessTouchEvent(touches, allTouches); }
void TavixSendTouchesMoved(HostTouchSet touches, HostTouchSet allTouches) { ProcessTouchEvent(touches, allTouches); }

void TavixRegisterOverlayView(const void* view, int32_t mode)
{
    s_IgnoredViews.Remove(view);
    s_MainViewViews.Remove(view);
    if (mode == 0)
        s_IgnoredViews.Add(view);
    else if (mode == 1)
        s_MainViewViews.Add(view);
}

void TavixUnregisterOverlayView(const void* view)
{
    s_IgnoredViews.Remove(view);
    s_MainViewViews.Remove(view);
}

void TavixInputInit()
{
    s_InputFrame.store(1, std::memory_order_relaxed);
    TavixResetTouches();
    TavixClearAccelerationQueue();
}

void TavixResetTouches()
{
    s_LiveCount = 0;
    s_PublishedCount = 0;
    for (TouchSlot* table : {s_Live, s_Published})
        for (int32_t i = 0; i < kMaxTouchCount; ++i)
        {
            TouchSlot& slot = table[i];
            Release(slot.touch);
            slot.record.fingerId = i;
            slot.frameStamp = 0;
            slot.record.phase = kTouchCancelled;
            slot.pendingEndPhase = 0;
        }
}

void TavixUpdateTouches()
{
    const int32_t count = s_LiveCount;
    const uint32_t frame = s_InputFrame.load(std::memory_order_relaxed);
    // The sensor thread reads the frame number; nothing else is published by it.
    s_InputFrame.store(frame + 1, std::memory_order_relaxed);
    if (count == 0)
        ReleasePublishedFrom(0);
    else
    {
        for (int32_t i = 0; i < count; ++i)
        {
            TouchSlot& slot = s_Live[i];
            if (slot.frameStamp >= frame || slot.touch == nullptr || IsEndPhase(slot.record.phase))
                continue;
            if (IsEndPhase(slot.pendingEndPhase))
            {
                slot.record.phase = slot.pendingEndPhase;
                slot.pendingEndPhase = 0;
            }
            else
                slot.record.phase = kTouchStationary;
            // Delta time stays: it measures since the touch last changed.
            slot.record.deltaX = slot.record.deltaY = 0.0f;
            slot.frameStamp = frame;
        }

        int32_t published = 0;
        for (int32_t i = 0; i < count; ++i)
        {
            const TouchSlot& slot = s_Live[i];
            if (slot.touch == nullptr)
                continue;
            TouchSlot& target = s_Published[published++];
            Retain(slot.touch);
            Release(target.touch);
            target = slot;
        }
        ReleasePublishedFrom(published);

        // Every slot now carries a stamp below the new frame: those that
        // ended (published once) or hold nothing are free again.
        for (int32_t i = 0; i < count; ++i)
        {
            TouchSlot& slot = s_Live[i];
            if (slot.touch == nullptr || IsEndPhase(slot.record.phase))
                Release(slot.touch);
        }
    }
    UpdateLiveCount();

    const TouchInputSeams& shell = Seam<TouchInputSeams>();
    if (shell.updateMouseFromTouches != nullptr)
        shell.updateMouseFromTouches(0);
    if (shell.updateGameControllers != nullptr)
        shell.updateGameControllers();
}

void TavixInputShutdown()
{
    TavixResetTouches();
    TavixClearAccelerationQueue();
}

int32_t TavixGetTouchCount() { return s_PublishedCount; }

const TouchRecord* TavixGetTouchRecord(int32_t index)
{
    // A negative index would read before the table.
    return index >= 0 && index < s_PublishedCount ? &s_Published[index].record : nullptr;
}

bool TavixGetTouch(int32_t index, TouchRecord* touch)
{
    const TouchRecord* published = TavixGetTouchRecord(index);
    if (published == nullptr || touch == nullptr)
        return false;
    *touch = *published;
    return true;
}

int32_t TavixGetActiveTouchCount()
{
    int32_t count = 0;
    for (int32_t i = 0; i < s_PublishedCount; ++i)
    {
        const TouchSlot& slot = s_Published[i];
        if (slot.touch != nullptr && !IsEndPhase(slot.record.phase) && slot.record.type != 1)
            ++count;
    }
    return count;
}

bool TavixIsMousePresent() { return false; }

uint32_t TavixGetInputFrame() { return s_InputFrame.load(std::memory_order_relaxed); }
