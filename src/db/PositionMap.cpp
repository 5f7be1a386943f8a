/*
 * Records which ranges of the engine's text were copied from the program's statement and which
 * were written by the layer, then maps an engine position back to the original text; prepend
 * shifts every recorded segment behind a new leading synthetic one.
 */
#include "db/PositionMap.h"

#include <algorithm>

namespace kalmor::db {

void PositionMap::addVerbatim(int engineStart, int originalStart, int length)
{
    if (length > 0)
        m_segments.push_back({engineStart, originalStart, length, true});
}

void PositionMap::addSynthetic(int engineStart, int length, int originalPosition)
{
    if (length > 0)
        m_segments.push_back({engineStart, originalPosition, length, false});
}

int PositionMap::toOriginal(int enginePosition) const
{
    const Segment* best = nullptr;
    // The last segment in list order that starts at or before the position wins. For example, a
    // verbatim segment with engine 10, original 3 and length 5 maps 12 to 5 and maps 20 to 8,
    // because the offset is capped at the length.
    for (const Segment& segment : m_segments)
        if (segment.engineStart <= enginePosition)
            best = &segment;
    if (!best)
        return m_segments.empty() ? 0 : m_segments.front().originalStart;
    if (!best->verbatim)
        return best->originalStart;
    return best->originalStart + std::min(enginePosition - best->engineStart, best->length);
}

void PositionMap::prepend(int length, int originalPosition)
{
    for (Segment& segment : m_segments)
        segment.engineStart += length;
    m_segments.insert(m_segments.begin(), {0, originalPosition, length, false});
}

} // namespace kalmor::db
