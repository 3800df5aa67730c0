// The manual pages: mandoc has nothing to warn of in any of them, every program has one,
// zq.cfg(5) documents each row of the directive table as the table has it, and every exit
// status that a program names beside its driver is listed in the EXIT STATUS section of its
// page.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <map>
#include <regex>
#include <set>

#include "padmode/padmode.hpp"
#include "settings/directives.hpp"
#include "tests/release/tools.hpp"
#include "tests/support/files.hpp"
#include "zqcheck/zqcheck.hpp"
#include "zqcode/zqcode.hpp"
#include "zqdisk/zqdisk.hpp"
#include "zqdump/zqdump.hpp"
#include "zqset/zqset.hpp"

namespace {

using namespace zqtest;
using namespace zqtest::release;

const std::string man_dir = ZQ_SOURCE_DIR "/man";

std::vector<std::string> pages() {
    std::vector<std::string> names;
    for (const auto& e : std::filesystem::directory_iterator(man_dir)) names.push_back(e.path().filename());
    std::sort(names.begin(), names.end());
    return names;
}

// The text of a section, from its .Sh line to the next one.
std::string section(const std::string& page, const std::string& name) {
    const size_t at = page.find("\n.Sh " + name + "\n");
    if (at == std::string::npos) return "";
    const size_t end = page.find("\n.Sh ", at + 1);
    return page.substr(at, end == std::string::npos ? std::string::npos : end - at);
}

class EveryPage : public testing::TestWithParam<std::string> {};

TEST_P(EveryPage, MandocHasNoWarning) {
    const std::string why = missing({{"mandoc", "mandoc"}});
    if (!why.empty()) GTEST_SKIP() << why;
    const Result r = run_tool("mandoc", {"-T", "lint", "-W", "warning", man_dir + "/" + GetParam()});
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.out + r.err, "");
}

TEST_P(EveryPage, HasTheSectionsOfAPage) {
    const std::string page = read_file(man_dir + "/" + GetParam());
    const bool program = GetParam().ends_with(".1");
    std::vector<std::string> wanted = {"NAME", "DESCRIPTION", "EXAMPLES", "SEE ALSO"};
    if (program) wanted.insert(wanted.end(), {"SYNOPSIS", "ENVIRONMENT", "EXIT STATUS"});
    for (const std::string& s : wanted) EXPECT_NE(section(page, s), "") << s;
    if (program) {
        EXPECT_NE(page.find("\n.Ss On a host\n"), std::string::npos);
        EXPECT_NE(page.find("\n.Ss On MS-DOS\n"), std::string::npos);
    }
}

INSTANTIATE_TEST_SUITE_P(Man, EveryPage, testing::ValuesIn(pages()), [](const auto& info) {
    std::string name = info.param;
    std::replace(name.begin(), name.end(), '.', '_');
    return name;
});

TEST(ManualPages, OneForEveryProgram) {
    std::set<std::string> expected = {"zq.cfg.5"};
    for (const std::string& p : programs()) expected.insert(p + ".1");
    for (const std::string& p : expected) EXPECT_TRUE(std::filesystem::exists(man_dir + "/" + p)) << p;
}

// zq.cfg(5): one ".It Cm XX Ar kind" entry per row, which names the field's offset and
// width, the accepted values and, for numbers and keys, the default.
const std::string cfg_page = read_file(man_dir + "/zq.cfg.5");

std::string entry(const settings::Directive& d) {
    static const std::map<settings::Kind, std::string> kind = {{settings::Kind::decimal, "number"},
                                                               {settings::Kind::hex, "key"},
                                                               {settings::Kind::word, "word"},
                                                               {settings::Kind::line, "text"}};
    const std::string head = "\n.It Cm " + std::string(d.code, 2) + " Ar " + kind.at(d.kind) + "\n";
    const size_t at = cfg_page.find(head);
    if (at == std::string::npos) return "";
    const size_t end = std::min(cfg_page.find("\n.It ", at + 1), cfg_page.find("\n.El", at + 1));
    return cfg_page.substr(at + head.size(), end - at - head.size());
}

std::set<unsigned> numbers_in(const std::string& text) {
    std::set<unsigned> n;
    const std::regex number("[0-9]+");
    for (auto it = std::sregex_iterator(text.begin(), text.end(), number); it != std::sregex_iterator(); ++it)
        n.insert(static_cast<unsigned>(std::stoul(it->str())));
    return n;
}

std::string default_text(const settings::Directive& d) {
    const unsigned v = settings::get_word(settings::default_attr, d.at);
    char text[16];
    snprintf(text, sizeof text, d.kind == settings::Kind::hex ? "0x%04x" : "%u", v);
    return text;
}

