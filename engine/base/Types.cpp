/*
 * Computes a rectangle's bounds from its four mapped corners, a transform's inverse from its
 * determinant, and a rotation matrix from the negated angle.
 */
#include "engine/base/Types.h"

#include <algorithm>

namespace stage {

Rect AffineTransform::apply(const Rect& r) const {
    Vec2 p[4] = {apply(Vec2{r.getMinX(), r.getMinY()}), apply(Vec2{r.getMaxX(), r.getMinY()}),
                 apply(Vec2{r.getMinX(), r.getMaxY()}), apply(Vec2{r.getMaxX(), r.getMaxY()})};
    float minX = p[0].x, maxX = p[0].x, minY = p[0].y, maxY = p[0].y;
    for (const Vec2& q : p) {
        minX = std::min(minX, q.x);
        maxX = std::max(maxX, q.x);
        minY = std::min(minY, q.y);
        maxY = std::max(maxY, q.y);
    }
    return {minX, minY, maxX - minX, maxY - minY};
}

AffineTransform AffineTransform::inverted() const {
    float det = a * d - b * c;
    if (det == 0.0f) return IDENTITY;
    float inv = 1.0f / det;
    // The last two terms are the old translation, negated and passed through the inverted linear
    // part, so that the two cancel.
    return {d * inv, -b * inv, -c * inv, a * inv, (c * ty - d * tx) * inv, (b * tx - a * ty) * inv};
}

AffineTransform AffineTransform::rotation(float degrees) {
    float r = -degreesToRadians(degrees);  // clockwise positive
    float cs = std::cos(r), sn = std::sin(r);
    // For 90 degrees cs is about 0 and sn is -1, so (1, 0) maps to (0, -1).
    return {cs, sn, -sn, cs, 0.0f, 0.0f};
}

}  // namespace stage
