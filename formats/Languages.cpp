/*
 * Maps a language tag to its ISO 639-2/T code using a fixed table of 41 languages. The tag is
 * trimmed of surrounding whitespace and lowercased. It is then compared with each row's
 * two-letter, terminology and bibliographic codes in table order, and the first matching row gives
 * its three-letter code.
 */
#include "formats/Languages.h"

#include <array>
#include <cctype>

namespace formats {

namespace {

// Languages by their two-letter, terminology and bibliographic codes.
struct LanguageCodes {
  // bibliographic is empty in rows that have no separate bibliographic code.
  std::string_view two, three, bibliographic;
};
constexpr std::array<LanguageCodes, 41> kLanguages{{
    {"ar", "ara", ""},    {"bg", "bul", ""},    {"ca", "cat", ""},    {"cs", "ces", "cze"},
    {"da", "dan", ""},    {"de", "deu", "ger"}, {"el", "ell", "gre"}, {"en", "eng", ""},
    {"es", "spa", ""},    {"et", "est", ""},    {"fa", "fas", "per"}, {"fi", "fin", ""},
    {"fr", "fra", "fre"}, {"he", "heb", ""},    {"hi", "hin", ""},    {"hr", "hrv", ""},
    {"hu", "hun", ""},    {"id", "ind", ""},    {"is", "isl", "ice"}, {"it", "ita", ""},
    {"ja", "jpn", ""},    {"ko", "kor", ""},    {"lt", "lit", ""},    {"lv", "lav", ""},
    {"ms", "msa", "may"}, {"nb", "nob", ""},    {"nl", "nld", "dut"}, {"no", "nor", ""},
    {"pl", "pol", ""},    {"pt", "por", ""},    {"ro", "ron", "rum"}, {"ru", "rus", ""},
    {"sk", "slk", "slo"}, {"sl", "slv", ""},    {"sr", "srp", ""},    {"sv", "swe", ""},
    {"th", "tha", ""},    {"tr", "tur", ""},    {"uk", "ukr", ""},    {"vi", "vie", ""},
    {"zh", "zho", "chi"},
}};

}  // namespace

std::string LanguageCode(std::string_view tag) {
  while (!tag.empty() && std::isspace(static_cast<unsigned char>(tag.front()))) tag.remove_prefix(1);
  while (!tag.empty() && std::isspace(static_cast<unsigned char>(tag.back()))) tag.remove_suffix(1);
  std::string lower(tag);
  // The cast through unsigned char keeps tolower defined for bytes above 127.
  for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  for (const LanguageCodes& codes : kLanguages)
    if (lower == codes.two || lower == codes.three ||
        (!codes.bibliographic.empty() && lower == codes.bibliographic))
      return std::string(codes.three);
  return {};
}

}  // namespace formats
