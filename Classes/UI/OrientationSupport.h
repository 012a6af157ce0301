#pragma once
// Orientation arithmetic of the view controllers: the rotation that shows
// the interface in an orientation, the orientation a rotation leads to, and
// the bounds a view takes when it is turned.
//
// Interface orientations: 0 not yet known, 1 portrait, 2 portrait upside
// down, 3 landscape right (the engine's landscape left: the device is
// turned the other way than the interface), 4 landscape left. The engine's
// screen orientations 1-4 carry over as the same numbers.
//
// Transforms are 2x3 affine matrices acting on row vectors,
// (x, y, 1) * [a b; c d; tx ty]; Concat(t1, t2) applies t1 first.

#include <cstdint>

struct AffineTransform
{
    double a = 1.0, b = 0.0, c = 0.0, d = 1.0, tx = 0.0, ty = 0.0;
};

AffineTransform AffineTransformMakeRotation(double angle);
AffineTransform AffineTransformConcat(const AffineTransform& first, const AffineTransform& second);
// A singular transform has no inverse and comes back unchanged.
AffineTransform AffineTransformInvert(const AffineTransform& t);

// The value when it is 0-4, else 1.
int32_t ConvertToInterfaceOrientation(int32_t engineOrientation);
int32_t ConvertToScreenOrientation(int32_t interfaceOrientation);
// 2 turns by pi, 3 by +pi/2, 4 by -pi/2; anything else is the identity.
AffineTransform TransformForOrientation(int32_t orientation);
// Undoes the rotation of one orientation and applies that of the other.
AffineTransform TransformBetweenOrientations(int32_t from, int32_t to);
// The orientation reached from the given one through a rotation by a
// multiple of a quarter turn. A transform that is no such rotation is
// logged as an error and leaves the orientation as it was, as does an
// orientation outside 1-4.
int32_t OrientationAfterTransform(int32_t orientation, const AffineTransform& transform);

struct ViewSize
{
    double width = 0.0;
    double height = 0.0;
};
// The size of a view's bounds once its transform changes from current to
// next: a quarter turn swaps width and height, a half turn keeps them.
ViewSize OrientedViewSize(const ViewSize& previous, const AffineTransform& current, const AffineTransform& next);
