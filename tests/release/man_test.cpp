// The manual pages: mandoc has nothing to warn of in any of them, man renders the English
// ones in the C locale and the Japanese ones in a Japanese locale without a troff warning,
// every program has one, zq.cfg(5) documents each row of the directive table as the table
// has it in both languages, every exit status that a program names beside its driver is
// listed in the EXIT STATUS section of its page, and the Japanese pages hold the Japanese
// texts that the English pages give in English, with the same sections, statuses and
// references.
#include <gtest/gtest.h>
#include <iconv.h>

#include <algorithm>
#include <filesystem>
#include <map>
#include <regex>
#include <set>

#include "padmode/padmode.hpp"
#include "settings/blocks.hpp"
#include "settings/directives.hpp"
#include "tests/cases/texts.hpp"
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
namespace fs = std::filesystem;

const std::string man_dir = ZQ_SOURCE_DIR "/man";

// The pages of a folder of man/ ("" for the English ones, "ja/"), as paths below man/.
std::vector<std::string> pages_in(const std::string& lang) {
    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator(man_dir + "/" + lang))
        if (e.is_regular_file()) names.push_back(lang + e.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}
std::vector<std::string> pages() { return pages_in(""); }
std::vector<std::string> japanese_pages() { return pages_in("ja/"); }
std::vector<std::string> all_pages() {
    std::vector<std::string> all = pages();
    for (const std::string& p : japanese_pages()) all.push_back(p);
    return all;
}

std::string page_text(const std::string& page) { return read_file(man_dir + "/" + page); }

// The text of a section, from its .Sh line to the next one.
std::string section(const std::string& page, const std::string& name) {
    const size_t at = page.find("\n.Sh " + name + "\n");
    if (at == std::string::npos) return "";
    const size_t end = page.find("\n.Sh ", at + 1);
    return page.substr(at, end == std::string::npos ? std::string::npos : end - at);
}

std::string test_name(std::string page) {
    for (char& c : page)
        if (c == '.' || c == '/') c = '_';
    return page;
}

Result man(const std::string& page, const std::string& lang) {
    return run({.program = find_program("man"),
                .args = {"--warnings", "-l", man_dir + "/" + page},
                .env = {"LANG=" + lang, "LC_ALL=", "MANWIDTH=80", "MAN_KEEP_FORMATTING=",
                        "PATH=/usr/bin:/bin"},
                .timeout_ms = 60000});
}

// Terminal columns of UTF-8 text: two for the wide characters of East Asian scripts.
size_t columns(const std::string& line) {
    size_t n = 0;
    for (size_t i = 0; i < line.size();) {
        const unsigned char b = static_cast<unsigned char>(line[i]);
        const int len = b < 0x80 ? 1 : b < 0xE0 ? 2 : b < 0xF0 ? 3 : 4;
        std::uint32_t c = len == 1 ? b : b & (0x7F >> len);
        for (int k = 1; k < len && i + k < line.size(); ++k) c = c << 6 | (line[i + k] & 0x3F);
        const bool wide = (c >= 0x1100 && c <= 0x115F) || (c >= 0x2E80 && c <= 0xA4CF) ||
                          (c >= 0xAC00 && c <= 0xD7A3) || (c >= 0xF900 && c <= 0xFAFF) ||
                          (c >= 0xFE30 && c <= 0xFE4F) || (c >= 0xFF00 && c <= 0xFF60) ||
                          (c >= 0xFFE0 && c <= 0xFFE6);
        n += wide ? 2 : 1;
        i += static_cast<size_t>(len);
    }
    return n;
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
    const std::string page = page_text(GetParam());
    const bool program = GetParam().ends_with(".1");
    const bool japanese = GetParam().starts_with("ja/");
    std::vector<std::string> wanted = {"NAME", "DESCRIPTION", "EXAMPLES", "SEE ALSO"};
    if (program) wanted.insert(wanted.end(), {"SYNOPSIS", "ENVIRONMENT", "EXIT STATUS"});
    for (const std::string& s : wanted) EXPECT_NE(section(page, s), "") << s;
    if (program) {
        // ホストでは, MS-DOS では
        EXPECT_NE(page.find(japanese ? "\n.Ss \u30db\u30b9\u30c8\u3067\u306f\n" : "\n.Ss On a host\n"),
                  std::string::npos);
        EXPECT_NE(page.find(japanese ? "\n.Ss MS-DOS \u3067\u306f\n" : "\n.Ss On MS-DOS\n"), std::string::npos);
    }
}

INSTANTIATE_TEST_SUITE_P(Man, EveryPage, testing::ValuesIn(all_pages()),
                         [](const auto& info) { return test_name(info.param); });

// In the C locale man shows every character of an English page: it is ASCII, and troff
// has nothing to warn of.
class EnglishPage : public testing::TestWithParam<std::string> {};

