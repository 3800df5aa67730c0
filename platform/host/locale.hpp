#pragma once
// A locale's name as the environment gives it: language_territory.codeset@modifier.

namespace plat::host {

// Whether the name's codeset is UTF-8, in any of its spellings (UTF-8, utf8, ...).
bool names_utf8(const char* locale);

}  // namespace plat::host
