// The projection and the normals the scene hands to OpenGL, bit for bit as
// double arithmetic (SSE2) gives them, whatever precision the x87 unit was
// left at before the size or the frame: Linux starts a process at 64 bits,
// and a driver may leave 24 bits after any call. The arguments are caught on
// their way into Mesa (glOrtho and glNormal3fv wrapped at the link), and
// two calls that come before the arithmetic's results are handed on change
// the precision as a driver may: glLoadIdentity leaves 64 bits (as a
// driver's fninit would) and glCallList 24 bits (as drivers layered on
// Direct3D do). Not 24 bits before glOrtho: qemu's x87 rounds even a load of
// a double to the precision set, which the processor does not, and the
// compiler may carry the bounds to the call through the unit.
#include "core/app_state.h"
#include "core/opengl.h"
#include "scene/frame.h"
#include "scene/model.h"
#include "scene/projection.h"
#include "scene/render_state.h"
#include "tests/support/osmesa_context.h"

#include <gtest/gtest.h>

#include <cstring>
#include <sstream>
#include <vector>

namespace {

struct OrthoCall {
    double left, right, bottom, top, zNear, zFar;
};
std::vector<OrthoCall> orthoCalls;
std::vector<Vector3> normalCalls;

#if defined(__i386__) || defined(__x86_64__)
unsigned short controlWord()
{
    unsigned short control = 0;
    __asm__ volatile("fnstcw %0" : "=m"(control));
    return control;
}
void setControlWord(unsigned short control) { __asm__ volatile("fldcw %0" : : "m"(control)); }
#else
unsigned short controlWord() { return 0; }
void setControlWord(unsigned short) { }
#endif

const unsigned short precisionBits = 0x300, extendedPrecision = 0x300, singlePrecision = 0x000;
// Whether the wrapped calls change the precision, as a driver may.
bool driverActs = false;

void leaveAsADriverMay(unsigned short precision)
{
    if (driverActs)
        setControlWord(static_cast<unsigned short>((controlWord() & ~precisionBits) | precision));
}

}  // namespace

extern "C" {
void __real_glOrtho(GLdouble left, GLdouble right, GLdouble bottom, GLdouble top, GLdouble zNear, GLdouble zFar);
void __real_glNormal3fv(const GLfloat* normal);
void __real_glLoadIdentity();
void __real_glCallList(GLuint list);

void __wrap_glOrtho(GLdouble left, GLdouble right, GLdouble bottom, GLdouble top, GLdouble zNear, GLdouble zFar)
{
    orthoCalls.push_back({left, right, bottom, top, zNear, zFar});
    __real_glOrtho(left, right, bottom, top, zNear, zFar);
}

void __wrap_glNormal3fv(const GLfloat* normal)
{
    normalCalls.push_back({normal[0], normal[1], normal[2]});
    __real_glNormal3fv(normal);
}

void __wrap_glLoadIdentity()
{
    __real_glLoadIdentity();
    leaveAsADriverMay(extendedPrecision);
}

void __wrap_glCallList(GLuint list)
{
    __real_glCallList(list);
    leaveAsADriverMay(singlePrecision);
}
}

namespace {

// The precisions a process may be left at, as x87 precision-control bits.
struct Precision {
    const char* name;
    unsigned short bits;
};
const Precision leftAt[] = {{"64-bit (as Linux starts)", extendedPrecision},
                            {"24-bit (as a driver may leave it)", singlePrecision}};

// Runs the step with the unit at that precision, and the wrapped calls
// changing it, then puts back the test's own control word before
// anything is compared or printed.
template <typename Step> void runAt(const Precision& precision, Step step)
{
    const unsigned short own = controlWord();
    setControlWord(static_cast<unsigned short>((own & ~precisionBits) | precision.bits));
    driverActs = true;
    step();
    driverActs = false;
    setControlWord(own);
}

// Window sizes whose scaled bound, (80 x longer side) / shorter side, rounds
// otherwise at the x87's 64 bits than in double arithmetic (316 of the
// 8,390,656 sizes up to 4096 x 4096 do), with the double result.
struct SizeCase {
    int width, height;
    double bound;
};
const SizeCase differingSizes[] = {
    {2137, 2087, 0x1.47aaa033073cbp+6},  // the smallest such size
    {2087, 2137, 0x1.47aaa033073cbp+6},  // the same, upright
    {2051, 2944, 0x1.cb53c097c7155p+6},  // upright, 64 bits round it up
    {2248, 2231, 0x1.427038ea1557dp+6},  // 64 bits round it down
    {2063, 4059, 0x1.3acdbe3b50c89p+7},  // and down, near the largest
};

OrthoCall expectedOrtho(const SizeCase& size)
{
    if (size.width > size.height)
        return {-size.bound, size.bound, -80, 80, -80, 80};
    return {-80, 80, -size.bound, size.bound, -80, 80};
}

// The sides' unit normals in drawing order (water, rock, grass), as double
// arithmetic gives them from the model's corners.
const Vector3 sideNormals[3] = {
    {0x1.a24194p-1f, 0x1.5540cap-2f, 0x1.e20c0cp-2f},
    {-0x1.a24194p-1f, 0x1.5540cep-2f, 0x1.e20c0cp-2f},
    {0.0f, 0x1.56e8f2p-2f, -0x1.e27056p-1f},
};
const Triangle* const sideFaces[3] = {&waterFace, &rockFace, &grassFace};

bool sameBits(const OrthoCall& a, const OrthoCall& b) { return std::memcmp(&a, &b, sizeof a) == 0; }
bool sameBits(const Vector3& a, const Vector3& b) { return std::memcmp(&a, &b, sizeof a) == 0; }

// In hexadecimal, where the last bit shows.
::testing::AssertionResult sameOrtho(const OrthoCall& got, const OrthoCall& expected)
{
    if (sameBits(got, expected))
        return ::testing::AssertionSuccess();
    std::ostringstream text;
    text << std::hexfloat << "glOrtho(" << got.left << ", " << got.right << ", " << got.bottom << ", " << got.top
         << ", " << got.zNear << ", " << got.zFar << "), expected (" << expected.left << ", " << expected.right << ", "
         << expected.bottom << ", " << expected.top << ", " << expected.zNear << ", " << expected.zFar << ")";
    return ::testing::AssertionFailure() << text.str();
}

::testing::AssertionResult sameNormal(const Vector3& got, const Vector3& expected)
{
    if (sameBits(got, expected))
        return ::testing::AssertionSuccess();
    std::ostringstream text;
    text << std::hexfloat << "(" << got.x << ", " << got.y << ", " << got.z << "), expected (" << expected.x << ", "
         << expected.y << ", " << expected.z << ")";
    return ::testing::AssertionFailure() << text.str();
}

class ScenePrecision : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(openOffscreenContext(offscreen, 64, 64));
        appState = AppState {};
        initRenderState();
        orthoCalls.clear();
        normalCalls.clear();
    }
    void TearDown() override { closeOffscreenContext(offscreen); }
    OffscreenContext offscreen;
};