TEST_P(EnglishPage, AsciiAndRenderedWithoutAWarning) {
    const std::string page = page_text(GetParam());
    const auto other = std::find_if(page.begin(), page.end(), [](char c) { return c & 0x80; });
    EXPECT_TRUE(other == page.end()) << "a byte that is not ASCII at offset " << other - page.begin();
    const std::string why = missing({{"man", "man-db"}});
    if (!why.empty()) GTEST_SKIP() << why;
    const Result r = man(GetParam(), "C");
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.err, "");
    EXPECT_NE(r.out.find("DESCRIPTION"), std::string::npos);
}

INSTANTIATE_TEST_SUITE_P(Man, EnglishPage, testing::ValuesIn(pages()),
                         [](const auto& info) { return test_name(info.param); });

// Shift-JIS text as UTF-8.
std::string utf8(const std::string& sjis) {
    iconv_t cd = iconv_open("UTF-8", "CP932");
    std::string out(sjis.size() * 3, '\0');
    char* in = const_cast<char*>(sjis.data());
    char* to = out.data();
    size_t in_left = sjis.size(), out_left = out.size();
    const size_t r = iconv(cd, &in, &in_left, &to, &out_left);
    iconv_close(cd);
    EXPECT_NE(r, static_cast<size_t>(-1)) << "not CP932";
    out.resize(out.size() - out_left);
    return out;
}

// The Japanese texts that each page shows; the English page gives their meaning.
std::vector<std::string> japanese_texts(const std::string& page) {
    std::string all;
    if (page == "zqset.1")
        all = texts::zqset_banner + texts::updating + texts::size_error + texts::memory_error +
              texts::attr_missing + texts::user_missing;
    if (page == "zqcode.1") all = texts::zqcode_banner;
    if (page == "zq.cfg.5")
        all = std::string(reinterpret_cast<const char*>(settings::attr_marker.data()), settings::attr_marker.size());
    std::vector<std::string> found;
    for (const std::string& line : split_lines(utf8(all)))
        if (std::any_of(line.begin(), line.end(), [](char c) { return c & 0x80; })) found.push_back(line);
    return found;
}

TEST(ManualPages, JapanesePageWhereTheEnglishOneMeansJapaneseTexts) {
    std::set<std::string> expected, found;
    for (const std::string& p : pages())
        if (!japanese_texts(p).empty()) expected.insert("ja/" + p);
    for (const std::string& p : japanese_pages()) found.insert(p);
    EXPECT_EQ(found, expected);
}

class JapanesePage : public testing::TestWithParam<std::string> {
protected:
    std::string english() const { return GetParam().substr(3); }
};

TEST_P(JapanesePage, RenderedWithoutAWarningInAJapaneseLocale) {
    const std::string why = missing({{"man", "man-db"}}) + japanese_locale_missing();
    if (!why.empty()) GTEST_SKIP() << why;
    const Result r = man(GetParam(), "ja_JP.UTF-8");
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.err, "");
    for (const std::string& line : split_lines(r.out)) EXPECT_LE(columns(line), 80u) << line;
    // The terminal shows an ideographic space as two spaces.
    for (std::string text : japanese_texts(english())) {
        for (size_t at; (at = text.find("\u3000")) != std::string::npos;) text.replace(at, 3, "  ");
        EXPECT_NE(r.out.find(text), std::string::npos) << text;
    }
}

TEST_P(JapanesePage, HoldsTheJapaneseTexts) {
    const std::string page = page_text(GetParam());
    const std::vector<std::string> texts = japanese_texts(english());
    EXPECT_FALSE(texts.empty());
    for (const std::string& text : texts) EXPECT_NE(page.find(text), std::string::npos) << text;
}

// What a translation must keep of its English page: the date, the sections, the count of
// subsections, the exit statuses and the references.
std::vector<std::string> lines_matching(const std::string& page, const std::regex& re) {
    std::vector<std::string> found;
    for (const std::string& line : split_lines(page))
        if (std::regex_match(line, re)) found.push_back(line);
    return found;
}

// The pages that a page refers to: "zqcheck 1", ...
std::set<std::string> references(const std::string& page) {
    std::set<std::string> found;
    const std::regex xr("Xr ([^ \n]+ [0-9])");
    for (auto it = std::sregex_iterator(page.begin(), page.end(), xr); it != std::sregex_iterator(); ++it)
        found.insert((*it)[1]);
    return found;
}

TEST_P(JapanesePage, KeepsTheFactsOfTheEnglishPage) {
    const std::string ja = page_text(GetParam()), en = page_text(english());
    const std::string why = "man/" + GetParam() + " no longer matches man/" + english() + ": translate the change";
    for (const char* head : {"^\\.Dd .*", "^\\.Dt .*", "^\\.Sh .*"})
        EXPECT_EQ(lines_matching(ja, std::regex(head)), lines_matching(en, std::regex(head))) << why;
    EXPECT_EQ(references(ja), references(en)) << why;
    EXPECT_EQ(lines_matching(ja, std::regex("^\\.Ss .*")).size(), lines_matching(en, std::regex("^\\.Ss .*")).size())
        << why;
    const std::regex item("^\\.It [0-9a-z]+$");
    EXPECT_EQ(lines_matching(section(ja, "EXIT STATUS"), item), lines_matching(section(en, "EXIT STATUS"), item))
        << why;
}