TEST(ZqCfgPage, EveryDirectiveAsTheTableHasIt) {
    for (const settings::Directive& d : settings::directives) {
        const std::string code(d.code, 2);
        const std::string text = entry(d);
        ASSERT_NE(text, "") << "no entry for " << code << " with its value kind";
        EXPECT_NE(text.find("offset " + std::to_string(d.at) + ", " + std::to_string(d.width) + " bytes"),
                  std::string::npos)
            << code;
        const size_t accepts = text.find("Accepts ");
        ASSERT_NE(accepts, std::string::npos) << code;
        const std::string list = text.substr(accepts, text.find('.', accepts) - accepts);
        std::set<unsigned> accepted;
        for (unsigned v = 0; v < 32; ++v)
            if (settings::accepted_values(d) & (1u << v)) accepted.insert(v);
        EXPECT_EQ(numbers_in(list), accepted) << code << ": " << list;
        if (settings::accepted_values(d) == settings::any_value) {
            EXPECT_EQ(list.find("Accepts any"), 0u) << code;
        }
        if (d.kind == settings::Kind::decimal || d.kind == settings::Kind::hex) {
            EXPECT_NE(text.find("default " + default_text(d)), std::string::npos) << code;
        }
    }
}

TEST(ZqCfgPage, NoEntryBeyondTheTable) {
    const std::regex head("\n\\.It Cm [A-Z][A-Z] Ar ");
    const auto count = std::distance(std::sregex_iterator(cfg_page.begin(), cfg_page.end(), head),
                                     std::sregex_iterator());
    EXPECT_EQ(count, static_cast<long>(std::size(settings::directives)));
}

// Each program's driver header, whose "namespace status" names its exit statuses.
const std::map<std::string, std::string> status_headers = {
    {"zqset", "zqset/zqset.hpp"},   {"zqcheck", "zqcheck/zqcheck.hpp"}, {"zqdump", "zqdump/zqdump.hpp"},
    {"zqcode", "zqcode/zqcode.hpp"}, {"padmode", "padmode/padmode.hpp"}, {"zqdisk", "zqdisk/zqdisk.hpp"},
};

// Every "constexpr int name = value;" of the header's namespace status.
std::map<std::string, int> named_statuses(const std::string& program) {
    const std::string header = read_file(ZQ_SOURCE_DIR "/" + status_headers.at(program));
    const size_t from = header.find("namespace status {");
    if (from == std::string::npos) return {};
    const std::string block = header.substr(from, header.find("}  // namespace status", from) - from);
    const std::regex named("constexpr int ([a-z_0-9]+) = ([0-9]+);");
    std::map<std::string, int> found;
    for (auto it = std::sregex_iterator(block.begin(), block.end(), named); it != std::sregex_iterator(); ++it)
        found[(*it)[1]] = std::stoi((*it)[2]);
    return found;
}

TEST(ManualPages, TheStatusHeadersAsTheCompilerReadsThem) {
    EXPECT_EQ(named_statuses("zqset").at("declined"), zqset::status::declined);
    EXPECT_EQ(named_statuses("zqset").at("write_failed"), zqset::status::write_failed);
    EXPECT_EQ(named_statuses("zqcheck").at("usage"), zqcheck::status::usage);
    EXPECT_EQ(named_statuses("zqdump").at("cannot_write"), zqdump::status::cannot_write);
    EXPECT_EQ(named_statuses("zqcode").at("ended"), zqcode::status::ended);
    EXPECT_EQ(named_statuses("padmode").at("table_failed"), padmode::status::table_failed);
    EXPECT_EQ(named_statuses("zqdisk").at("refused"), zqdisk::status::refused);
}

TEST(ManualPages, EveryNamedExitStatusOnItsProgramsPage) {
    for (const std::string& p : programs()) {
        ASSERT_TRUE(status_headers.count(p)) << p << ": no header names its statuses";
        const std::map<std::string, int> statuses = named_statuses(p);
        EXPECT_FALSE(statuses.empty()) << p;
        std::set<int> listed;  // the items ".It N" of the page's EXIT STATUS section
        for (const std::string& line : split_lines(section(read_file(man_dir + "/" + p + ".1"), "EXIT STATUS")))
            if (line.starts_with(".It ") && isdigit(static_cast<unsigned char>(line[4])))
                listed.insert(std::stoi(line.substr(4)));
        for (const auto& [name, value] : statuses) EXPECT_TRUE(listed.count(value)) << p << ": " << name << " = " << value;
    }
}

}  // namespace
