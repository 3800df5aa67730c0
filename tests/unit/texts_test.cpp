// The texts that the build makes from the catalogs of po/: every message is the CP932 form
// of its UTF-8 text in the catalogs, and the texts that ZQSET, ZQCODE and PADMODE must show
// are those that the tests expect, written there in UTF-8.
#include <gtest/gtest.h>

#include <string>

#include "po/texts.hpp"
#include "po/texts_utf8.hpp"
#include "tests/cases/texts.hpp"

namespace {

using zqtest::texts::sjis;

// A null pointer becomes the visible marker "(none)", because building a std::string from null is
// undefined. A text missing on one side only therefore shows up as an ordinary mismatch.
std::string text(const char* s) { return s ? s : "(none)"; }
// Null is tested before the conversion and gives the same marker as text(), so a form absent from
// both tables compares equal.
std::string sjis_of(const char* utf8) { return utf8 ? sjis(utf8) : "(none)"; }

// Both arrays share the one deduced n, so tables of different lengths do not compile. Entries are
// paired by index, which means both tables must keep the same order.
template <std::size_t n>
void expect_converted(const char* program, const texts::Message (&made)[n], const texts::Message (&utf8)[n]) {
    for (std::size_t i = 0; i < n; ++i) {
        EXPECT_EQ(text(made[i].en), sjis_of(utf8[i].en)) << program << " message " << i;
        EXPECT_EQ(text(made[i].en_plural), sjis_of(utf8[i].en_plural)) << program << " message " << i;
        EXPECT_EQ(text(made[i].ja), sjis_of(utf8[i].ja)) << program << " message " << i;
    }
}

TEST(Catalogs, EveryMessageIsItsTextInCp932) {
    expect_converted("zqset", texts::zqset::messages, texts::utf8::zqset::messages);
    expect_converted("zqcode", texts::zqcode::messages, texts::utf8::zqcode::messages);
    expect_converted("padmode", texts::padmode::messages, texts::utf8::padmode::messages);
    expect_converted("keytable", texts::keytable::messages, texts::utf8::keytable::messages);
    expect_converted("zqcheck", texts::zqcheck::messages, texts::utf8::zqcheck::messages);
    expect_converted("zqdump", texts::zqdump::messages, texts::utf8::zqdump::messages);
    expect_converted("zqdisk", texts::zqdisk::messages, texts::utf8::zqdisk::messages);
}

TEST(Catalogs, CountingMessagesHaveBothEnglishForms) {
    using texts::zqcheck::Msg;
    for (Msg m : {Msg::lines, Msg::directives, Msg::user_lines, Msg::findings}) {
        const texts::Message& t = texts::zqcheck::message(m);
        // ASSERT, not EXPECT: it leaves the test on null, before the next line compares against
        // that pointer as a string.
        ASSERT_NE(t.en_plural, nullptr);
        // The std::string on the left makes this compare characters; two bare pointers would
        // compare addresses.
        EXPECT_NE(std::string(t.en), t.en_plural);
    }
    EXPECT_EQ(texts::zqcheck::message(Msg::summary).en_plural, nullptr);
}

// ZQSET, ZQCODE and PADMODE show the Japanese texts on every system.
TEST(Catalogs, ZqsetTexts) {
    namespace z = zqtest::texts;
    using texts::zqset::Msg;
    // Unlike text(), this has no guard for null, so each message asked for here must have a
    // Japanese text.
    const auto ja = [](Msg m) { return std::string(texts::zqset::message(m).ja); };
    // The expected strings are already in CP932, as the byte checks at the end of this test show,
    // so they are compared without sjis().
    EXPECT_EQ(ja(Msg::title), z::zqset_title);
    // Two messages joined with nothing between them must equal one expected string, so any line
    // break has to be inside the messages.
    EXPECT_EQ(ja(Msg::credit_1) + ja(Msg::credit_2), z::zqset_credits);
    EXPECT_EQ(ja(Msg::will_update), z::will_update);
    EXPECT_EQ(ja(Msg::confirm), z::confirm);
    EXPECT_EQ(ja(Msg::updating), z::updating);
    EXPECT_EQ(ja(Msg::open_error), z::open_error);
    EXPECT_EQ(ja(Msg::size_error), z::size_error);
    EXPECT_EQ(ja(Msg::memory_error), z::memory_error);
    EXPECT_EQ(ja(Msg::read_error), z::read_error);
    EXPECT_EQ(ja(Msg::write_error), z::write_error);
    EXPECT_EQ(ja(Msg::attr_missing), z::attr_missing);
    EXPECT_EQ(ja(Msg::user_missing), z::user_missing);
    // The bytes that the texts are known by.
    EXPECT_EQ(z::updating.substr(0, 2), "\x81\x40") << "an ideographic space";
    // The last three bytes are one double-byte character and the LF. A text shorter than three
    // bytes would make substr throw, since the unsigned subtraction wraps.
    EXPECT_EQ(z::attr_missing.substr(z::attr_missing.size() - 3), "\x81\x44\n") << "a full-width full stop";
    EXPECT_EQ(z::memory_error.substr(z::memory_error.size() - 3), "\x81\x42\n") << "an ideographic full stop";
}

TEST(Catalogs, ZqcodeAndPadmodeTexts) {
    namespace z = zqtest::texts;
    using C = texts::zqcode::Msg;
    const auto code = [](C m) { return std::string(texts::zqcode::message(m).ja); };
    EXPECT_EQ(code(C::title), z::zqcode_title);
    EXPECT_EQ(code(C::credit), z::zqcode_credit);
    EXPECT_EQ(code(C::purpose) + code(C::press) + code(C::esc_ends), z::zqcode_help);
    // Plain ASCII reads the same in CP932, so the literal needs no conversion. The %1 is still
    // unfilled here; with 0061 in its place the line reads key code is '0x0061'.
    EXPECT_EQ(code(C::key_code), "key code is '0x%1'\n");
    using P = texts::padmode::Msg;
    EXPECT_EQ(std::string(texts::padmode::message(P::usage).ja), z::padmode_usage);
    EXPECT_EQ(std::string(texts::padmode::message(P::usage_word).ja), z::padmode_usage_word);
}

}  // namespace