INSTANTIATE_TEST_SUITE_P(Man, JapanesePage, testing::ValuesIn(japanese_pages()),
                         [](const auto& info) { return test_name(info.param); });

TEST(ManualPages, OneForEveryProgram) {
    std::set<std::string> expected = {"zq.cfg.5"};
    for (const std::string& p : programs()) expected.insert(p + ".1");
    for (const std::string& p : expected) EXPECT_TRUE(fs::exists(man_dir + "/" + p)) << p;
}

// zq.cfg(5): one ".It Cm XX Ar kind" entry per row, which names the field's offset and
// width, the accepted values and, for numbers and keys, the default; the Japanese page
// says the same in its words.
struct Words {
    std::string page;
    std::string offset;   // before the offset, between it and the width, after the width
    std::string between;
    std::string after;
    std::string accepts;  // the list of accepted values, up to its end
    std::string list_end;
    std::string any;      // how the list says "any"
    std::string default_; // before a default
};

const Words english_words = {"zq.cfg.5", "offset ", ", ", " bytes", "Accepts ", ".", "Accepts any", "default "};
// オフセット N、W バイト / 使える値は ... 。 / 使える値はすべて / 初期値
const Words japanese_words = {"ja/zq.cfg.5",
                              "\u30aa\u30d5\u30bb\u30c3\u30c8 ",
                              "\u3001",
                              " \u30d0\u30a4\u30c8",
                              "\u4f7f\u3048\u308b\u5024\u306f",
                              "\u3002",
                              "\u4f7f\u3048\u308b\u5024\u306f\u3059\u3079\u3066",
                              "\u521d\u671f\u5024 "};

void PrintTo(const Words& w, std::ostream* os) { *os << w.page; }

std::string entry(const std::string& page, const settings::Directive& d) {
    static const std::map<settings::Kind, std::string> kind = {{settings::Kind::decimal, "number"},
                                                               {settings::Kind::hex, "key"},
                                                               {settings::Kind::word, "word"},
                                                               {settings::Kind::line, "text"}};
    const std::string head = "\n.It Cm " + std::string(d.code, 2) + " Ar " + kind.at(d.kind) + "\n";
    const size_t at = page.find(head);
    if (at == std::string::npos) return "";
    const size_t end = std::min(page.find("\n.It ", at + 1), page.find("\n.El", at + 1));
    return page.substr(at + head.size(), end - at - head.size());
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

class ZqCfgPage : public testing::TestWithParam<Words> {};

TEST_P(ZqCfgPage, EveryDirectiveAsTheTableHasIt) {
    const Words& w = GetParam();
    const std::string page = page_text(w.page);
    for (const settings::Directive& d : settings::directives) {
        const std::string code(d.code, 2);
        const std::string text = entry(page, d);
        ASSERT_NE(text, "") << "no entry for " << code << " with its value kind";
        EXPECT_NE(text.find(w.offset + std::to_string(d.at) + w.between + std::to_string(d.width) + w.after),
                  std::string::npos)
            << code;
        const size_t accepts = text.find(w.accepts);
        ASSERT_NE(accepts, std::string::npos) << code;
        const std::string list = text.substr(accepts, text.find(w.list_end, accepts) - accepts);
        std::set<unsigned> accepted;
        for (unsigned v = 0; v < 32; ++v)
            if (settings::accepted_values(d) & (1u << v)) accepted.insert(v);
        EXPECT_EQ(numbers_in(list), accepted) << code << ": " << list;
        if (settings::accepted_values(d) == settings::any_value) {
            EXPECT_EQ(list.find(w.any), 0u) << code;
        }
        if (d.kind == settings::Kind::decimal || d.kind == settings::Kind::hex) {
            EXPECT_NE(text.find(w.default_ + default_text(d)), std::string::npos) << code;
        }
    }
}

TEST_P(ZqCfgPage, NoEntryBeyondTheTable) {
    const std::string page = page_text(GetParam().page);
    const std::regex head("\n\\.It Cm [A-Z][A-Z] Ar ");
    const auto count = std::distance(std::sregex_iterator(page.begin(), page.end(), head), std::sregex_iterator());
    EXPECT_EQ(count, static_cast<long>(std::size(settings::directives)));
}

INSTANTIATE_TEST_SUITE_P(Man, ZqCfgPage, testing::Values(english_words, japanese_words),
                         [](const auto& info) { return test_name(info.param.page); });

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
        for (const std::string& line : split_lines(section(page_text(p + ".1"), "EXIT STATUS")))
            if (line.starts_with(".It ") && isdigit(static_cast<unsigned char>(line[4])))
                listed.insert(std::stoi(line.substr(4)));
        for (const auto& [name, value] : statuses) EXPECT_TRUE(listed.count(value)) << p << ": " << name << " = " << value;
    }
}

}  // namespace
