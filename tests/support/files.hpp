#pragma once
// Scratch directories and whole-file access for tests.
#include <map>
#include <string>

namespace zqtest {

// A fresh directory that is removed with the object.
class Scratch {
public:
    Scratch();
    ~Scratch();
    Scratch(const Scratch&) = delete;
    Scratch& operator=(const Scratch&) = delete;
    const std::string& dir() const { return dir_; }
    std::string path(const std::string& name) const { return dir_ + "/" + name; }
    void write(const std::string& name, const std::string& bytes) const;
    std::string read(const std::string& name) const;
    bool exists(const std::string& name) const;

private:
    std::string dir_;
};

std::string read_file(const std::string& path);
void write_file(const std::string& path, const std::string& bytes);

// Every file of a directory by name, with its bytes (names that begin with '.' left out).
std::map<std::string, std::string> files_in(const std::string& dir);

// Output with its CR bytes dropped, and whether it holds a whole line.
std::string without_cr(const std::string& s);
bool has_line(const std::string& out, const std::string& line);

// Hex dump of the first difference between two byte strings, for failure messages.
std::string first_difference(const std::string& a, const std::string& b);

}  // namespace zqtest
