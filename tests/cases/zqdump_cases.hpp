#pragma once
// ZQDUMP's cases, one table for both platforms: round trips (a zq.cfg and the ZQ.EXE that
// ZQSET patches with it), and blocks that no zq.cfg gives.
#include <optional>
#include <string>
#include <vector>

#include "tests/cases/zqset_cases.hpp"

namespace zqtest {

// ZQSET run with cfg (keys answering its question) on exe gives E1; ZQDUMP on E1 must give
// a zq.cfg with which ZQSET turns exe into E1 again.
struct RoundTrip {
    std::string name;
    std::string cfg;
    ExeSpec exe;
    std::string keys = "y";
};

// The file that the built ZQSET leaves when it runs with cfg on exe, answered with keys;
// none when it does not end with status 0.
std::optional<std::string> zqset_patched(const std::string& cfg, const ExeSpec& exe, const std::string& keys = "y");

// Every ZQSET case that patches, but for those whose stored texts hold a marker.
std::vector<RoundTrip> table_round_trips();

// A seeded corpus: every rule of the reader comes up (long and cut lines, texts without LF,
// HA and HL in either order, several UP sections whose later texts are shorter, semicolon
// lines, CR LF and CR inside lines, a 0x1A end), each with a synthetic ZQ.EXE whose blocks
// do not overlap. No text holds a NUL or a marker. The same cases on every run.
std::vector<RoundTrip> zqdump_corpus(size_t count);

// Whether a text holds either marker, once its CR bytes are dropped as ZQSET reads it.
bool holds_marker(const std::string& text);

// Blocks that no zq.cfg gives: those that ZQSET made from unmakeable_cfg, bytes changed as
// a hex editor would, and the field that ZQDUMP's comment must name.
struct BlockEdit {
    Marker block;
    size_t at;  // within the block
    std::string bytes;
};

struct Unmakeable {
    std::string name;
    std::string field;
    std::vector<BlockEdit> edits;
    std::string values;  // the comment line's rest after the field: what ZQ.EXE holds, what the text gives
};

extern const std::string unmakeable_cfg;
const ExeSpec& unmakeable_exe();
const std::vector<Unmakeable>& unmakeable_cases();

// The file ZQSET made, with the case's bytes changed in its blocks.
std::string with_edits(std::string patched, const ExeSpec& exe, const Unmakeable& u);

inline void PrintTo(const RoundTrip& c, std::ostream* os) { *os << c.name; }
inline void PrintTo(const Unmakeable& c, std::ostream* os) { *os << c.name; }

}  // namespace zqtest
