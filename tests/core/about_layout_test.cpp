// The About layout that the FLTK shell builds from, held against dialog 102
// of the resource script that the Windows program is built with.
#include "core/about_layout.h"
#include "core/resource_ids.h"

#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <regex>
#include <sstream>
#include <string>

namespace {

std::string dialogScript()
{
    std::ifstream file(VANDREL_RESOURCE_SCRIPT);
    std::stringstream all;
    all << file.rdbuf();
    const std::string script = all.str();
    const size_t start = script.find("DIALOG_ABOUT DIALOG");
    const size_t end = script.find("\nEND", start);
    return start == std::string::npos || end == std::string::npos ? "" : script.substr(start, end - start);
}

int identifier(const std::string& name)
{
    const std::map<std::string, int> names = {
        {"IDOK", 1},
        {"TEXT_GL_VENDOR", TEXT_GL_VENDOR},
        {"TEXT_GL_RENDERER", TEXT_GL_RENDERER},
        {"TEXT_GL_VERSION", TEXT_GL_VERSION},
        {"TEXT_GL_EXTENSIONS", TEXT_GL_EXTENSIONS},
        {"TEXT_GLU_VERSION", TEXT_GLU_VERSION},
        {"TEXT_GLU_EXTENSIONS", TEXT_GLU_EXTENSIONS},
        {"TEXT_ERROR_FIRST", TEXT_ERROR_FIRST},
    };
    const auto named = names.find(name);
    return named != names.end() ? named->second : std::stoi(name);
}

TEST(AboutLayout, MatchesDialog102ControlForControl)
{
    const std::string script = dialogScript();
    ASSERT_FALSE(script.empty()) << VANDREL_RESOURCE_SCRIPT;
    std::smatch header;
    ASSERT_TRUE(std::regex_search(script, header, std::regex(R"rc(DIALOG (\d+), (\d+), (\d+), (\d+))rc")));
    EXPECT_EQ(std::stoi(header[3]), aboutDialogWidth);
    EXPECT_EQ(std::stoi(header[4]), aboutDialogHeight);
    EXPECT_NE(script.find(std::string("CAPTION \"") + aboutCaption + "\""), std::string::npos);

    const std::regex control(
        R"rc((DEFPUSHBUTTON|GROUPBOX|LTEXT)\s+"([^"]*)",\s*([-\w]+),\s*(\d+),\s*(\d+),\s*(\d+),\s*(\d+))rc");
    int index = 0;
    for (std::sregex_iterator it(script.begin(), script.end(), control), end; it != end; ++it, ++index) {
        const std::smatch& m = *it;
        ASSERT_LT(index, aboutControlCount);
        const AboutControl& c = aboutControls[index];
        const AboutControlKind kind = m[1] == "DEFPUSHBUTTON" ? AboutControlKind::DefaultButton
            : m[1] == "GROUPBOX"                              ? AboutControlKind::GroupBox
                                                              : AboutControlKind::Text;
        EXPECT_EQ(c.kind, kind) << "control " << index;
        EXPECT_EQ(std::string(c.text), m[2].str()) << "control " << index;
        EXPECT_EQ(c.id, identifier(m[3])) << "control " << index;
        EXPECT_EQ(c.x, std::stoi(m[4])) << "control " << index;
        EXPECT_EQ(c.y, std::stoi(m[5])) << "control " << index;
        EXPECT_EQ(c.width, std::stoi(m[6])) << "control " << index;
        EXPECT_EQ(c.height, std::stoi(m[7])) << "control " << index;
    }
    EXPECT_EQ(index, aboutControlCount);
    EXPECT_EQ(aboutControlCount, 22);
}

}  // namespace
