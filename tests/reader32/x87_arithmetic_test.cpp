// The scene's and the palette's arithmetic on the x87 unit, as the 32-bit
// Windows program computes it, against the same sources computed with SSE2,
// bit for bit. The SSE2 copy is built with its functions renamed (see
// CMakeLists.txt); inputs are the model's own faces and a fixed pseudo-random
// spread of triangles, vectors and window sizes.
#include "core/palette_math.h"
#include "scene/model.h"
#include "scene/projection.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>

void sse2TriangleNormal(const Triangle& triangle, Vector3& normal);
void sse2NormalizeInPlace(Vector3& vector);
OrthoBounds sse2OrthoBounds(int width, int height);
unsigned char sse2PaletteIntensity(unsigned int index, unsigned int shift, unsigned int bits);

namespace {

// A fixed sequence (64-bit linear congruential, upper bits), so every run
// checks the same cases.
struct Sequence {
    uint64_t state = 0x2545F4914F6CDD1Du;
    uint32_t next()
    {
        state = state * 6364136223846793005u + 1442695040888963407u;
        return static_cast<uint32_t>(state >> 32);
    }
    // A float with a random sign and mantissa and a binary exponent in
    // [-exponentRange, exponentRange], so sums and differences lose bits.
    float number(int exponentRange)
    {
        const uint32_t bits = next();
        const int exponent = static_cast<int>(bits % static_cast<uint32_t>(2 * exponentRange + 1)) - exponentRange;
        const uint32_t pattern = (next() & 0x807FFFFFu) | (static_cast<uint32_t>(127 + exponent) << 23);
        float value;
        std::memcpy(&value, &pattern, sizeof value);
        return value;
    }
    // A corner of the model moved by a few units in the last places.
    float near(float value) { return value + static_cast<float>(static_cast<int>(next() % 64u) - 32) * 0x1p-18f; }
};

bool sameBits(const Vector3& a, const Vector3& b) { return std::memcmp(&a, &b, sizeof a) == 0; }
bool sameBits(const OrthoBounds& a, const OrthoBounds& b) { return std::memcmp(&a, &b, sizeof a) == 0; }

::testing::AssertionResult sameNormal(const Triangle& t)
{
    Vector3 x87{}, sse2{};
    triangleNormal(t, x87);
    sse2TriangleNormal(t, sse2);
    if (sameBits(x87, sse2))
        return ::testing::AssertionSuccess();
    auto failure = ::testing::AssertionFailure() << "corners";
    for (const Vector3& c : t.corner)
        failure << " (" << c.x << ", " << c.y << ", " << c.z << ")";
    return failure << ": x87 (" << x87.x << ", " << x87.y << ", " << x87.z << "), SSE2 (" << sse2.x << ", "
                   << sse2.y << ", " << sse2.z << ")";
}

::testing::AssertionResult sameUnit(const Vector3& v)
{
    Vector3 x87 = v, sse2 = v;
    normalizeInPlace(x87);
    sse2NormalizeInPlace(sse2);
    if (sameBits(x87, sse2))
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "(" << v.x << ", " << v.y << ", " << v.z << "): x87 ("
                                         << x87.x << ", " << x87.y << ", " << x87.z << "), SSE2 (" << sse2.x << ", "
                                         << sse2.y << ", " << sse2.z << ")";
}

::testing::AssertionResult sameBounds(int width, int height)
{
    const OrthoBounds x87 = orthoBounds(width, height), sse2 = sse2OrthoBounds(width, height);
    if (sameBits(x87, sse2))
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << width << 'x' << height << ": x87 " << x87.left << ' '
                                         << x87.right << ' ' << x87.bottom << ' ' << x87.top << ", SSE2 "
                                         << sse2.left << ' ' << sse2.right << ' ' << sse2.bottom << ' ' << sse2.top;
}

// Stops a test after this many differences; one is already a failure.
const int reportLimit = 10;

} // namespace

TEST(X87Unit, RunsAtDoublePrecision)
{
    unsigned short control = 0;
    __asm__ volatile("fnstcw %0" : "=m"(control));
    EXPECT_EQ(control & 0x300, 0x200) << std::hex << "control word " << control;
    // Two half-ulp steps above 1 vanish one by one in double precision; with
    // 64 bits they add up to one ulp.
    volatile long double one = 1.0L, half = 0x1p-53L;
    long double sum = one;
    sum += half;
    sum += half;
    EXPECT_EQ(sum, one);
}

TEST(X87MatchesSse2, NormalsOfTheModelsFaces)
{
    for (const Triangle* face : {&baseFace, &waterFace, &rockFace, &grassFace})
        EXPECT_TRUE(sameNormal(*face));
}

TEST(X87MatchesSse2, NormalsOfTrianglesNearTheModelsAndAnywhere)
{
    Sequence random;
    const Triangle* faces[] = {&baseFace, &waterFace, &rockFace, &grassFace};
    int failures = 0;
    for (int i = 0; i < 200000 && failures < reportLimit; ++i) {
        Triangle t;
        if (i % 2 == 0) {
            t = *faces[i / 2 % 4];
            for (Vector3& c : t.corner)
                c = Vector3{random.near(c.x), random.near(c.y), random.near(c.z)};
        } else {
            const int range = i % 3 == 0 ? 60 : 8;
            for (Vector3& c : t.corner)
                c = Vector3{random.number(range), random.number(range), random.number(range)};
        }
        const ::testing::AssertionResult same = sameNormal(t);
        EXPECT_TRUE(same);
        failures += same ? 0 : 1;
    }
}

TEST(X87MatchesSse2, UnitVectors)
{
    Sequence random;
    int failures = 0;
    for (int i = 0; i < 200000 && failures < reportLimit; ++i) {
        const int range = i % 2 == 0 ? 60 : 8;
        const ::testing::AssertionResult same =
            sameUnit(Vector3{random.number(range), random.number(range), random.number(range)});
        EXPECT_TRUE(same);
        failures += same ? 0 : 1;
    }
}

TEST(X87MatchesSse2, ProjectionBounds)
{
    int failures = 0;
    for (int width = -1; width <= 700 && failures < reportLimit; ++width)
        for (int height = -1; height <= 700 && failures < reportLimit; ++height) {
            const ::testing::AssertionResult same = sameBounds(width, height);
            EXPECT_TRUE(same);
            failures += same ? 0 : 1;
        }
    Sequence random;
    for (int i = 0; i < 100000 && failures < reportLimit; ++i) {
        const ::testing::AssertionResult same =
            sameBounds(static_cast<int>(random.next() % 65536u), static_cast<int>(random.next() % 65536u));
        EXPECT_TRUE(same);
        failures += same ? 0 : 1;
    }
}

TEST(X87MatchesSse2, PaletteIntensities)
{
    for (unsigned int bits = 0; bits <= 9; ++bits)
        for (unsigned int shift = 0; shift <= 8; ++shift)
            for (unsigned int index = 0; index < 65536; index += index < 512 ? 1 : 97)
                ASSERT_EQ(paletteIntensity(index, shift, bits), sse2PaletteIntensity(index, shift, bits))
                    << index << ' ' << shift << ' ' << bits;
}
