#pragma once
// Where each piece of engine text came from in the program's own statement, so that an
// error position reported by the engine points into the text the program wrote.

#include <vector>

namespace kalmor::db {

class PositionMap {
public:
    // A piece copied from the original text.
    void addVerbatim(int engineStart, int originalStart, int length);
    // A piece written by the layer, standing for one place of the original text.
    void addSynthetic(int engineStart, int length, int originalPosition);
    // Shifts the map behind a synthetic prefix of that length.
    void prepend(int length, int originalPosition);
    // The original position of an engine-text position (QString indices).
    int toOriginal(int enginePosition) const;

private:
    struct Segment { int engineStart; int originalStart; int length; bool verbatim; };
    std::vector<Segment> m_segments;
};

} // namespace kalmor::db
