// Normals of the tetrahedron's sides and the two vector helpers.
#include "scene/model.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

Vector3 normalOf(const Triangle& triangle)
{
    Vector3 normal{9.f, 9.f, 9.f};
    triangleNormal(triangle, normal);
    return normal;
}

Vector3 centroid(const Triangle& t)
{
    return Vector3{(t.corner[0].x + t.corner[1].x + t.corner[2].x) / 3.f,
                   (t.corner[0].y + t.corner[1].y + t.corner[2].y) / 3.f,
                   (t.corner[0].z + t.corner[1].z + t.corner[2].z) / 3.f};
}

} // namespace

TEST(SideNormals, PointOutwardsWithTheExpectedDirections)
{
    struct Case { const char* name; Triangle face; Vector3 expected; } cases[] = {
        {"water", waterFace, {0.8169f, 0.3333f, 0.4707f}},
        {"rock", rockFace, {-0.8169f, 0.3333f, 0.4707f}},
        {"grass", grassFace, {0.f, 0.3349f, -0.9423f}},
    };
    for (const Case& c : cases) {
        const Vector3 n = normalOf(c.face);
        EXPECT_NEAR(n.x, c.expected.x, 1e-4) << c.name;
        EXPECT_NEAR(n.y, c.expected.y, 1e-4) << c.name;
        EXPECT_NEAR(n.z, c.expected.z, 1e-4) << c.name;
        EXPECT_NEAR(std::sqrt(n.x * n.x + n.y * n.y + n.z * n.z), 1.0, 1e-6) << c.name;
        // The origin lies inside, so an outward normal points away from it.
        const Vector3 m = centroid(c.face);
        EXPECT_GT(n.x * m.x + n.y * m.y + n.z * m.z, 0.f) << c.name;
    }
}

TEST(SideNormals, BaseNormalPointsAwayFromTheApexAndMatchesItsWinding)
{
    const Vector3 n = normalOf(baseFace);
    EXPECT_FLOAT_EQ(n.x, baseNormal.x);
    EXPECT_FLOAT_EQ(n.y, baseNormal.y);
    EXPECT_FLOAT_EQ(n.z, baseNormal.z);
    EXPECT_LT(baseNormal.y * (apex.y - frontBaseCorner.y), 0.f);
}

TEST(TriangleNormal, FollowsTheWindingAndIsZeroForCollinearCorners)
{
    struct Case { Triangle t; Vector3 expected; } cases[] = {
        {{{{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}}, {0, 0, 1}},
        {{{{0, 0, 0}, {0, 1, 0}, {1, 0, 0}}}, {0, 0, -1}},
        {{{{1, 2, 3}, {2, 4, 6}, {3, 6, 9}}}, {0, 0, 0}},
        {{{{5, 5, 5}, {5, 5, 5}, {5, 5, 5}}}, {0, 0, 0}},
    };
    for (const Case& c : cases) {
        const Vector3 n = normalOf(c.t);
        EXPECT_EQ(n.x, c.expected.x);
        EXPECT_EQ(n.y, c.expected.y);
        EXPECT_EQ(n.z, c.expected.z);
    }
}

TEST(TriangleNormal, KeepsANearlyFlatTriangleThroughExactDoubleProducts)
{
    // a = p0 - p1 = (0, 1 + 2^-12, 1 + 2^-11), b = p1 - p2 = (0, 1, 1 + 2^-12):
    // the x term (1 + 2^-12)^2 - (1 + 2^-11) is 2^-24 in double but
    // vanishes when the products are rounded to single precision.
    const float e12 = std::ldexp(1.f, -12), e11 = std::ldexp(1.f, -11);
    const Triangle t{{{0, 2 + e12, 2 + e11 + e12}, {0, 1, 1 + e12}, {0, 0, 0}}};
    const Vector3 n = normalOf(t);
    EXPECT_EQ(n.x, 1.f);
    EXPECT_EQ(n.y, 0.f);
    EXPECT_EQ(n.z, 0.f);
}

TEST(NormalizeInPlace, ScalesToUnitLengthInDoublePrecision)
{
    struct Case { Vector3 in, out; } cases[] = {
        {{3, 4, 0}, {0.6f, 0.8f, 0}},
        {{0, 0, -2}, {0, 0, -1}},
        {{0, 0, 0}, {0, 0, 0}},
        // Squares that overflow or underflow single precision.
        {{1e30f, 0, 0}, {1, 0, 0}},
        {{0, -1e-30f, 0}, {0, -1, 0}},
    };
    for (const Case& c : cases) {
        Vector3 v = c.in;
        normalizeInPlace(v);
        EXPECT_EQ(v.x, c.out.x) << c.in.x << ' ' << c.in.y << ' ' << c.in.z;
        EXPECT_EQ(v.y, c.out.y) << c.in.x << ' ' << c.in.y << ' ' << c.in.z;
        EXPECT_EQ(v.z, c.out.z) << c.in.x << ' ' << c.in.y << ' ' << c.in.z;
    }
}
