/*
 * Gives tests a directory of their own and reads, writes and compares whole files as byte strings.
 * Scratch makes its directory in the constructor and deletes it in the destructor, and its read
 * and write go through read_file and write_file. Where a file or directory cannot be had, fail
 * ends the test program, so callers get no error to check.
 */
#include "tests/support/files.hpp"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>

namespace zqtest {
namespace {

// Aborts instead of using a GoogleTest assertion, so it also works in constructors and in
// functions that return a value.
[[noreturn]] void fail(const std::string& what) {
    fprintf(stderr, "test support: %s\n", what.c_str());
    abort();
}

}  // namespace

// In the system's place for temporary files ($TMPDIR, else /tmp; on Windows %TEMP%).
Scratch::Scratch() {
    namespace fs = std::filesystem;
    std::error_code ec;
    fs::path base = fs::temp_directory_path(ec);
    if (ec) base = "/tmp";
    std::random_device seed;
    std::mt19937_64 pick(seed());
    for (int attempt = 0; attempt < 100 && dir_.empty(); ++attempt) {
        char name[32];
        // The mask keeps 48 bits, which is 12 hex digits; with the prefix that makes 19
        // characters, well inside the buffer.
        snprintf(name, sizeof name, "zqtest.%012llx", static_cast<unsigned long long>(pick() & 0xFFFFFFFFFFFFull));
        const fs::path dir = base / name;
        // create_directory returns false for a directory that already exists, so another one's is
        // not taken over; the next attempt picks a new name.
        if (!fs::create_directory(dir, ec)) continue;
        fs::permissions(dir, fs::perms::owner_all, ec);  // 0700, as mkdtemp makes it
        dir_ = dir.string();
    }
    if (dir_.empty()) fail("no scratch directory can be made");
}

Scratch::~Scratch() {
    // Errors go to ec and are dropped, since a destructor must not throw.
    std::error_code ec;
    // Tests may leave read-only entries behind; make them removable first.
    for (auto& e : std::filesystem::recursive_directory_iterator(dir_, ec))
        std::filesystem::permissions(e.path(), std::filesystem::perms::owner_all,
                                     std::filesystem::perm_options::add, ec);
    // The iteration above does not visit dir_ itself, which must be writable for its entries to be
    // removed.
    std::filesystem::permissions(dir_, std::filesystem::perms::owner_all,
                                 std::filesystem::perm_options::add, ec);
    std::filesystem::remove_all(dir_, ec);
}

void Scratch::write(const std::string& name, const std::string& bytes) const {
    write_file(path(name), bytes);
}
std::string Scratch::read(const std::string& name) const { return read_file(path(name)); }
bool Scratch::exists(const std::string& name) const {
    std::error_code ec;
    // symlink_status does not follow links, so a dangling link counts as existing. An error counts
    // as not existing.
    return std::filesystem::symlink_status(path(name), ec).type() != std::filesystem::file_type::not_found && !ec;
}

std::string read_file(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    // A missing file ends the test program, so ask exists() first where a file may be absent.
    if (!in) fail("cannot read " + path);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

void write_file(const std::string& path, const std::string& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    if (!out) fail("cannot write " + path);
}

// "abc" and "abd" give "sizes 3 and 3, first difference at 2: [63 ] vs [64 ]". When one string is
// the start of the other, its bracket is empty.
std::string first_difference(const std::string& a, const std::string& b) {
    size_t i = 0;
    while (i < a.size() && i < b.size() && a[i] == b[i]) ++i;
    if (i == a.size() && i == b.size()) return "equal";
    auto dump = [i](const std::string& s) {
        std::string h;
        char buf[4];
        for (size_t k = i; k < s.size() && k < i + 16; ++k) {
            // Without the cast a byte from 0x80 up could be sign-extended and print as ffffff80,
            // cut short by the four-byte buffer.
            snprintf(buf, sizeof buf, "%02x ", static_cast<unsigned char>(s[k]));
            h += buf;
        }
        return h;
    };
    std::ostringstream m;
    m << "sizes " << a.size() << " and " << b.size() << ", first difference at " << i
      << ": [" << dump(a) << "] vs [" << dump(b) << "]";
    return m.str();
}

std::map<std::string, std::string> files_in(const std::string& dir) {
    std::map<std::string, std::string> m;
    for (const auto& e : std::filesystem::directory_iterator(dir)) {
        const std::string name = e.path().filename().string();
        if (name[0] != '.') m[name] = read_file(e.path().string());
    }
    return m;
}

std::string without_cr(const std::string& s) {
    std::string r;
    for (char c : s)
        if (c != '\r') r += c;
    return r;
}

// The LF put in front lets the first line match too. The line must end in LF directly, so CRLF
// output has to go through without_cr first.
bool has_line(const std::string& out, const std::string& line) {
    return ("\n" + out).find("\n" + line + "\n") != std::string::npos;
}

}  // namespace zqtest
