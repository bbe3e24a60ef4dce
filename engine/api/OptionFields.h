#pragma once
// Field lists of the two records, in record order, for code that must name every field (printing,
// the worker's messages). Both come from the records' own declaration (Options.h), so no field can
// be left out; comparison needs no list (operator== is defaulted).

#include "engine/api/Options.h"

#define BRELVANE_VISIT_FIELD(Type, Name, Default) v(#Name, r.Name);

template <class Record, class Visitor>
void VisitInputFields(Record& r, Visitor&& v) {
  BRELVANE_INPUT_FIELDS(BRELVANE_VISIT_FIELD)
}

template <class Record, class Visitor>
void VisitOutputFields(Record& r, Visitor&& v) {
  BRELVANE_OUTPUT_FIELDS(BRELVANE_VISIT_FIELD)
}

#undef BRELVANE_VISIT_FIELD
