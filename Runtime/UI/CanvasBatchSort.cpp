// Depth and drawing order of a canvas's batch entries.
//
// Each flat entry is given the lowest depth that keeps it above every
// earlier entry it overlaps, or the same depth as the topmost one when the
// two can share a draw call; sorting by depth, then material and texture,
// then groups what can be drawn together without changing what is seen.
// Overlaps are searched in a grid of 120-unit cells, so an entry is only
// compared with the entries in the cells it covers. Entries that are not
// flat, and nested canvases, are barriers: each takes a depth of its own
// above everything before it, and the grid starts over after them.
#include <algorithm>
#include <cmath>
#include <utility>

#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/UI/CanvasBatchData.h"

namespace UI
{
namespace
{
const double kCellSize = 120.0;
// An entry covering more cells than this (or with a rectangle that is not
// finite) is drawn as a barrier: a damaged matrix or a huge world-space
// element must not make the overlap search walk millions of cells.
const double kMaxGridCells = 16384.0;
const double kMaxCellIndex = 1 << 28;
const float kClipTolerance = 0.000001f;

struct CellRange
{
    int32_t i0, i1, j0, j1;
};

// The cells an entry covers; false when it cannot go into the grid.
bool GetCellRange(const CanvasBatchEntry& entry, CellRange& range)
{
    const double minX = entry.rect.x, minY = entry.rect.y;
    const double maxX = -double(entry.rect.z), maxY = -double(entry.rect.w);
    const double i0 = std::floor(minX / kCellSize), i1 = std::ceil(maxX / kCellSize) - 1.0;
    const double j0 = std::floor(minY / kCellSize), j1 = std::ceil(maxY / kCellSize) - 1.0;
    // Each comparison fails for NaN, so a NaN corner lands here too.
    if (!(std::fabs(i0) < kMaxCellIndex && std::fabs(i1) < kMaxCellIndex && std::fabs(j0) < kMaxCellIndex &&
          std::fabs(j1) < kMaxCellIndex))
        return false;
    if (i1 >= i0 && j1 >= j0 && (i1 - i0 + 1.0) * (j1 - j0 + 1.0) > kMaxGridCells)
        return false;
    range = CellRange{int32_t(i0), int32_t(i1), int32_t(j0), int32_t(j1)};
    return true;
}

bool Overlaps(const CanvasBatchEntry& e, const CanvasBatchEntry& other)
{
    // Strict: rectangles that only touch at an edge do not overlap.
    return e.negatedRect.x > other.rect.x && e.negatedRect.y > other.rect.y && e.negatedRect.z > other.rect.z &&
           e.negatedRect.w > other.rect.w;
}

// Cells of (entry, depth) lists in an open-addressing table. Emptying the
// grid at a barrier only moves the stamp on.
class CellGrid
{
public:
    struct Node
    {
        int32_t entry;
        int32_t depth;
        int32_t next;
    };
    struct Cell
    {
        int32_t i, j;
        int32_t head, tail;
        uint32_t stamp;
    };

    CellGrid() : m_Cells(kMemTempJobAlloc), m_Nodes(kMemTempJobAlloc) {}

    void Clear()
    {
        ++m_Stamp;
        m_Used = 0;
        m_Nodes.clear();
    }
    // Room for extra more cells without moving any.
    void Reserve(uint32_t extra)
    {
        const size_t needed = size_t(m_Used + extra) * 2;
        if (needed <= m_Cells.size())
            return;
        size_t capacity = m_Cells.empty() ? 64 : m_Cells.size();
        while (capacity < needed)
            capacity *= 2;
        dynamic_array<Cell> old(std::move(m_Cells));
        m_Cells.resize_initialized(capacity, Cell{0, 0, -1, -1, 0});
        const uint32_t stamp = m_Stamp;
        m_Used = 0;
        for (const Cell& cell : old)
            if (cell.stamp == stamp)
                *Insert(cell.i, cell.j) = cell;
    }
    // The cell, made empty when new. Reserve first: no cell moves then.
    Cell* FindOrInsert(int32_t i, int32_t j) { return Insert(i, j); }
    const Node& GetNode(int32_t node) const { return m_Nodes[size_t(node)]; }
    void Append(Cell& cell, int32_t entry, int32_t depth)
    {
        const int32_t node = int32_t(m_Nodes.size());
        m_Nodes.push_back(Node{entry, depth, -1});
        if (cell.tail >= 0)
            m_Nodes[size_t(cell.tail)].next = node;
        else
            cell.head = node;
        cell.tail = node;
    }

private:
    Cell* Insert(int32_t i, int32_t j)
    {
        const size_t mask = m_Cells.size() - 1;
        size_t slot = (uint32_t(i) * 73856093u ^ uint32_t(j) * 19349663u) & mask;
        while (m_Cells[slot].stamp == m_Stamp && (m_Cells[slot].i != i || m_Cells[slot].j != j))
            slot = (slot + 1) & mask;
        if (m_Cells[slot].stamp != m_Stamp)
        {
            ++m_Used;
            m_Cells[slot] = Cell{i, j, -1, -1, m_Stamp};
        }
        return &m_Cells[slot];
    }

