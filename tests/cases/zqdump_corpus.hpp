#pragma once
// A seeded corpus of zq.cfg files for ZQDUMP's round trip: every rule of the reader comes up
// (long and cut lines, texts without LF, HA and HL in either order, several UP sections
// whose later texts are shorter, semicolon lines, CR LF and CR inside lines, a 0x1A end),
// each with a synthetic ZQ.EXE whose blocks do not overlap. No text holds a NUL or a marker.
#include <string>
#include <vector>

#include "tests/cases/zqset_cases.hpp"

namespace zqtest {

struct CorpusCase {
    std::string name;
    std::string cfg;
    ExeSpec exe;
};

// The same cases for the same count, on every run and every machine.
std::vector<CorpusCase> zqdump_corpus(size_t count);

// Whether a text holds either marker (once its CR bytes are dropped, as ZQSET reads it).
bool holds_marker(const std::string& text);

}  // namespace zqtest
