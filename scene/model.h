// The tetrahedron: its corners, its faces in drawing order and the vector
// helpers that give the sides their normals.
#pragma once

// Handed to glNormal3fv and glVertex3fv, so exactly three packed floats.
struct Vector3 {
    float x, y, z;
};

// Corners in drawing order; the order fixes the winding and the normal's sign.
struct Triangle {
    Vector3 corner[3];
};

static_assert(sizeof(Vector3) == 3 * sizeof(float), "Vector3 is three packed floats");
static_assert(sizeof(Triangle) == 9 * sizeof(float), "Triangle is nine packed floats");

// Model coordinates: x right, y up, z towards the viewer at angles (0, 0).
// The origin lies halfway between the base plane and the apex.
inline constexpr Vector3 apex{0.0f, 24.48f, 0.0f};
inline constexpr Vector3 frontBaseCorner{0.0f, -24.48f, 34.66f};
inline constexpr Vector3 leftBaseCorner{-30.0f, -24.48f, -17.4f};
inline constexpr Vector3 rightBaseCorner{30.0f, -24.48f, -17.4f};

// Every face runs counter-clockwise seen from outside.
inline constexpr Triangle baseFace{{frontBaseCorner, leftBaseCorner, rightBaseCorner}};
inline constexpr Triangle waterFace{{frontBaseCorner, rightBaseCorner, apex}};
inline constexpr Triangle rockFace{{frontBaseCorner, apex, leftBaseCorner}};
inline constexpr Triangle grassFace{{leftBaseCorner, apex, rightBaseCorner}};

// The base faces away from the apex.
inline constexpr Vector3 baseNormal{0.0f, -1.0f, 0.0f};

// Texture coordinates (s, t) of corners 0, 1 and 2 of every face: the
// picture's centre at corner 0, its t = 1 edge from corner 1 to corner 2.
inline constexpr float faceTexCoords[3][2] = {{0.5f, 0.5f}, {0.0f, 1.0f}, {1.0f, 1.0f}};

// The unit normal of the side from which the corners run counter-clockwise;
// (0, 0, 0) for corners on one line.
void triangleNormal(const Triangle& triangle, Vector3& normal);

// Scales the vector to unit length; a zero vector stays zero.
void normalizeInPlace(Vector3& vector);