TEST_F(ScenePrecision, ProjectionOfEverySizeAsDoubleArithmetic)
{
    for (const Precision& precision : leftAt)
        for (const SizeCase& size : differingSizes) {
            orthoCalls.clear();
            runAt(precision, [&] { resizeProjection(size.width, size.height); });
            ASSERT_EQ(orthoCalls.size(), 1u);
            EXPECT_TRUE(sameOrtho(orthoCalls[0], expectedOrtho(size)))
                << size.width << 'x' << size.height << ", the unit left at " << precision.name;
        }
}

TEST_F(ScenePrecision, NormalsOfEveryFrameAsDoubleArithmetic)
{
    // Frame after frame, each begun at the precision the last one's calls
    // may have left.
    for (int frame = 0; frame < 2; ++frame)
        for (const Precision& precision : leftAt) {
            normalCalls.clear();
            runAt(precision, [] { drawFrame(); });
            ASSERT_EQ(normalCalls.size(), 3u);
            for (int side = 0; side < 3; ++side)
                EXPECT_TRUE(sameNormal(normalCalls[side], sideNormals[side]))
                    << "side " << side << ", frame " << frame << ", the unit left at " << precision.name;
        }
}

// What the two tests above hold against, where it happens: the same
// arithmetic run at the precision the unit was left at, without the scene's
// own setting, gives other values. This keeps the tables meaningful.
TEST_F(ScenePrecision, TheArithmeticAloneDiffersOnTheX87)
{
#if !defined(__i386__) || defined(__SSE2_MATH__)
    GTEST_SKIP() << "this build computes doubles without the x87 unit";
#endif
    for (const Precision& precision : leftAt) {
        for (const SizeCase& size : differingSizes) {
            OrthoBounds bounds {};
            runAt(precision, [&] { bounds = orthoBounds(size.width, size.height); });
            const OrthoCall got {bounds.left, bounds.right, bounds.bottom, bounds.top, bounds.zNear, bounds.zFar};
            EXPECT_FALSE(sameOrtho(got, expectedOrtho(size)))
                << size.width << 'x' << size.height << ", the unit left at " << precision.name;
        }
    }
    // At 24 bits the water's and the rock's normals come out otherwise (the
    // grass's happens to round alike; at 64 bits all three match).
    for (int side = 0; side < 2; ++side) {
        Vector3 normal {};
        runAt(leftAt[1], [&] { triangleNormal(*sideFaces[side], normal); });
        EXPECT_FALSE(sameNormal(normal, sideNormals[side])) << "side " << side;
    }
}

// The process's own precision is the process's: after sizes and frames the
// unit is at the precision it was found at, whether Linux's 64 bits or a
// driver's 24, and a long double computation is as exact as before.
TEST_F(ScenePrecision, ThePrecisionFoundIsPutBack)
{
#if !defined(__i386__) && !defined(__x86_64__)
    GTEST_SKIP() << "no x87 unit here";
#endif
    const unsigned short own = controlWord();
    for (const Precision& precision : leftAt) {
        const unsigned short found = static_cast<unsigned short>((own & ~precisionBits) | precision.bits);
        setControlWord(found);
        for (const SizeCase& size : differingSizes) {
            resizeProjection(size.width, size.height);
            drawFrame();
        }
        const unsigned short after = controlWord();
        volatile long double one = 1.0L;
        const long double third = one / 3;
        setControlWord(own);
        EXPECT_EQ(after, found) << std::hex << "control word " << after << " after sizes and frames begun at "
                                << found << ", the unit left at " << precision.name;
        if (precision.bits == extendedPrecision) {
            EXPECT_EQ(third, 0xa.aaaaaaaaaaaaaabp-5L) << std::hexfloat << "1.0L / 3 gave " << third;
        }
    }
}

}  // namespace
