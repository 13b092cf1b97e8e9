// OrderByListKx.cpp: the sort-order tokenizer and parser.
#include "gridbase/OrderByListKx.h"

#include "gridbase/KxLibVCL.h"

#include "platform/rtl/Exceptions.h"

#include <memory>
#include <vector>

namespace kx {

namespace {

// Frees an item through Free, so the terms parsed so far are released when ParseOrderByStr throws
// halfway.
struct TFreeItem {
    void operator()(TOrderByItemKx* Item) const { Item->Free(); }
};
using TItemHolder = std::unique_ptr<TOrderByItemKx, TFreeItem>;

bool EndsBareName(Char Ch) {
    return Ch == u' ' || Ch == u',' || Ch == u';';
}

bool IsSeparator(const String& Token) {
    return Token == u"," || Token == u";";
}

[[noreturn]] void FieldNotFound(const String& Name) {
    throw Exception(u" Field - \"" + Name + u"\" not found.");
}

} // namespace

const TClassRef& TOrderByItemKx::StaticClass() {
    // Built on the first call, which also builds the parent's reference, so the start-up order of
    // the source files does not matter.
    static const TClassRef Ref = MakeClassRef<TOrderByItemKx>(u"TOrderByItemKx", &TObject::StaticClass());
    return Ref;
}

const TClassRef& TOrderByList::StaticClass() {
    static const TClassRef Ref = MakeClassRef<TOrderByList>(u"TOrderByList", &TObjectList::StaticClass());
    return Ref;
}

void TOrderByList::GetToken(const String& Exp, int& FromIndex, String& Token) {
    Token.clear();
    const int Length = static_cast<int>(Exp.size());
    // FromIndex counts from 1 and String from 0, hence the - 1; the length test must come first to
    // keep the read in range. In "A,B" the token "A" leaves FromIndex at 2 and the "," leaves it
    // at 3.
    while (FromIndex <= Length && Exp[static_cast<std::size_t>(FromIndex - 1)] == u' ') {
        ++FromIndex;
    }
    if (FromIndex > Length) {
        return;
    }
    const Char First = Exp[static_cast<std::size_t>(FromIndex - 1)];
    if (First == u',' || First == u';') {
        Token = First;
        ++FromIndex;
        return;
    }
    if (First == u'[') {
        ++FromIndex;
        while (FromIndex <= Length && Exp[static_cast<std::size_t>(FromIndex - 1)] != u']') {
            Token += Exp[static_cast<std::size_t>(FromIndex - 1)];
            ++FromIndex;
        }
        // A bracket that is not closed takes the rest of the text as the name; there is then no
        // "]" to step over.
        if (FromIndex <= Length) {
            ++FromIndex;
        }
        return;
    }
    while (FromIndex <= Length && !EndsBareName(Exp[static_cast<std::size_t>(FromIndex - 1)])) {
        Token += Exp[static_cast<std::size_t>(FromIndex - 1)];
        ++FromIndex;
    }
}

TOrderByItemKx* TOrderByList::GetItem(int Index) const {
    return static_cast<TOrderByItemKx*>(Items(Index));
}

void TOrderByList::ParseOrderByStr(const String& OrderByStr) {
    // Terms gather here and reach the list after the last one has parsed, which is what keeps the
    // old items when a token is rejected.
    std::vector<TItemHolder> Parsed;
    int Position = 1;
    String Token;
    GetToken(OrderByStr, Position, Token);
    while (!Token.empty()) {
        const int Index = FindFieldIndex(Token);
        if (Index == -1) {
            FieldNotFound(Token);
        }
        bool Desc = false;
        GetToken(OrderByStr, Position, Token);
        // Direction words may repeat, and DESC wins in whatever order they come: "Name DESC ASC"
        // sorts descending. Upper-casing works on a copy, so an error message shows Token as it
        // was typed.
        for (String Word = UpperCaseLocale(Token); Word == u"ASC" || Word == u"DESC"; Word = UpperCaseLocale(Token)) {
            Desc = Desc || Word == u"DESC";
            GetToken(OrderByStr, Position, Token);
        }
        if (!Token.empty() && !IsSeparator(Token)) {
            throw Exception(u" Invalid token - \"" + Token + u"\"");
        }
        TItemHolder Item(New<TOrderByItemKx>());
        SetItemFieldIndex(Item.get(), Index);
        Item->Desc = Desc;
        Parsed.push_back(std::move(Item));
        // Token holds the separator or is empty here. Reading on gives the next name, or "" after
        // a trailing separator, which ends the loop.
        GetToken(OrderByStr, Position, Token);
    }
    Clear();
    for (TItemHolder& Item : Parsed) {
        // release hands the item over to the list, which owns it from then on.
        Add(Item.release());
    }
}

} // namespace kx
