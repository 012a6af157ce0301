/*
 * Creates, frees, copies and flags the records of an animation value set: values, masks and
 * weights. Counting the typed entries of a constant fixes the size of each part, and one
 * allocation then holds the record followed by its parts, so one deallocation frees it all. Masks
 * and weights come from the same counts, without bools, so one index finds the matching element in
 * each kind of record. Mask fills take advantage of the flags of a created mask lying back to
 * back.
 */
#include "Runtime/Director/Memory/ValueArrays.h"

#include <cassert>
#include <cstring>

namespace kinovar
{
namespace
{
struct ValuePartCounts
{
    uint32_t bools = 0, ints = 0, floats = 0, positions = 0, quaternions = 0, scales = 0;
};

// Two floats, a bool and a trigger give floats 2 and bools 2, as triggers share the bool part. An
// entry of any other type takes no space.
ValuePartCounts CountValueParts(const ValueArrayConstant& constant)
{
    ValuePartCounts counts;
    for (const ValueConstant& value : constant.m_ValueArray)
    {
        switch (value.m_Type)
        {
            case kValueFloat: ++counts.floats; break;
            case kValueInt: ++counts.ints; break;
            case kValueBool:
            case kValueTrigger: ++counts.bools; break;
            case kValuePosition: ++counts.positions; break;
            case kValueRotation: ++counts.quaternions; break;
            case kValueScale: ++counts.scales; break;
            default: break;
        }
    }
    return counts;
}

// An index of the caller's data inside its part (asserted: constants and
// maps arrive checked).
bool IndexInside(uint32_t index, uint32_t count)
{
    // With NDEBUG defined the assert vanishes, and the false result makes callers skip the element
    // rather than reach past the part.
    assert(index < count && "a value index past its part");
    return index < count;
}

// A record and its six parts in one block: the record, then each part at
// its element's alignment. An Animator's evaluation reads many records a
// frame, most with a few elements a part; a block per part put each part on
// cache lines of its own.
template<class T>
size_t PlanPart(size_t at, uint32_t count, size_t alignment)
{
    // Rounds up to the alignment, which must be a power of two: offset 50 at alignment 16 gives
    // (50 + 15) & ~15 = 64. Three 4-byte elements from there end at 76.
    at = (at + alignment - 1) & ~(alignment - 1);
    return at + size_t(count) * sizeof(T);
}

// Repeats the rounding of PlanPart and moves at past the part. Calls must follow the plan's order,
// counts and alignments, or the last parts could run past the block.
template<class T>
void PlacePart(uint8_t* base, size_t& at, BlobArray<T>& part, uint32_t count, const T& value, size_t alignment)
{
    at = (at + alignment - 1) & ~(alignment - 1);
    T* elements = reinterpret_cast<T*>(base + at);
    for (uint32_t i = 0; i < count; ++i)
        new (elements + i) T(value);
    part.count = count;
    // An empty part gets a null pointer instead of the address where its neighbour starts.
    part.data.Set(count != 0 ? elements : nullptr);
    at += size_t(count) * sizeof(T);
}

// Offsets are rounded relative to the block's start, so the block itself must be aligned as
// strictly as its strictest part, the 16-byte vectors.
constexpr size_t kRecordAlignment = 16;

// A record with parts of the counts, each element of a part its value;
// null when refused.
template<class Record, class Bool, class I, class F, class V>
Record* CreateRecord(const ValuePartCounts& counts, const Bool& boolValue, const I& intValue, const F& floatValue,
                     const V& position, const V& rotation, const V& scale, size_t scalarAlignment, size_t vectorAlignment,
                     memory::Allocator& allocator)
{
    // This first pass only adds up the size; the placing pass below retraces it part by part.
    size_t size = sizeof(Record);
    size = PlanPart<Bool>(size, counts.bools, alignof(Bool));
    size = PlanPart<I>(size, counts.ints, scalarAlignment);
    size = PlanPart<F>(size, counts.floats, scalarAlignment);
    size = PlanPart<V>(size, counts.positions, vectorAlignment);
    size = PlanPart<V>(size, counts.quaternions, vectorAlignment);
    size = PlanPart<V>(size, counts.scales, vectorAlignment);
    // This is the one allocation, so a refusal leaves nothing to undo.
    uint8_t* base = static_cast<uint8_t*>(allocator.Allocate(size, kRecordAlignment));
    if (base == nullptr)
        return nullptr;
    std::memset(base, 0, sizeof(Record));
    Record* record = new (base) Record();
    size_t at = sizeof(Record);
    PlacePart(base, at, record->m_BoolValues, counts.bools, boolValue, alignof(Bool));
    PlacePart(base, at, record->m_IntValues, counts.ints, intValue, scalarAlignment);
    PlacePart(base, at, record->m_FloatValues, counts.floats, floatValue, scalarAlignment);
    PlacePart(base, at, record->m_PositionValues, counts.positions, position, vectorAlignment);
    PlacePart(base, at, record->m_QuaternionValues, counts.quaternions, rotation, vectorAlignment);
    PlacePart(base, at, record->m_ScaleValues, counts.scales, scale, vectorAlignment);
    return record;
}

// The record's block, its parts with it.
template<class Record>
void DestroyParts(Record* record, memory::Allocator& allocator)
{
    // Null is accepted, so the result of a failed creation can be passed here. The allocator must
    // be the one that made the record.
    if (record != nullptr)
        allocator.Deallocate(record);
}

// A mask or weight record: no bool part, every element value.
template<class Record, class T>
Record* CreateFlags(const ValueArrayConstant& constant, const T& value, memory::Allocator& allocator)
{
    ValuePartCounts counts = CountValueParts(constant);
    counts.bools = 0;
    // Each part takes the element's own alignment, which leaves no gaps between one-byte flags: 2
    // int, 5 float and 3 position flags start at 0, 2 and 7 and form the run of 10 that OneRun
    // looks for.
    return CreateRecord<Record>(counts, value, value, value, value, value, value, alignof(T), alignof(T), allocator);
}

template<class Record, class Operation>
void ForEachFlagPart(Record& record, Operation operation)
{
    operation(record.m_IntValues);
    operation(record.m_FloatValues);
    operation(record.m_PositionValues);
    operation(record.m_QuaternionValues);
    operation(record.m_ScaleValues);
}

template<class Operation>
void ForEachFlagPair(ValueArrayMask& destination, const ValueArrayMask& source, Operation operation)
{
    operation(destination.m_IntValues, source.m_IntValues);
    operation(destination.m_FloatValues, source.m_FloatValues);
    operation(destination.m_PositionValues, source.m_PositionValues);
    operation(destination.m_QuaternionValues, source.m_QuaternionValues);
    operation(destination.m_ScaleValues, source.m_ScaleValues);
}

// Elements of a longer destination past the source's count keep their values, and surplus source
// elements are ignored, without an assert.
template<class T>
void CopyPrefix(const BlobArray<T>& source, BlobArray<T>& destination)
{
    const uint32_t count = source.count < destination.count ? source.count : destination.count;
    for (uint32_t i = 0; i < count; ++i)
        destination[i] = source[i];
}

// Walks the destination, so a shorter mask or source is an index error there, unlike in
// CopyPrefix, and the element stays unchanged.
template<class T>
void CopyWhereSet(const BlobArray<T>& source, BlobArray<T>& destination, const BlobArray<bool>& flags)
{
    for (uint32_t i = 0; i < destination.count; ++i)
    {
        if (IndexInside(i, flags.count) && flags[i] && IndexInside(i, source.count))
            destination[i] = source[i];
    }
}

template<class T>
void CopyElement(const BlobArray<T>& source, uint32_t sourceIndex, BlobArray<T>& target, uint32_t targetIndex)
{
    if (IndexInside(sourceIndex, source.count) && IndexInside(targetIndex, target.count))
        target[targetIndex] = source[sourceIndex];
}

// The value of entry s copied to entry t when both have one type.
void CopyMappedValue(const ValueConstant& s, const ValueArray& source, const ValueConstant& t, ValueArray& target)
{
    // Types must match exactly: a bool is not copied to a trigger, although both live in the bool
    // part.
    if (s.m_Type != t.m_Type)
        return;
    switch (t.m_Type)
    {
        case kValueFloat: CopyElement(source.m_FloatValues, s.m_Index, target.m_FloatValues, t.m_Index); break;
        case kValueInt: CopyElement(source.m_IntValues, s.m_Index, target.m_IntValues, t.m_Index); break;
        case kValueBool:
        case kValueTrigger: CopyElement(source.m_BoolValues, s.m_Index, target.m_BoolValues, t.m_Index); break;
        case kValuePosition: CopyElement(source.m_PositionValues, s.m_Index, target.m_PositionValues, t.m_Index); break;
        case kValueRotation:
            CopyElement(source.m_QuaternionValues, s.m_Index, target.m_QuaternionValues, t.m_Index);
            break;
        case kValueScale: CopyElement(source.m_ScaleValues, s.m_Index, target.m_ScaleValues, t.m_Index); break;
        default: break;
    }
}
}

// Starts out neutral: zero scalars and positions, identity rotations and scales of 1. Scalars are
// aligned to 4 bytes and vectors to 16. Returns null when the allocator refuses.
ValueArray* CreateValueArray(const ValueArrayConstant& constant, memory::Allocator& allocator)
{
    return CreateRecord<ValueArray>(CountValueParts(constant), false, int32_t(0), 0.0f, float4(0, 0, 0, 0),
                                    float4(0, 0, 0, 1), float4(1, 1, 1, 1), 4, 16, allocator);
}

void DestroyValueArray(ValueArray* values, memory::Allocator& allocator)
{
    DestroyParts(values, allocator);
}

// Elements are matched by their place in each part, so both arrays should share a layout; arrays
// of different constants need one of the mapped copies.
void CopyValueArray(const ValueArray& source, ValueArray& destination)
{
    CopyPrefix(source.m_BoolValues, destination.m_BoolValues);
    CopyPrefix(source.m_IntValues, destination.m_IntValues);
    CopyPrefix(source.m_FloatValues, destination.m_FloatValues);
    CopyPrefix(source.m_PositionValues, destination.m_PositionValues);
    CopyPrefix(source.m_QuaternionValues, destination.m_QuaternionValues);
    CopyPrefix(source.m_ScaleValues, destination.m_ScaleValues);
}

// The bool part is left alone, since created masks carry no flags for it.
void CopyValueArrayMasked(const ValueArray& source, ValueArray& destination, const ValueArrayMask& mask)
{
    CopyWhereSet(source.m_PositionValues, destination.m_PositionValues, mask.m_PositionValues);
    CopyWhereSet(source.m_QuaternionValues, destination.m_QuaternionValues, mask.m_QuaternionValues);
    CopyWhereSet(source.m_ScaleValues, destination.m_ScaleValues, mask.m_ScaleValues);
    CopyWhereSet(source.m_FloatValues, destination.m_FloatValues, mask.m_FloatValues);
    CopyWhereSet(source.m_IntValues, destination.m_IntValues, mask.m_IntValues);
}

// The map has one slot per target entry. With {2, -1, 0}, target 0 reads source 2, target 1 keeps
// its value and target 2 reads source 0. One source may serve several targets.
void CopyValueArrayByTargetMap(const ValueArrayConstant& sourceConstant, const ValueArray& source,
                               const ValueArrayConstant& targetConstant, ValueArray& target, const int32_t* map)
{
    for (uint32_t t = 0; t < targetConstant.m_ValueArray.count; ++t)
    {
        const int32_t s = map[t];
        // -1 is the normal case of no source and is tested first, so that it does not trip the
        // assert. Any other negative number wraps to a huge unsigned one and fails the range
        // check.
        if (s == -1 || !IndexInside(uint32_t(s), sourceConstant.m_ValueArray.count))
            continue;
        CopyMappedValue(sourceConstant.m_ValueArray[uint32_t(s)], source, targetConstant.m_ValueArray[t], target);
    }
}

// Here the map has one slot per source entry. If two sources name one target, the later one wins;
// targets that no slot names keep their values.
void CopyValueArrayBySourceMap(const ValueArrayConstant& sourceConstant, const ValueArray& source,
                               const ValueArrayConstant& targetConstant, ValueArray& target, const int32_t* map)
{
    for (uint32_t s = 0; s < sourceConstant.m_ValueArray.count; ++s)
    {
        const int32_t t = map[s];
        if (t == -1 || !IndexInside(uint32_t(t), targetConstant.m_ValueArray.count))
            continue;
        CopyMappedValue(sourceConstant.m_ValueArray[s], source, targetConstant.m_ValueArray[uint32_t(t)], target);
    }
}

ValueArrayMask* CreateValueArrayMask(const ValueArrayConstant& constant, memory::Allocator& allocator)
{
    return CreateFlags<ValueArrayMask>(constant, false, allocator);
}

void DestroyValueArrayMask(ValueArrayMask* mask, memory::Allocator& allocator)
{
    DestroyParts(mask, allocator);
}

namespace
{
// Flags a word at a time, the rest by halves: masks are filled and turned
// over several times per Animator per frame, mostly parts of a few flags,
// where a call into memset per part cost more than the flags.
template<class Word>
void Flags(uint8_t* bytes, uint32_t& i, uint32_t count, uint64_t pattern, bool invert)
{
    // i carries over between word sizes, so each size takes up where the larger one stopped: 15
    // flags go as 8, 4, 2 and 1.
    for (; i + sizeof(Word) <= count; i += uint32_t(sizeof(Word)))
    {
        Word word = Word(pattern);
        if (invert)
        {
            // Copied in and out because flags may start at any byte. The XOR with 1 in each byte
            // then swaps 0 and 1, which relies on flags being stored as exactly those values.
            std::memcpy(&word, bytes + i, sizeof(Word));
            word ^= Word(pattern);
        }
        std::memcpy(bytes + i, &word, sizeof(Word));
    }
}

// Every flag of count set to flag, or (invert) turned over.
void SetFlags(uint8_t* bytes, uint32_t count, bool flag, bool invert)
{
    // Inverting needs the pattern of ones whatever flag says, so flag has no effect then.
    const uint64_t pattern = flag || invert ? 0x0101010101010101ull : 0;
    uint32_t i = 0;
    Flags<uint64_t>(bytes, i, count, pattern, invert);
    Flags<uint32_t>(bytes, i, count, pattern, invert);
    Flags<uint16_t>(bytes, i, count, pattern, invert);
    Flags<uint8_t>(bytes, i, count, pattern, invert);
}

// The flags of every part when they lie one after another (a created
// mask's do): one run instead of five.
bool OneRun(ValueArrayMask& mask, uint8_t*& run, uint32_t& count)
{
    run = nullptr;
    count = 0;
    for (BlobArray<bool>* part : {&mask.m_IntValues, &mask.m_FloatValues, &mask.m_PositionValues, &mask.m_QuaternionValues,
                                  &mask.m_ScaleValues})
    {
        if (part->count == 0)
            continue;
        uint8_t* begin = reinterpret_cast<uint8_t*>(part->begin());
        // The next part must start exactly where the flags counted so far end. On false, run and
        // count cover just some of the parts and must not be used.
        if (run == nullptr)
            run = begin;
        else if (begin != run + count)
            return false;
        count += part->count;
    }
    // With no flags at all this is true with a null run and count 0, for which SetFlags writes
    // nothing.
    return true;
}

void SetMaskFlags(ValueArrayMask& mask, bool flag, bool invert)
{
    uint8_t* run;
    uint32_t count;
    if (OneRun(mask, run, count))
    {
        SetFlags(run, count, flag, invert);
        return;
    }
    // Gives the same result part by part, for masks whose parts do not lie in one run.
    ForEachFlagPart(mask, [flag, invert](BlobArray<bool>& part) {
        SetFlags(reinterpret_cast<uint8_t*>(part.begin()), part.count, flag, invert);
    });
}
}

void FillValueArrayMask(ValueArrayMask& mask, bool flag)
{
    SetMaskFlags(mask, flag, false);
}

void ClearValueArrayMask(ValueArrayMask& mask)
{
    FillValueArrayMask(mask, false);
}

// Both masks should come from one constant; a destination flag past the source's count asserts, or
// keeps its value without asserts.
void CopyValueArrayMask(ValueArrayMask& destination, const ValueArrayMask& source)
{
    ForEachFlagPair(destination, source, [](BlobArray<bool>& to, const BlobArray<bool>& from) {
        for (uint32_t i = 0; i < to.count; ++i)
        {
            if (IndexInside(i, from.count))
                to[i] = from[i];
        }
    });
}

// Can clear flags but not set them. A flag past the source's count is kept, not cleared.
void AndValueArrayMask(ValueArrayMask& destination, const ValueArrayMask& source)
{
    ForEachFlagPair(destination, source, [](BlobArray<bool>& to, const BlobArray<bool>& from) {
        for (uint32_t i = 0; i < to.count; ++i)
        {
            if (IndexInside(i, from.count))
                to[i] = to[i] && from[i];
        }
    });
}

// Turns a mask of written values into one of values not written; a second call restores it.
void InvertValueArrayMask(ValueArrayMask& mask)
{
    SetMaskFlags(mask, false, true);
}

ValueArrayWeight* CreateValueArrayWeight(const ValueArrayConstant& constant, memory::Allocator& allocator)
{
    return CreateFlags<ValueArrayWeight>(constant, 0.0f, allocator);
}

void DestroyValueArrayWeight(ValueArrayWeight* weights, memory::Allocator& allocator)
{
    DestroyParts(weights, allocator);
}

// Includes the int weights, where accumulation keeps the largest weight rather than a sum.
void FillValueArrayWeight(ValueArrayWeight& weights, float value)
{
    ForEachFlagPart(weights, [value](BlobArray<float>& part) {
        for (float& w : part)
            w = value;
    });
}
}
