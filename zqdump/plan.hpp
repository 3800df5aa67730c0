#pragma once
// What the text holds for a pair of blocks: which fields get a directive line, the order of
// HA and HL, and the UP sections that leave every user program slot as it is.
#include <cstddef>
#include <cstdint>

#include "settings/blocks.hpp"
#include "settings/directives.hpp"
#include "zqdump/dump.hpp"

namespace zqdump {

constexpr std::size_t directive_count = sizeof settings::directives / sizeof settings::directives[0];

// The writes that the UP sections make can reach only the first 59 bytes of a slot: the
// longest text and its NUL.
constexpr std::size_t slot_reach = settings::slot_size - 1;

struct Plan {
    const settings::AttrBlock* attr;
    const settings::UserBlock* user;
    Origin origin;
    const settings::Blocks* applied;  // what the text gives, when that differs; else null
    bool line[directive_count];       // a directive line; else a comment with the default
    bool ha_last;                     // the HA line comes after the HL line
    std::uint8_t count;               // lines of the last UP section
    std::uint8_t sections;            // UP sections; 0: none
    std::uint8_t layers[settings::slot_count];  // texts a slot needs, the oldest first
};

void make_plan(const settings::AttrBlock& attr, const settings::UserBlock& user, const Origin& origin,
               Plan* plan);

// The directive whose line comes i'th: table order, but for HA after HL where the H product
// needs that.
std::size_t directive_in_order(const Plan& plan, std::size_t i);

// The lines that section (from 0) stores: 20 in every section but the last.
std::size_t section_lines(const Plan& plan, std::size_t section);

// The text that section stores into slot (1 to 20): its bytes into text, its length returned.
std::size_t slot_text(const Plan& plan, std::size_t slot, std::size_t section, std::uint8_t* text);

}  // namespace zqdump
