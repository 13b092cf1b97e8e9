// MemTableKxInternal.h: the rules the table's searching and sorting share, so that a key that
// locates a record and a key that orders or links records mean the same thing.
#pragma once

#include "platform/db/DBTypes.h"
#include "platform/rtl/Types.h"

namespace kx {

class TComponent;
class Variant;

// The refusal of a change (What) asked of Asker while a view it would change is being built.
[[noreturn]] void RefuseDuringViewBuild(const String& What, const TComponent* Asker);
// The refusal of a change (What) asked of Asker while a data driver reads a record.
[[noreturn]] void RefuseDuringDriverRead(const String& What, const TComponent* Asker);

// Text fields of either width: these locate by their text (partial keys, case) and sort without
// regard to case when the sort term or the table asks for it.
bool IsTextFieldType(TFieldType Type);

// Key equality for locating records and following a master: integers by value; an array only
// equals an array of the same bounds, element by element; a comparison that raises counts as a
// difference, so a key of the wrong kind finds nothing instead of failing the search.
bool KeyValuesEqual(const Variant& A, const Variant& B);

// -1, 0 or 1 in the platform's value order; values that are only "not equal" (Null against a
// value) tie. Raises where the platform's comparison does.
int CompareValuesOrder(const Variant& A, const Variant& B);

} // namespace kx