    dynamic_array<Cell> m_Cells;
    dynamic_array<Node> m_Nodes;
    uint32_t m_Used = 0;
    uint32_t m_Stamp = 1;
};
}

bool CanBatch(const CanvasBatchEntry& a, const CanvasBatchEntry& b)
{
    if (!b.flat || b.nestedCanvas)
        return false;
    if (a.material != b.material || a.rectClipping != b.rectClipping || a.texture != b.texture ||
        a.alphaTexture != b.alphaTexture)
        return false;
    if (!a.rectClipping)
        return true;
    return std::fabs(a.clipRect.x - b.clipRect.x) <= kClipTolerance &&
           std::fabs(a.clipRect.y - b.clipRect.y) <= kClipTolerance &&
           std::fabs(a.clipRect.width - b.clipRect.width) <= kClipTolerance &&
           std::fabs(a.clipRect.height - b.clipRect.height) <= kClipTolerance;
}

void SortCanvasBatchEntries(const CanvasBatchEntry* entries, CanvasBatchEntry* output, int32_t count,
                            int32_t* depths)
{
    if (count <= 0)
        return;
    dynamic_array<CanvasBatchSortKey> keys(kMemTempJobAlloc);
    keys.resize_uninitialized(size_t(count));
    dynamic_array<CellGrid::Cell*> cells(kMemTempJobAlloc);
    CellGrid grid;

    int32_t maxDepth = 0;
    int32_t gridOffset = 0;
    bool afterBarrier = false;
    for (int32_t k = 0; k < count; ++k)
    {
        const CanvasBatchEntry& e = entries[k];
        CellRange range;
        int32_t depth;
        if (!e.flat || e.nestedCanvas || !GetCellRange(e, range))
        {
            depth = ++maxDepth;
            afterBarrier = true;
        }
        else
        {
            if (afterBarrier)
            {
                // Everything after a barrier is drawn above it.
                grid.Clear();
                gridOffset = maxDepth + 1;
                afterBarrier = false;
            }
            cells.clear();
            if (range.i1 >= range.i0 && range.j1 >= range.j0)
                grid.Reserve(uint32_t((range.i1 - range.i0 + 1) * (range.j1 - range.j0 + 1)));
            // The grid holds depths above the last barrier, so an entry that
            // batches with one stored there gets exactly its depth.
            int32_t relative = 0;
            for (int32_t i = range.i0; i <= range.i1; ++i)
            {
                for (int32_t j = range.j0; j <= range.j1; ++j)
                {
                    CellGrid::Cell* cell = grid.FindOrInsert(i, j);
                    cells.push_back(cell);
                    int32_t top = -1;
                    int32_t topDepth = -1;
                    for (int32_t node = cell->head; node >= 0; node = grid.GetNode(node).next)
                    {
                        const CellGrid::Node& stored = grid.GetNode(node);
                        if (stored.depth > topDepth && Overlaps(e, entries[stored.entry]))
                        {
                            top = stored.entry;
                            topDepth = stored.depth;
                        }
                    }
                    if (top >= 0)
                        relative = std::max(relative, CanBatch(entries[top], e) ? topDepth : topDepth + 1);
                }
            }
            for (CellGrid::Cell* cell : cells)
                grid.Append(*cell, k, relative);
            depth = relative + gridOffset;
            maxDepth = std::max(maxDepth, depth);
        }
        keys[size_t(k)] = CanvasBatchSortKey{k, depth, e.material, uint32_t(e.texture)};
        if (depths != nullptr)
            depths[k] = depth;
    }

    std::sort(keys.begin(), keys.end(), [](const CanvasBatchSortKey& a, const CanvasBatchSortKey& b) {
        if (a.depth != b.depth)
            return a.depth < b.depth;
        if (a.material != b.material)
            return a.material < b.material;
        if (a.texture != b.texture)
            return a.texture < b.texture;
        return a.index < b.index;
    });
    for (int32_t k = 0; k < count; ++k)
        output[k] = entries[keys[size_t(k)].index];
}
}  // namespace UI
