/*
 * Supplies test cases that pair input bytes with the key codes expected from them, and builds the
 * full output text for a list of codes. The expected codes of a case can be passed to
 * zqcode_output to get the text to compare with. ESC on its own ends the input, and a pair cut off
 * by the end of the input gives no code.
 */
#include "tests/cases/zqcode_cases.hpp"

#include <cstdio>

#include "tests/cases/texts.hpp"

namespace zqtest {

using namespace std::string_literals;

const std::vector<ZqcodeCase>& zqcode_cases() {
    // The s suffix keeps zero bytes that would otherwise end the text. "\x00" and "A" stay
    // separate literals because A is a hex digit and would join the escape. In PrefixPairs both 00
    // 41 and 80 41 give 0x8041.
    static const std::vector<ZqcodeCase> cases = {
        {"EscAloneEnds", "\x1b"s, {0x001b}},
        {"EscPairThenOwnKeys", "\x1b[A\x1b"s, {0xff5b, 0x0041, 0x001b}},
        {"EscEscDoesNotEnd", "\x1b\x1b\x1b"s, {0xff1b, 0x001b}},
        {"EscTakesNextByteWhateverItIs", "\x1b\x50\x1b\x82\x1b\x01\x1b"s,
         {0xff50, 0xff82, 0xff01, 0x001b}},
        {"EscThenZeroEndsAndDropsIt", "\x1b\x00" "A"s, {0x001b}},
        {"PrefixPairs", "\x00\x41\x80\x41\x00\x00\x80\xff\x1b"s, {0x8041, 0x8041, 0x8000, 0x80ff, 0x001b}},
        {"SecondByteEscDoesNotEnd", "\x81\x1b\x80\x1b\x00\x1b\x1b"s, {0x811b, 0x801b, 0x801b, 0x001b}},
        {"LeadBytePairsUnchecked", "\x81\x0d\x9f\x40\xe0\x00\xfc\xfc\x82\xa0\x1b"s,
         {0x810d, 0x9f40, 0xe000, 0xfcfc, 0x82a0, 0x001b}},
        {"SingleBytesAtTheBorders",
         "\x01\x03\x0a\x0d\x1a\x7f\xa0\xb1\xdf\xfd\xfe\xff\x1b"s,
         {0x0001, 0x0003, 0x000a, 0x000d, 0x001a, 0x007f, 0x00a0, 0x00b1, 0x00df, 0x00fd, 0x00fe,
          0x00ff, 0x001b}},
        {"EndOfInputEnds", "ab"s, {0x0061, 0x0062}},
        {"EndOfInputAfterLeadByte", "A\x82"s, {0x0041}},
        {"EndOfInputAfterPrefix", "\x80"s, {}},
        {"NoInput", ""s, {}},
    };
    return cases;
}

std::string zqcode_output(const std::vector<std::uint16_t>& codes) {
    std::string s = texts::zqcode_banner;
    for (std::uint16_t c : codes) {
        // The longest line is 21 characters and the closing zero, as a 16-bit code fills exactly
        // four hex digits.
        char line[32];
        std::snprintf(line, sizeof line, "key code is '0x%04x'\n", c);
        s += line;
    }
    return s;
}

}  // namespace zqtest
