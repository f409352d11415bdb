// Whether the SIMD row conversions may run, as the Windows shell asks Windows
// at start-up: the real KERNEL32's answer, a module without the function (as
// Windows 95's KERNEL32 is) and a stand-in that answers yes or no, each
// carried through to the path the pictures are converted on. The stand-in
// answers only the one question the shell is meant to ask, and tells which
// ones it was asked.
#include "image/bgr_rows.h"
#include "image/system_sse.h"
#include "win32/sse_support.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// The path the conversion takes after the shell has asked this module.
BgrPath pathAfterAsking(HMODULE kernel)
{
    setSystemSavesSse(windowsSavesSse(kernel));
    const BgrPath path = bgrFastestPath();
    setSystemSavesSse(true);
    return path;
}

class SseSupport : public ::testing::Test {
protected:
    void SetUp() override
    {
        processorFastest = bgrFastestPath();
        stub = LoadLibraryA("feature_stub.dll");
        ASSERT_NE(stub, nullptr) << "feature_stub.dll beside the test";
        setAnswer =
            reinterpret_cast<void(WINAPI*)(int)>(reinterpret_cast<void*>(GetProcAddress(stub, "setFeatureAnswer")));
        ASSERT_NE(setAnswer, nullptr);
        featuresAsked = reinterpret_cast<int(WINAPI*)(unsigned long*, int)>(
            reinterpret_cast<void*>(GetProcAddress(stub, "featuresAsked")));
        ASSERT_NE(featuresAsked, nullptr);
        ASSERT_NE(GetProcAddress(stub, "IsProcessorFeaturePresent"), nullptr);
    }
    void TearDown() override
    {
        if (stub)
            FreeLibrary(stub);
    }

    // The features the stand-in was asked since its answer was set.
    std::vector<unsigned long> asked()
    {
        std::vector<unsigned long> features(8);
        const int count = featuresAsked(features.data(), static_cast<int>(features.size()));
        features.resize(static_cast<size_t>(count));
        return features;
    }

    BgrPath processorFastest = bgrPathScalar;
    HMODULE stub = nullptr;
    void(WINAPI* setAnswer)(int) = nullptr;
    int(WINAPI* featuresAsked)(unsigned long*, int) = nullptr;
    // Whether the system saves the SSE registers and the processor has SSE2.
    const std::vector<unsigned long> sse2Only {PF_XMMI64_INSTRUCTIONS_AVAILABLE};
};

TEST_F(SseSupport, AYesLetsTheProcessorsFastestPathRun)
{
    setAnswer(1);
    EXPECT_TRUE(windowsSavesSse(stub));
    EXPECT_EQ(asked(), sse2Only);
    EXPECT_EQ(pathAfterAsking(stub), processorFastest) << bgrPathName(processorFastest);
    // Every x86 processor Wine runs on here has SSE2.
    EXPECT_NE(processorFastest, bgrPathScalar);
}

TEST_F(SseSupport, ANoLeavesThePlainLoop)
{
    setAnswer(0);
    EXPECT_FALSE(windowsSavesSse(stub));
    // The same one question when the answer is no.
    EXPECT_EQ(asked(), sse2Only);
    EXPECT_EQ(pathAfterAsking(stub), bgrPathScalar);
}

TEST_F(SseSupport, AKernelWithoutTheFunctionLeavesThePlainLoop)
{
    // The test program exports nothing, like a KERNEL32 that lacks the
    // function.
    const HMODULE program = GetModuleHandleA(nullptr);
    ASSERT_EQ(GetProcAddress(program, "IsProcessorFeaturePresent"), nullptr);
    EXPECT_FALSE(windowsSavesSse(program));
    EXPECT_EQ(pathAfterAsking(program), bgrPathScalar);
    EXPECT_FALSE(windowsSavesSse(nullptr));
}

TEST_F(SseSupport, TheRealKernelIsAskedForSse2)
{
    const HMODULE kernel = GetModuleHandleA("KERNEL32.DLL");
    const bool saves = IsProcessorFeaturePresent(PF_XMMI64_INSTRUCTIONS_AVAILABLE) != FALSE;
    EXPECT_EQ(windowsSavesSse(kernel), saves);
    EXPECT_EQ(pathAfterAsking(kernel), saves ? processorFastest : bgrPathScalar);
}

}  // namespace
