#pragma once
// Language tags as tracks and subtitle file names carry them: ISO 639-1 ("en"), 639-2/T ("deu")
// or 639-2/B ("ger"). One table for the choices the dialog saves and the tracks the engine picks.

#include <string>
#include <string_view>

namespace formats {

// The tag's three-letter terminology code ("de", "ger", " DEU " -> "deu"); empty for a tag that is
// not a language of the table.
std::string LanguageCode(std::string_view tag);

}  // namespace formats
