#include "tests/support/files.hpp"

#include <stdlib.h>
#include <sys/stat.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace zqtest {
namespace {

[[noreturn]] void fail(const std::string& what) {
    fprintf(stderr, "test support: %s\n", what.c_str());
    abort();
}

}  // namespace

Scratch::Scratch() {
    const char* base = getenv("TMPDIR");
    std::string tmpl = std::string(base && *base ? base : "/tmp") + "/zqtest.XXXXXX";
    if (!mkdtemp(tmpl.data())) fail("mkdtemp failed");
    dir_ = tmpl;
}

Scratch::~Scratch() {
    std::error_code ec;
    // Tests may leave read-only entries behind; make them removable first.
    for (auto& e : std::filesystem::recursive_directory_iterator(dir_, ec))
        std::filesystem::permissions(e.path(), std::filesystem::perms::owner_all,
                                     std::filesystem::perm_options::add, ec);
    std::filesystem::permissions(dir_, std::filesystem::perms::owner_all,
                                 std::filesystem::perm_options::add, ec);
    std::filesystem::remove_all(dir_, ec);
}

void Scratch::write(const std::string& name, const std::string& bytes) const {
    write_file(path(name), bytes);
}
std::string Scratch::read(const std::string& name) const { return read_file(path(name)); }
bool Scratch::exists(const std::string& name) const {
    struct stat st;
    return lstat(path(name).c_str(), &st) == 0;
}

std::string read_file(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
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

std::string first_difference(const std::string& a, const std::string& b) {
    size_t i = 0;
    while (i < a.size() && i < b.size() && a[i] == b[i]) ++i;
    if (i == a.size() && i == b.size()) return "equal";
    auto dump = [i](const std::string& s) {
        std::string h;
        char buf[4];
        for (size_t k = i; k < s.size() && k < i + 16; ++k) {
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

}  // namespace zqtest
