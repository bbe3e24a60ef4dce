/*
 * Writes the dry run's records by handing a FieldPrinter to each record's field visitor, which
 * calls it once per field with its name and value; the printer picks the text by the field's type.
 */
#include "cli/RecordPrinter.h"

#include <type_traits>

#include "engine/api/OptionFields.h"

namespace {

struct FieldPrinter {
  std::ostream& out;
  const char* side;

  template <class T>
  void operator()(const char* name, const T& value) const {
    out << side << '.' << name << '=';
    // Tested first, since the integer branch would print a bool as 1 or 0.
    if constexpr (std::is_same_v<T, bool>)
      out << (value ? "true" : "false");
    else if constexpr (std::is_same_v<T, std::string>)
      out << EscapeFieldText(value);
    else
      out << static_cast<long long>(value);
    out << '\n';
  }
};

}  // namespace

std::string EscapeFieldText(std::string_view text) {
  std::string escaped;
  escaped.reserve(text.size());
  // Escaping the backslash too keeps the text readable back: a real newline gives \n, while a
  // written backslash-n gives \\n.
  for (char c : text) {
    switch (c) {
      case '\\':
        escaped += "\\\\";
        break;
      case '\r':
        escaped += "\\r";
        break;
      case '\n':
        escaped += "\\n";
        break;
      default:
        escaped += c;
    }
  }
  return escaped;
}

void PrintRecords(std::ostream& out, const TInputOptions& input, const TOutputOptions& output) {
  VisitInputFields(input, FieldPrinter{out, "input"});
  VisitOutputFields(output, FieldPrinter{out, "output"});
  out << '\n';
}
