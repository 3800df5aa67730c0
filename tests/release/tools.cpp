/*
 * Gives the release tests their host checks, their way to start outside tools and the lists that
 * the build hands in as macros. The checks return a reason, empty when the test can run, which the
 * tests pass to GTEST_SKIP. The locale check first makes sure that the locale tool exists and then
 * asks it through run_tool.
 */
#include "tests/release/tools.hpp"

#include <stdlib.h>
#include <unistd.h>

namespace zqtest::release {

std::string missing(const std::vector<std::pair<std::string, std::string>>& tool_and_package) {
    for (const auto& [tool, package] : tool_and_package)
        if (find_program(tool).empty()) return tool + " is not installed (apt-get install " + package + ")";
    return "";
}

std::string japanese_locale_missing() {
    const std::string why = missing({{"locale", "libc-bin"}});
    if (!why.empty()) return why;
    // The tool lists the UTF-8 locale with the spelling "utf8"; the LF in the pattern makes the
    // match end with the line.
    if (run_tool("locale", {"-a"}).out.find("ja_JP.utf8\n") != std::string::npos) return "";
    return "the locale ja_JP.UTF-8 is not installed (as root: localedef -i ja_JP -f UTF-8 ja_JP.UTF-8, from the "
           "package locales)";
}

Result run_tool(const std::string& name, const std::vector<std::string>& args, const std::string& dir) {
    const char* path = getenv("PATH");
    const char* home = getenv("HOME");
    // A name with a slash is taken as a path and not looked up. PATH and HOME need fallbacks
    // because getenv may return null, which must not be added to a string.
    return run({.program = name.find('/') == std::string::npos ? find_program(name) : name,
                .args = args,
                .dir = dir,
                .env = {"LC_ALL=C", std::string("PATH=") + (path ? path : "/usr/bin:/bin"),
                        std::string("HOME=") + (home ? home : "/")},
                .timeout_ms = 240000});
}

namespace {

std::vector<std::string> words(const std::string& text) {
    std::vector<std::string> found;
    std::string word;
    // The added space ends the last word, and the empty check drops repeated spaces: "a  b" gives
    // "a" and "b".
    for (const char c : text + " ") {
        if (c != ' ') {
            word += c;
        } else if (!word.empty()) {
            found.push_back(word);
            word.clear();
        }
    }
    return found;
}

}  // namespace

std::vector<std::string> programs() { return words(ZQ_PROGRAMS); }

std::vector<std::string> man_pages() { return words(ZQ_MAN_PAGES); }

std::string installed_page(const std::string& page) {
    const size_t slash = page.rfind('/');
    const std::string lang = slash == std::string::npos ? "" : page.substr(0, slash + 1);
    // Without a slash, npos + 1 wraps to 0 and the whole page is the name. "ja/zqset.1" splits
    // into "ja/" and "zqset.1" and gives "ja/man1/zqset.1".
    const std::string name = page.substr(slash + 1);
    return lang + "man" + name.substr(name.rfind('.') + 1) + "/" + name;
}

// A final LF adds no empty line, but an empty line inside is kept: "a\n\nb\n" gives "a", "" and
// "b".
std::vector<std::string> split_lines(const std::string& text) {
    std::vector<std::string> lines;
    size_t from = 0;
    while (from < text.size()) {
        size_t to = text.find('\n', from);
        if (to == std::string::npos) to = text.size();
        lines.push_back(text.substr(from, to - from));
        from = to + 1;
    }
    return lines;
}

}  // namespace zqtest::release
