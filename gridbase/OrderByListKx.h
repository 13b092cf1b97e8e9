// OrderByListKx.h: a sort order parsed from text such as "Name DESC; [Order Date]" into terms,
// the first the most significant.
// The list knows no fields: descendants resolve a name through FindFieldIndex and store the
// result through SetItemFieldIndex; the base rejects every name. A rejected text leaves the items
// as they were, so callers can store the text only after a successful parse.
// Grammar: empty | term {("," | ";") term} [("," | ";")], term = name {"ASC" | "DESC"}; a name is
// bare (ended by a blank, "," or ";") or in brackets (may hold blanks and separators). Only
// U+0020 counts as a blank.
#pragma once

#include "platform/classes/List.h"
#include "platform/db/DBTypes.h"

namespace kx {

// One sort term. Plain fields: the owning list and the records views fill them in directly.
class TOrderByItemKx : public TObject {
public:
    static const TClassRef& StaticClass();
    const TClassRef& ClassType() const override { return StaticClass(); }

    int FieldIndex = -1;   // in the dataset's field list; -1 when not resolved
    int MTFieldIndex = -1; // in the record store's field structure; -1 when not resolved
    bool Desc = false;
    bool CaseIns = false; // set by the list's owner after parsing
    int ExtObjIndex = 0;
    TFieldType DataType = ftUnknown;
};

// Owns its items.
class TOrderByList : public TObjectList {
public:
    TOrderByList() : TObjectList(true) {}

    static const TClassRef& StaticClass();
    const TClassRef& ClassType() const override { return StaticClass(); }

    // The next token of Exp from the 1-based FromIndex, which moves past it; "" at the end.
    // Uses no state of the list, so any parser may call it.
    static void GetToken(const String& Exp, int& FromIndex, String& Token);
    TOrderByItemKx* GetItem(int Index) const;
    // Replaces the items by the terms of OrderByStr. Raises Exception " Field - "name" not found."
    // or " Invalid token - "token"" and then keeps the previous items.
    void ParseOrderByStr(const String& OrderByStr);

protected:
    // Stores a resolved index into a new item; the base stores nothing.
    virtual void SetItemFieldIndex(TOrderByItemKx* Item, int FieldIndex) {}
    // The index of the named field, -1 when there is none; the base knows none.
    virtual int FindFieldIndex(const String& Name) const { return -1; }
};

} // namespace kx
