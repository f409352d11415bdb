// The About report read from a real Mesa context.
#include "core/about_report.h"
#include "tests/support/osmesa_context.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

std::string text(const char* string) { return string ? string : "(null)"; }

std::string errorText(GLenum code) { return text(reinterpret_cast<const char*>(gluErrorString(code))); }

class AboutReportTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(openOffscreenContext(offscreen, 16, 16));
        while (glGetError() != GL_NO_ERROR) {
        }
    }
    void TearDown() override { closeOffscreenContext(offscreen); }
    OffscreenContext offscreen;
};

TEST_F(AboutReportTest, TheStringsOfTheCurrentContextAndGlu)
{
    const AboutReport report = readAboutReport(glGetError);
    EXPECT_EQ(text(report.glVendor), text(reinterpret_cast<const char*>(glGetString(GL_VENDOR))));
    EXPECT_EQ(text(report.glRenderer), text(reinterpret_cast<const char*>(glGetString(GL_RENDERER))));
    EXPECT_EQ(text(report.glVersion), text(reinterpret_cast<const char*>(glGetString(GL_VERSION))));
    EXPECT_EQ(text(report.glExtensions), text(reinterpret_cast<const char*>(glGetString(GL_EXTENSIONS))));
    EXPECT_EQ(text(report.gluVersion), text(reinterpret_cast<const char*>(gluGetString(GLU_VERSION))));
    EXPECT_EQ(text(report.gluExtensions), text(reinterpret_cast<const char*>(gluGetString(GLU_EXTENSIONS))));
    EXPECT_NE(text(report.glVendor).find("Mesa"), std::string::npos) << text(report.glVendor);
    EXPECT_NE(text(report.glExtensions).find("GL_"), std::string::npos);
}

TEST_F(AboutReportTest, NoPendingErrorGivesOneNoErrorLine)
{
    const AboutReport report = readAboutReport(glGetError);
    ASSERT_EQ(report.errorLineCount, 1);
    EXPECT_EQ(text(report.errorLines[0]), errorText(GL_NO_ERROR));
}

TEST_F(AboutReportTest, ARealPendingErrorIsReportedOnceThenCleared)
{
    glEnable(0x1234);  // not a capability: GL_INVALID_ENUM
    const AboutReport first = readAboutReport(glGetError);
    ASSERT_EQ(first.errorLineCount, 2);
    EXPECT_EQ(text(first.errorLines[0]), errorText(GL_INVALID_ENUM));
    EXPECT_EQ(text(first.errorLines[1]), errorText(GL_NO_ERROR));
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
    const AboutReport second = readAboutReport(glGetError);
    ASSERT_EQ(second.errorLineCount, 1);
    EXPECT_EQ(text(second.errorLines[0]), errorText(GL_NO_ERROR));
}

// Mesa keeps one error flag at a time, so several pending errors come from a
// scripted source; the texts still come from the real GLU.
std::vector<GLenum> pendingErrors;

GLenum APIENTRY nextScriptedError()
{
    if (pendingErrors.empty())
        return GL_NO_ERROR;
    GLenum code = pendingErrors.front();
    pendingErrors.erase(pendingErrors.begin());
    return code;
}

TEST_F(AboutReportTest, ManyPendingErrorsFillAtMostSixLinesAndTheRestStayPending)
{
    const GLenum cycle[] = {GL_INVALID_ENUM,    GL_INVALID_VALUE, GL_INVALID_OPERATION, GL_STACK_OVERFLOW,
                            GL_STACK_UNDERFLOW, GL_OUT_OF_MEMORY, GL_INVALID_VALUE,     GL_INVALID_ENUM};
    struct Case {
        int pending, lines, left;
    } cases[] = {{2, 3, 0}, {5, 6, 0}, {6, 6, 0}, {7, 6, 1}, {8, 6, 2}};
    for (const Case& c : cases) {
        pendingErrors.assign(cycle, cycle + c.pending);
        const AboutReport report = readAboutReport(nextScriptedError);
        ASSERT_EQ(report.errorLineCount, c.lines) << c.pending << " pending";
        for (int line = 0; line < c.lines; ++line) {
            const GLenum expected = line < c.pending ? cycle[line] : GL_NO_ERROR;
            EXPECT_EQ(text(report.errorLines[line]), errorText(expected)) << c.pending << " pending, line " << line;
        }
        EXPECT_EQ(pendingErrors.size(), static_cast<size_t>(c.left)) << c.pending << " pending";
    }
    // The next reader takes the rest.
    pendingErrors.assign(cycle, cycle + 7);
    readAboutReport(nextScriptedError);
    const AboutReport next = readAboutReport(nextScriptedError);
    ASSERT_EQ(next.errorLineCount, 2);
    EXPECT_EQ(text(next.errorLines[0]), errorText(cycle[6]));
    EXPECT_EQ(text(next.errorLines[1]), errorText(GL_NO_ERROR));
}

}  // namespace
