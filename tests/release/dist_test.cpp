// The DOS package that the dos preset's dist target makes: the programs of the DOS build,
// README.TXT and ZQ.CFG as DOS reads them, a zip of them, and two floppy images that mtools
// reads back byte for byte, with the geometry in their boot sectors.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <regex>
#include <set>

#include "settings/blocks.hpp"
#include "settings/directives.hpp"
#include "tests/release/tools.hpp"
#include "tests/support/files.hpp"
#include "tests/support/memsource.hpp"

namespace {

using namespace zqtest;
using namespace zqtest::release;
namespace fs = std::filesystem;

const std::string dist = ZQ_DOS_DIST_DIR;
const std::string com_dir = fs::path(dist).parent_path() / "bin";

std::string unavailable() {
    if (!fs::exists(dist + "/README.TXT"))
        return dist + " is missing: build the DOS package (cmake --preset dos && cmake --build --preset dos --target dist)";
    return "";
}

// What the package holds: the two texts and every program of the DOS build.
std::set<std::string> expected_files() {
    std::set<std::string> names = {"README.TXT", "ZQ.CFG"};
    for (const auto& e : fs::directory_iterator(com_dir))
        if (e.path().extension() == ".COM") names.insert(e.path().filename());
    return names;
}

bool is_8_3_upper(const std::string& name) {
    const size_t dot = name.find('.');
    const std::string base = name.substr(0, dot), ext = dot == std::string::npos ? "" : name.substr(dot + 1);
    const auto upper = [](const std::string& s) {
        return std::all_of(s.begin(), s.end(), [](char c) { return (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9'); });
    };
    return !base.empty() && base.size() <= 8 && ext.size() <= 3 && upper(base) && upper(ext);
}

class Dist : public testing::Test {
protected:
    void SetUp() override {
        const std::string why = unavailable();
        if (!why.empty()) GTEST_SKIP() << why;
    }
};

TEST_F(Dist, HoldsTheProgramsOfTheDosBuild) {
    std::set<std::string> found;
    for (const auto& e : fs::directory_iterator(dist)) found.insert(e.path().filename());
    std::set<std::string> expected = expected_files();
    for (const char* archive : {"zqtools-dos-" ZQ_VERSION ".zip", "zqtools-" ZQ_VERSION ".hdm", "zqtools-" ZQ_VERSION ".img"})
        expected.insert(archive);
    EXPECT_EQ(found, expected);
    for (const std::string& name : expected_files()) {
        EXPECT_TRUE(is_8_3_upper(name)) << name;
        if (name.ends_with(".COM")) {
            EXPECT_TRUE(read_file(dist + "/" + name) == read_file(com_dir + "/" + name)) << name;
        }
    }
}

// What only a host's programs say stays out of the DOS programs, whose every byte is loaded:
// the help and the version of --help and --version, and the reasons of a host's failures.
TEST_F(Dist, ProgramsHoldNoHostOnlyText) {
    for (const std::string& name : expected_files()) {
        if (!name.ends_with(".COM")) continue;
        const std::string program = read_file(dist + "/" + name);
        for (const char* text : {"--help", "--version", "(zqtools)", "Usage: ", "No such file or directory",
                                 "differ only in letter case"})
            EXPECT_EQ(program.find(text), std::string::npos) << name << " holds \"" << text << "\"";
    }
}

TEST_F(Dist, ZipHoldsEveryFile) {
    const std::string why = missing({{"unzip", "unzip"}});
    if (!why.empty()) GTEST_SKIP() << why;
    const std::string zip = dist + "/zqtools-dos-" ZQ_VERSION ".zip";
    const Result list = run_tool("unzip", {"-Z1", zip});
    ASSERT_EQ(list.status, 0) << list.err;
    const std::vector<std::string> names = split_lines(list.out);
    EXPECT_EQ(std::set<std::string>(names.begin(), names.end()), expected_files());
    for (const std::string& name : expected_files()) {
        const Result r = run_tool("unzip", {"-p", zip, name});
        EXPECT_TRUE(r.status == 0 && r.out == read_file(dist + "/" + name)) << name;
    }
}

// A floppy image and what its boot sector must say.
struct Floppy {
    std::string file;
    size_t size;
    unsigned bytes_per_sector, sectors_per_track, heads, total_sectors, media;
};

const Floppy floppies[] = {
    {"zqtools-" ZQ_VERSION ".hdm", 1261568, 1024, 8, 2, 1232, 0xFE},  // PC-98 2HD: 77 x 2 x 8
    {"zqtools-" ZQ_VERSION ".img", 1474560, 512, 18, 2, 2880, 0xF0},  // 1.44 MB: 80 x 2 x 18
};
void PrintTo(const Floppy& f, std::ostream* os) { *os << f.file; }

class FloppyImage : public testing::TestWithParam<Floppy> {
protected:
    void SetUp() override {
        const std::string why = unavailable();
        if (!why.empty()) GTEST_SKIP() << why;
    }
    std::string path() const { return dist + "/" + GetParam().file; }
};

unsigned word_at(const std::string& b, size_t at) {
    return static_cast<unsigned char>(b[at]) | static_cast<unsigned char>(b[at + 1]) << 8;
}

TEST_P(FloppyImage, BootSectorHoldsTheGeometry) {
    const Floppy& f = GetParam();
    const std::string image = read_file(path());
    ASSERT_EQ(image.size(), f.size);
    EXPECT_EQ(word_at(image, 11), f.bytes_per_sector);
    EXPECT_EQ(word_at(image, 24), f.sectors_per_track);
    EXPECT_EQ(word_at(image, 26), f.heads);
    EXPECT_EQ(word_at(image, 19), f.total_sectors);
    EXPECT_EQ(static_cast<unsigned char>(image[21]), f.media);
    EXPECT_EQ(f.bytes_per_sector * f.total_sectors, f.size);
    EXPECT_EQ(image.substr(54, 8), "FAT12   ");
    // The first FAT begins with the media byte, behind the one reserved sector.
    EXPECT_EQ(static_cast<unsigned char>(image[f.bytes_per_sector]), f.media);
}

TEST_P(FloppyImage, MtoolsReadsBackEveryFile) {
    const std::string why = missing({{"mdir", "mtools"}, {"mcopy", "mtools"}});
    if (!why.empty()) GTEST_SKIP() << why;
    const Result dir = run_tool("mdir", {"-b", "-i", path(), "::/"});
    ASSERT_EQ(dir.status, 0) << dir.err;
    std::set<std::string> names;
    for (const std::string& line : split_lines(dir.out)) names.insert(line.substr(line.rfind('/') + 1));
    EXPECT_EQ(names, expected_files());
    for (const std::string& name : expected_files()) {
        const Result r = run_tool("mcopy", {"-n", "-i", path(), "::/" + name, "-"});
        EXPECT_TRUE(r.status == 0 && r.out == read_file(dist + "/" + name)) << name << ": " << r.err;
    }
}

INSTANTIATE_TEST_SUITE_P(Dist, FloppyImage, testing::ValuesIn(floppies),
                         [](const auto& info) { return info.param.file.ends_with(".hdm") ? "pc98_2hd" : "pc_1440k"; });

// A text as DOS wants it: Shift-JIS (CP932), CR LF line ends, at most 78 columns, which in
// Shift-JIS is 78 bytes.
void expect_dos_text(const std::string& name) {
    const std::string text = read_file(dist + "/" + name);
    const Result utf8 = run_tool("iconv", {"-f", "CP932", "-t", "UTF-8", dist + "/" + name});
    EXPECT_EQ(utf8.status, 0) << name << " is not CP932: " << utf8.err;
    ASSERT_TRUE(text.ends_with("\r\n")) << name;
    size_t line = 1, from = 0;
    for (size_t to; (to = text.find('\n', from)) != std::string::npos; from = to + 1, ++line) {
        const std::string l = text.substr(from, to - from);
        EXPECT_TRUE(l.ends_with("\r")) << name << ":" << line << " has no CR LF";
        EXPECT_LE(l.size(), 79u) << name << ":" << line << " is over 78 columns";
        EXPECT_EQ(l.find_first_of("\t\r\x1a"), l.size() - 1) << name << ":" << line;
    }
}

TEST_F(Dist, ReadmeJapaneseFirstThenEnglish) {
    expect_dos_text("README.TXT");
    const std::string readme = read_file(dist + "/README.TXT");
    const size_t english = readme.find("zqtools " ZQ_VERSION " - configuration tools for ZQ (MS-DOS)");
    ASSERT_NE(english, std::string::npos);
    const size_t first_sjis = std::find_if(readme.begin(), readme.end(), [](char c) { return c & 0x80; }) - readme.begin();
    EXPECT_LT(first_sjis, english);
    // (0x40 is also a Shift-JIS trail byte: only a marker at a line's start counts.)
    EXPECT_EQ(readme.find("\n@"), std::string::npos) << "a block marker was left";
    EXPECT_EQ(readme.find("@VERSION@"), std::string::npos);
    // Each program of the package has its part in both languages; no other is named.
    for (const char* program : {"ZQSET", "ZQCHECK", "ZQDUMP", "ZQCODE", "PADMODE"}) {
        const std::string com = std::string(program) + ".COM";
        const bool shipped = expected_files().count(com) != 0;
        for (const std::string& part : {readme.substr(0, english), readme.substr(english)}) {
            EXPECT_EQ(part.find(com) != std::string::npos, shipped) << com;
            EXPECT_EQ(part.find(std::string("A>") + program) != std::string::npos, shipped) << program;
        }
    }
    for (const char* needed : {"80386", "INT DCh", "ERRORLEVEL"}) EXPECT_NE(readme.find(needed), std::string::npos) << needed;
}

// The exit statuses that a program's manual page lists, but for those it marks as a host's.
std::set<int> dos_statuses(const std::string& program) {
    const std::vector<std::string> page = split_lines(read_file(ZQ_SOURCE_DIR "/man/" + program + ".1"));
    std::set<int> found;
    bool in_section = false;
    for (size_t i = 0; i + 1 < page.size(); ++i) {
        if (page[i].starts_with(".Sh ")) in_section = page[i] == ".Sh EXIT STATUS";
        if (in_section && page[i].starts_with(".It ") && isdigit(static_cast<unsigned char>(page[i][4])) &&
            !page[i + 1].starts_with("On a host"))
            found.insert(std::stoi(page[i].substr(4)));
    }
    return found;
}

// The statuses of the list that follows a heading, "    0   text" a line, up to a line that
// is not one.
std::set<int> listed_statuses(const std::string& part, const std::string& heading) {
    std::set<int> found;
    const size_t at = part.find("\n" + heading);
    if (at == std::string::npos) return found;
    const std::vector<std::string> lines = split_lines(part.substr(at + 1));
    const std::regex item("^ +([0-9]+)   .*");
    std::smatch m;
    for (size_t i = 1; i < lines.size() && (std::regex_match(lines[i], m, item) || lines[i].starts_with(" ")); ++i)
        if (!m.empty()) found.insert(std::stoi(m[1]));
    return found;
}

// A program's part of README.TXT in one language: from its heading to the next one.
std::string program_part(const std::string& text, const std::string& heading, const std::string& next) {
    const size_t at = text.find("\n" + heading + "\n");
    if (at == std::string::npos) return "";
    return text.substr(at, text.find("\n" + next, at + 1) - at);
}

// Every exit status of every program in the package, in both languages, as its manual page
// lists them for MS-DOS.
TEST_F(Dist, ReadmeListsEveryExitStatus) {
    const Result r = run_tool("iconv", {"-f", "CP932", "-t", "UTF-8", dist + "/README.TXT"});
    ASSERT_EQ(r.status, 0);
    std::string readme;
    for (const char c : r.out)
        if (c != '\r') readme += c;
    for (const char* program : {"ZQSET", "ZQCHECK", "ZQDUMP", "ZQCODE", "PADMODE"}) {
        if (!expected_files().count(std::string(program) + ".COM")) continue;
        std::string name = program;
        for (char& c : name) c = static_cast<char>(tolower(c));
        const std::set<int> wanted = dos_statuses(name);
        ASSERT_FALSE(wanted.empty()) << name;
        EXPECT_EQ(listed_statuses(program_part(readme, std::string("\u25a0 ") + program, "\u25a0 "),
                                  "\u7d42\u4e86\u30b3\u30fc\u30c9"),  // 終了コード
                  wanted)
            << program << ", Japanese";
        EXPECT_EQ(listed_statuses(program_part(readme, std::string("* ") + program, "* "), "Exit status"), wanted)
            << program << ", English";
    }
}

// The licence in both languages, and its text whole at the end.
TEST_F(Dist, ReadmeSaysTheLicence) {
    const Result r = run_tool("iconv", {"-f", "CP932", "-t", "UTF-8", dist + "/README.TXT"});
    ASSERT_EQ(r.status, 0);
    std::string readme;
    for (const char c : r.out)
        if (c != '\r') readme += c;
    const size_t english = readme.find("zqtools " ZQ_VERSION " - configuration tools for ZQ (MS-DOS)");
    const std::string japanese_part = readme.substr(0, english);
    EXPECT_NE(japanese_part.find("\u25a0 \u30e9\u30a4\u30bb\u30f3\u30b9\n"), std::string::npos);  // ■ ライセンス
    EXPECT_NE(japanese_part.find("MIT \u30e9\u30a4\u30bb\u30f3\u30b9"), std::string::npos);      // MIT ライセンス
    EXPECT_NE(japanese_part.find("Copyright (c) 2026 the zqtools authors"), std::string::npos);
    EXPECT_NE(readme.find("\n* Licence\nzqtools is free software under the MIT licence:\n\n"), english);
    EXPECT_TRUE(readme.ends_with(read_file(ZQ_SOURCE_DIR "/LICENSE")));
}

TEST_F(Dist, ZqCfgIsTheSampleWithComments) {
    expect_dos_text("ZQ.CFG");
    const std::string cfg = read_file(dist + "/ZQ.CFG");
    settings::Blocks shipped, sample;
    ASSERT_EQ(apply_text(cfg, shipped), 0);
    ASSERT_EQ(apply_text(read_file(ZQ_SOURCE_DIR "/samples/zq.cfg"), sample), 0);
    EXPECT_TRUE(shipped.attr == sample.attr && shipped.user == sample.user) << "the comments changed a setting";
    for (const settings::Directive& d : settings::directives)
        EXPECT_NE(cfg.find(std::string(" ") + d.code[0] + d.code[1] + " "), std::string::npos) << d.code[0] << d.code[1];
}

}  // namespace
