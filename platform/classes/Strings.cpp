// Strings.cpp: TStrings and TStringList (see Strings.h for the text forms and invariants).
#include "platform/classes/Strings.h"

#include "platform/classes/Filer.h"
#include "platform/classes/Stream.h"
#include "platform/rtl/Encoding.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/SysUtils.h"

#include <algorithm>
#include <memory>
#include <numeric>
#include <utility>

namespace kx {

namespace {

// Shared by TStrings::Move and the index checks of TStringList; Error fills the %d with the
// offending index.
const Char* const ListIndexErrorFormat = u"List index out of bounds (%d)";

// Lets std::unique_ptr end a platform object through Free instead of delete, also when an
// exception leaves the scope.
struct TFreeObject {
    void operator()(TObject* Obj) const { Obj->Free(); }
};

// SplitAtBreak treats these three alike, so a list whose LineBreak is CR LF still splits text that
// uses bare LF or mixes the forms.
bool IsStandardBreak(const String& Break) {
    return Break == u"\r\n" || Break == u"\n" || Break == u"\r";
}

// Lines ended by CR LF, CR or LF; a last line without a break still counts.
std::vector<String> SplitAtAnyBreak(const String& Text) {
    std::vector<String> Lines;
    std::size_t Start = 0;
    std::size_t I = 0;
    while (I < Text.size()) {
        const Char C = Text[I];
        if (C != u'\r' && C != u'\n') {
            ++I;
            continue;
        }
        Lines.push_back(Text.substr(Start, I - Start));
        // CR LF counts as one break: the LF is stepped over here, or it would end an extra empty
        // line.
        if (C == u'\r' && I + 1 < Text.size() && Text[I + 1] == u'\n') {
            ++I;
        }
        Start = ++I;
    }
    // Start equals the size when the text ends with a break or is empty, so neither case adds an
    // empty last line.
    if (Start < Text.size()) {
        Lines.push_back(Text.substr(Start));
    }
    return Lines;
}

std::vector<String> SplitAtBreak(const String& Text, const String& Break) {
    // An empty Break has to leave here: find would match it at Start again and again, and Start
    // would not advance.
    if (Break.empty() || IsStandardBreak(Break)) {
        return SplitAtAnyBreak(Text);
    }
    std::vector<String> Lines;
    std::size_t Start = 0;
    for (std::size_t P = Text.find(Break); P != String::npos; P = Text.find(Break, Start)) {
        Lines.push_back(Text.substr(Start, P - Start));
        // The search goes on behind the whole break, so matches do not overlap. With Break "||",
        // "a||b||" yields "a" (Start becomes 3) and "b" (Start becomes 6, the size), and nothing
        // is left over.
        Start = P + Break.size();
    }
    if (Start < Text.size()) {
        Lines.push_back(Text.substr(Start));
    }
    return Lines;
}

// Zero is left out on purpose: SkipBlanks in SplitDelimited must stop at the terminating zero of
// the buffer.
bool IsBlank(Char C) {
    return C >= 1 && C <= u' ';
}

} // namespace

// --- TStrings ---

const TClassRef& TStrings::StaticClass() {
    // A function-local static, so the class reference is built on the first call and the parent's
    // reference is ready by then.
    static const TClassRef Ref = MakeClassRef<TStrings>(u"TStrings", &TPersistent::StaticClass());
    return Ref;
}

void TStrings::Create() {
    TPersistent::Create();
    // Strings.h only forward-declares TTextEncoding, so the member initialisers there cannot name
    // Ansi and the real defaults are set here.
    FDefaultEncoding = TTextEncoding::Ansi;
    FEncoding = TTextEncoding::Ansi;
}

void TStrings::Put(Integer Index, const String& S) {
    // Fetched before the Delete below, which removes the object's entry together with the string.
    TObject* Obj = GetObject(Index);
    TStringsUpdate Update(*this);
    Delete(Index);
    InsertObject(Index, S, Obj);
}

// Relies on Insert placing the string exactly at Index, since the object is then attached by that
// same index.
void TStrings::InsertObject(Integer Index, const String& S, TObject* AObject) {
    Insert(Index, S);
    PutObject(Index, AObject);
}

Integer TStrings::Add(const String& S) {
    // The count before the insert is the index the appended string will have.
    const Integer Result = Count();
    Insert(Result, S);
    return Result;
}

Integer TStrings::AddObject(const String& S, TObject* AObject) {
    // Uses the index Add returns rather than the old count, because a descendant's Add may place
    // the string elsewhere.
    const Integer Result = Add(S);
    PutObject(Result, AObject);
    return Result;
}

void TStrings::AddStrings(const TStrings& Strings) {
    TStringsUpdate Update(*this);
    // Counted once so that adding a list to itself doubles it instead of running forever.
    const Integer N = Strings.Count();
    for (Integer I = 0; I < N; ++I) {
        AddObject(Strings.Get(I), Strings.GetObject(I));
    }
}

void TStrings::Assign(const TPersistent* Source) {
    if (Source == this) {
        return;
    }
    // A null Source or one of another class gives nullptr here and is left to TPersistent::Assign.
    const auto* Src = dynamic_cast<const TStrings*>(Source);
    if (!Src) {
        TPersistent::Assign(Source);
        return;
    }
    // Clear and AddStrings open or trigger updates of their own; this outer bracket joins them
    // into one.
    TStringsUpdate Update(*this);
    Clear();
    FNameValueSeparator = Src->FNameValueSeparator;
    FDelimiter = Src->FDelimiter;
    FQuoteChar = Src->FQuoteChar;
    FStrictDelimiter = Src->FStrictDelimiter;
    FLineBreak = Src->FLineBreak;
    FTrailingLineBreak = Src->FTrailingLineBreak;
    FWriteBOM = Src->FWriteBOM;
    FDefaultEncoding = Src->FDefaultEncoding;
    FEncoding = Src->FEncoding;
    FEncodingKnown = Src->FEncodingKnown;
    // Virtual, so a TStringList fills itself through its own AddStrings, with the duplicates check
    // and sorted placement.
    AddStrings(*Src);
}

// Linear search with the virtual CompareStrings, so case matters or not as the descendant decides.
// The first match wins and -1 means none.
Integer TStrings::IndexOf(const String& S) const {
    const Integer N = Count();
    for (Integer I = 0; I < N; ++I) {
        if (CompareStrings(Get(I), S) == 0) {
            return I;
        }
    }
    return -1;
}

Integer TStrings::IndexOfName(const String& Name) const {
    const Integer N = Count();
    for (Integer I = 0; I < N; ++I) {
        const String S = Get(I);
        // Splits at the first separator, so "a=b=c" has the name "a". A line without a separator
        // has no name and is skipped, even when Name is empty.
        const std::size_t P = S.find(FNameValueSeparator);
        if (P != String::npos && CompareStrings(S.substr(0, P), Name) == 0) {
            return I;
        }
    }
    return -1;
}

Integer TStrings::IndexOfObject(const TObject* AObject) const {
    const Integer N = Count();
    for (Integer I = 0; I < N; ++I) {
        if (GetObject(I) == AObject) {
            return I;
        }
    }
    return -1;
}

void TStrings::Move(Integer CurIndex, Integer NewIndex) {
    if (CurIndex == NewIndex) {
        return;
    }
    // Both checked first: a failed insert after the delete would lose the item.
    if (CurIndex < 0 || CurIndex >= Count()) {
        Error(ListIndexErrorFormat, CurIndex);
    }
    // After the delete the list is one item shorter, so the highest NewIndex accepted here,
    // Count() - 1, then means appending. Moving index 0 to 2 in A, B, C, D gives B, C, A, D.
    if (NewIndex < 0 || NewIndex >= Count()) {
        Error(ListIndexErrorFormat, NewIndex);
    }
    TStringsUpdate Update(*this);
    const String S = Get(CurIndex);
    TObject* Obj = GetObject(CurIndex);
    // Detached first so that a list owning its objects does not free it on Delete.
    PutObject(CurIndex, nullptr);
    Delete(CurIndex);
    InsertObject(NewIndex, S, Obj);
}

void TStrings::Exchange(Integer Index1, Integer Index2) {
    // Both strings and both objects are read before the first write, as each Put overwrites what
    // the other position needs.
    const String S1 = Get(Index1);
    const String S2 = Get(Index2);
    TObject* Obj1 = GetObject(Index1);
    TObject* Obj2 = GetObject(Index2);
    TStringsUpdate Update(*this);
    Put(Index1, S2);
    PutObject(Index1, Obj2);
    Put(Index2, S1);
    PutObject(Index2, Obj1);
}

// Uses != rather than CompareStrings, so lines that differ in case alone make the lists unequal
// even where IndexOf would match them.
bool TStrings::Equals(const TStrings& Strings) const {
    const Integer N = Count();
    if (N != Strings.Count()) {
        return false;
    }
    for (Integer I = 0; I < N; ++I) {
        if (Get(I) != Strings.Get(I)) {
            return false;
        }
    }
    return true;
}

String TStrings::Names(Integer Index) const {
    const String S = Get(Index);
    const std::size_t P = S.find(FNameValueSeparator);
    return P == String::npos ? String() : S.substr(0, P);
}

String TStrings::Values(const String& Name) const {
    const Integer I = IndexOfName(Name);
    // IndexOfName matches only lines that hold a separator, so the value found may be empty but
    // the line does have a name.
    return I < 0 ? String() : ValueFromIndex(I);
}

void TStrings::SetValues(const String& Name, const String& Value) {
    const Integer I = IndexOfName(Name);
    // An empty value is the request to delete, so "Name=" with nothing behind it cannot be stored
    // this way; with no matching line nothing happens.
    if (Value.empty()) {
        if (I >= 0) {
            Delete(I);
        }
        return;
    }
    const String Line = Name + FNameValueSeparator + Value;
    if (I < 0) {
        Add(Line);
        return;
    }
    // Put keeps the object attached to the line; only the text changes.
    Put(I, Line);
}

String TStrings::ValueFromIndex(Integer Index) const {
    // A negative index, such as the -1 of a failed IndexOfName, reads as an empty value instead of
    // raising an index error.
    if (Index < 0) {
        return String();
    }
    const String S = Get(Index);
    const std::size_t P = S.find(FNameValueSeparator);
    // Everything behind the first separator belongs to the value, later separators included:
    // "a=b=c" gives "b=c".
    return P == String::npos ? String() : S.substr(P + 1);
}

void TStrings::SetValueFromIndex(Integer Index, const String& Value) {
    if (Value.empty()) {
        if (Index >= 0) {
            Delete(Index);
        }
        return;
    }
    // A negative index appends a line with an empty name, for example "=x".
    if (Index < 0) {
        Add(FNameValueSeparator + Value);
        return;
    }
    Put(Index, Names(Index) + FNameValueSeparator + Value);
}

String TStrings::DelimitedText() const {
    return DelimitedTextWith(FDelimiter, FQuoteChar, FStrictDelimiter);
}

void TStrings::SetDelimitedText(const String& Value) {
    // The parsing is finished before ReplaceLines clears anything, so a failure while splitting
    // leaves the lines alone.
    ReplaceLines(SplitDelimited(Value, FDelimiter, FQuoteChar, FStrictDelimiter));
}

// The comma form is fixed, whatever this list's own delimited-text settings are.
String TStrings::CommaText() const {
    return DelimitedTextWith(u',', u'"', false);
}

void TStrings::SetCommaText(const String& Value) {
    ReplaceLines(SplitDelimited(Value, u',', u'"', false));
}

String TStrings::DelimitedTextWith(Char Delim, Char Quote, bool Strict) const {
    const Integer N = Count();
    if (N == 1 && Get(0).empty()) {
        // A lone empty item must not read back as no item at all.
        return String(2, Quote);
    }
    String Result;
    for (Integer I = 0; I < N; ++I) {
        const String S = Get(I);
        // With comma and double quote and Strict off, the items a b and c"d become "a b","c""d".
        // With Strict on, the first would be written without quotes.
        const bool NeedsQuotes = std::any_of(
            S.begin(), S.end(), [=](Char C) { return C == Quote || C == Delim || C == 0 || (!Strict && C <= u' '); });
        if (I > 0) {
            Result += Delim;
        }
        Result += NeedsQuotes ? AnsiQuotedStr(S, Quote) : S;
    }
    return Result;
}

std::vector<String> TStrings::SplitDelimited(const String& Value, Char Delim, Char Quote, bool Strict) {
    std::vector<String> Items;
    // P walks the zero-terminated buffer and is captured by reference in SkipBlanks, so both move
    // the same position.
    const Char* P = Value.c_str();
    const auto SkipBlanks = [Strict, &P] {
        // Under Strict blanks belong to the items, so this skips nothing.
        while (!Strict && IsBlank(*P)) {
            ++P;
        }
    };
    SkipBlanks();
    while (*P != 0) {
        if (*P == Quote) {
            // AnsiExtractQuotedStr has to move P past the quoted part, as nothing else in this
            // branch does. Text right behind the closing quote starts a new item.
            Items.push_back(AnsiExtractQuotedStr(P, Quote));
        } else {
            const Char* Start = P;
            // Without Strict a blank ends an item just as the delimiter does: a, "b c" d gives a,
            // b c and d. With Strict, a b,c gives a b and c. Two delimiters in a row leave Start
            // equal to P and produce an empty item.
            while ((*P > u' ' || (Strict && *P != 0)) && *P != Delim) {
                ++P;
            }
            Items.emplace_back(Start, P);
        }
        SkipBlanks();
        if (*P == Delim) {
            // A delimiter at the very end stands before one more, empty, item.
            if (P[1] == 0) {
                Items.emplace_back();
            }
            ++P;
            SkipBlanks();
        }
    }
    return Items;
}

String TStrings::Text() const {
    return TextFor(FLineBreak, FTrailingLineBreak);
}

void TStrings::SetText(const String& Value) {
    ReplaceLines(SplitAtBreak(Value, FLineBreak));
}

String TStrings::TextFor(const String& Break, bool Trailing) const {
    String Result;
    const Integer N = Count();
    for (Integer I = 0; I < N; ++I) {
        Result += Get(I);
        // For lines a and b this gives a, break, b, and a last break only when Trailing is set.
        if (I + 1 < N || Trailing) {
            Result += Break;
        }
    }
    return Result;
}

void TStrings::BeginUpdate() {
    if (FUpdateCount == 0) {
        // Called while the count is still 0, because TStringList::Changing stays silent at any
        // other count. If it throws, the count has not been raised and no EndUpdate is owed.
        SetUpdateState(true);
    }
    ++FUpdateCount;
}

void TStrings::EndUpdate() {
    Assert(FUpdateCount > 0, "EndUpdate without BeginUpdate");
    // Lowered before SetUpdateState(false) so that TStringList::Changed sees 0 and fires OnChange.
    --FUpdateCount;
    if (FUpdateCount == 0) {
        SetUpdateState(false);
    }
}

void TStrings::LoadFromStream(TStream& Stream) {
    // A position behind the end of the stream would give a negative count, which the cast to
    // size_t would turn into a huge buffer size; it is read as no data instead.
    const Int64 Count = std::max<Int64>(0, Stream.Size() - Stream.Position());
    TBytes Data(static_cast<std::size_t>(Count));
    Stream.ReadBuffer(Data.data(), Count);
    LoadBytes(Data, true, FDefaultEncoding);
}

void TStrings::LoadFromStream(TStream& Stream, TTextEncoding AEncoding) {
    const Int64 Count = std::max<Int64>(0, Stream.Size() - Stream.Position());
    TBytes Data(static_cast<std::size_t>(Count));
    Stream.ReadBuffer(Data.data(), Count);
    // Detection is off here, so a mark of another encoding stays in the data and is decoded as
    // text.
    LoadBytes(Data, false, AEncoding);
}

void TStrings::LoadFromFile(const String& FileName) {
    std::unique_ptr<TFileStream, TFreeObject> File(New<TFileStream>(FileName, fmOpenRead | fmShareDenyWrite));
    LoadFromStream(*File);
}

void TStrings::LoadFromFile(const String& FileName, TTextEncoding AEncoding) {
    std::unique_ptr<TFileStream, TFreeObject> File(New<TFileStream>(FileName, fmOpenRead | fmShareDenyWrite));
    LoadFromStream(*File, AEncoding);
}

void TStrings::LoadBytes(const TBytes& Data, bool Detect, TTextEncoding AEncoding) {
    // Goes into DetectPreamble holding the fallback encoding, which remains in force when the data
    // has no byte-order mark.
    TTextEncoding Used = AEncoding;
    std::size_t BomLength = 0;
    if (Detect) {
        DetectPreamble(Data.data(), Data.size(), Used, BomLength);
    } else {
        const TBytes Bom = Preamble(AEncoding);
        // The size is compared first because std::equal reads as many bytes from Data as the mark
        // has.
        if (!Bom.empty() && Data.size() >= Bom.size() && std::equal(Bom.begin(), Bom.end(), Data.begin())) {
            BomLength = Bom.size();
        }
    }
    const String Value = DecodeBytes(Data.data() + BomLength, Data.size() - BomLength, Used);
    {
        // The inner scope closes the update bracket before the encoding fields are set, so a
        // SetText or closing notification that throws leaves the earlier encoding recorded.
        TStringsUpdate Update(*this);
        SetText(Value);
    }
    FEncoding = Used;
    FEncodingKnown = true;
}

void TStrings::SaveToStream(TStream& Stream) const {
    SaveToStream(Stream, Encoding());
}

void TStrings::SaveToStream(TStream& Stream, TTextEncoding AEncoding) const {
    Stream.WriteBuffer(SaveBytes(AEncoding));
}

void TStrings::SaveToFile(const String& FileName) const {
    SaveToFile(FileName, Encoding());
}

void TStrings::SaveToFile(const String& FileName, TTextEncoding AEncoding) const {
    const TBytes Data = SaveBytes(AEncoding);
    std::unique_ptr<TFileStream, TFreeObject> File(New<TFileStream>(FileName, fmCreate));
    File->WriteBuffer(Data);
}

TBytes TStrings::SaveBytes(TTextEncoding AEncoding) const {
    // Whether a mark is written depends on FWriteBOM alone, not on whether the loaded data had
    // one.
    TBytes Result = FWriteBOM ? Preamble(AEncoding) : TBytes();
    const TBytes Body = EncodeString(Text(), AEncoding);
    Result.insert(Result.end(), Body.begin(), Body.end());
    return Result;
}

TTextEncoding TStrings::Encoding() const {
    return FEncodingKnown ? FEncoding : FDefaultEncoding;
}

void TStrings::DefineProperties(TFiler* Filer) {
    TPersistent::DefineProperties(Filer);
    bool HasData = Count() > 0;
    if (Filer->Ancestor()) {
        // Written only where it differs from the ancestor, so an inherited list is not repeated.
        const auto* Ancestor = dynamic_cast<const TStrings*>(Filer->Ancestor());
        // An empty list that differs from a filled ancestor is written too; without the empty list
        // in the stream, reading would leave the inherited lines in place.
        HasData = !Ancestor || !Equals(*Ancestor);
    }
    Filer->DefineProperty(
        u"Strings", [this](TReader& Reader) { ReadData(Reader); }, [this](TWriter& Writer) { WriteData(Writer); },
        HasData);
}

void TStrings::ReadData(TReader& Reader) {
    // The whole list is read before this one changes, so a broken stream loses nothing.
    std::vector<String> Items;
    Reader.ReadListBegin();
    while (!Reader.EndOfList()) {
        Items.push_back(Reader.ReadString());
    }
    Reader.ReadListEnd();
    ReplaceLines(Items);
}

void TStrings::WriteData(TWriter& Writer) const {
    Writer.WriteListBegin();
    const Integer N = Count();
    for (Integer I = 0; I < N; ++I) {
        Writer.WriteString(Get(I));
    }
    Writer.WriteListEnd();
}

Integer TStrings::CompareStrings(const String& S1, const String& S2) const {
    return AnsiCompareText(S1, S2);
}

// Clear drops the old objects along with the strings, and the new lines start without any. Add is
// virtual, so a sorted list puts the lines in its own order.
void TStrings::ReplaceLines(const std::vector<String>& Lines) {
    TStringsUpdate Update(*this);
    Clear();
    for (const String& Line : Lines) {
        Add(Line);
    }
}

void TStrings::Error(const String& Msg, Integer Data) const {
    throw EStringListError(Format(Msg, {Data}));
}

// --- TStringList ---

TStringList::~TStringList() {
    // Only reached with items left when the list is deleted without Free().
    if (FOwnsObjects) {
        for (TStringItem& Item : FItems) {
            FreeAndNil(Item.FObject);
        }
    }
}

const TClassRef& TStringList::StaticClass() {
    static const TClassRef Ref = MakeClassRef<TStringList>(u"TStringList", &TStrings::StaticClass());
    return Ref;
}

void TStringList::Create() {
    TStrings::Create();
}

void TStringList::Create(bool AOwnsObjects) {
    // The qualified call runs this class's own Create and does not dispatch to a descendant's
    // override.
    TStringList::Create();
    FOwnsObjects = AOwnsObjects;
}

void TStringList::Destroy() {
    // The handlers are dropped first so that nothing done during teardown can call back into code
    // that may be half gone itself.
    OnChange = nullptr;
    OnChanging = nullptr;
    std::vector<TStringItem> Items;
    // Emptied before the objects are freed: code run by their destruction finds no dangling
    // entries, and ~TStringList has nothing left to free again.
    Items.swap(FItems);
    if (FOwnsObjects) {
        for (TStringItem& Item : Items) {
            FreeAndNil(Item.FObject);
        }
    }
    TStrings::Destroy();
}

String TStringList::Get(Integer Index) const {
    CheckIndex(Index);
    return FItems[static_cast<std::size_t>(Index)].FString;
}

void TStringList::Put(Integer Index, const String& S) {
    // A new text could belong at another position, so a sorted list refuses it. Unlike the base,
    // this writes in place and the item keeps its object.
    CheckNotSorted();
    CheckIndex(Index);
    Changing();
    FItems[static_cast<std::size_t>(Index)].FString = S;
    Changed();
}

TObject* TStringList::GetObject(Integer Index) const {
    CheckIndex(Index);
    return FItems[static_cast<std::size_t>(Index)].FObject;
}

void TStringList::PutObject(Integer Index, TObject* AObject) {
    // No sorted check is needed, because objects play no part in the order. The previous object is
    // replaced without being freed, even when the list owns its objects; Move depends on that to
    // detach one.
    CheckIndex(Index);
    Changing();
    FItems[static_cast<std::size_t>(Index)].FObject = AObject;
    Changed();
}

void TStringList::Insert(Integer Index, const String& S) {
    InsertObject(Index, S, nullptr);
}

void TStringList::InsertObject(Integer Index, const String& S, TObject* AObject) {
    CheckNotSorted();
    // Index may equal Count(), which appends.
    if (Index < 0 || Index > Count()) {
        Error(ListIndexErrorFormat, Index);
    }
    InsertItem(Index, S, AObject);
}

void TStringList::Delete(Integer Index) {
    CheckIndex(Index);
    Changing();
    TObject* Obj = FItems[static_cast<std::size_t>(Index)].FObject;
    // The entry goes before its object is freed, so code run by the object's destruction cannot
    // reach it through the list.
    FItems.erase(FItems.begin() + Index);
    if (FOwnsObjects) {
        FreeAndNil(Obj);
    }
    Changed();
}

void TStringList::Clear() {
    // Clearing an empty list is no change, so no event fires outside a bracket.
    if (FItems.empty()) {
        return;
    }
    Changing();
    std::vector<TStringItem> Items;
    Items.swap(FItems);
    if (FOwnsObjects) {
        for (TStringItem& Item : Items) {
            FreeAndNil(Item.FObject);
        }
    }
    Changed();
}

void TStringList::SetCapacity(Integer NewCapacity) {
    if (NewCapacity < Count()) {
        Error(u"List capacity out of bounds (%d)", NewCapacity);
    }
    if (static_cast<std::size_t>(NewCapacity) < FItems.capacity()) {
        // reserve cannot lower the capacity, so the surplus is given back first and reserve then
        // grows to the requested size. shrink_to_fit is a request that the library may ignore.
        FItems.shrink_to_fit();
    }
    FItems.reserve(static_cast<std::size_t>(NewCapacity));
}

Integer TStringList::Add(const String& S) {
    return AddObject(S, nullptr);
}

Integer TStringList::AddObject(const String& S, TObject* AObject) {
    Integer Index = Count();
    // On a miss Find still sets Index to the insertion place: for b in a, c it returns false with
    // Index 1. An unsorted list skips the search, keeps Index at Count() and does not look at
    // FDuplicates.
    if (FSorted && Find(S, Index)) {
        if (FDuplicates == dupIgnore) {
            // The caller gets the index of the equal item already present; AObject is not stored.
            return Index;
        }
        if (FDuplicates == dupError) {
            throw EStringListError(u"String list does not allow duplicates");
        }
    }
    // Goes to InsertItem directly, as InsertObject refuses a sorted list. With dupAccept the new
    // item lands before its equals, at the first position Find reports.
    InsertItem(Index, S, AObject);
    return Index;
}

void TStringList::AddStrings(const TStrings& Strings) {
    std::vector<String> Incoming;
    Incoming.reserve(static_cast<std::size_t>(Strings.Count()));
    for (Integer I = 0; I < Strings.Count(); ++I) {
        Incoming.push_back(Strings.Get(I));
    }
    // The whole batch is checked before the first line is added, so a duplicates error does not
    // leave half of it in the list.
    CheckNoDuplicates(Incoming, false);
    TStrings::AddStrings(Strings);
}

void TStringList::Assign(const TPersistent* Source) {
    const auto* Src = dynamic_cast<const TStrings*>(Source);
    if (!Src || Src == this) {
        TStrings::Assign(Source);
        return;
    }
    const bool OldSorted = FSorted;
    const TDuplicates OldDuplicates = FDuplicates;
    const bool OldCaseSensitive = FCaseSensitive;
    // Taken over before the check because CheckNoDuplicates and CompareStrings read these three
    // fields. A source that is some other TStrings leaves this list's own settings in force.
    if (const auto* List = dynamic_cast<const TStringList*>(Src)) {
        FSorted = List->FSorted;
        FDuplicates = List->FDuplicates;
        FCaseSensitive = List->FCaseSensitive;
    }
    try {
        std::vector<String> Incoming;
        for (Integer I = 0; I < Src->Count(); ++I) {
            Incoming.push_back(Src->Get(I));
        }
        CheckNoDuplicates(Incoming, true);
    } catch (...) {
        // The lines have not changed yet, so restoring the three settings puts the list back as it
        // was.
        FSorted = OldSorted;
        FDuplicates = OldDuplicates;
        FCaseSensitive = OldCaseSensitive;
        throw;
    }
    TStrings::Assign(Source);
}

Integer TStringList::IndexOf(const String& S) const {
    if (!FSorted) {
        return TStrings::IndexOf(S);
    }
    Integer Index = -1;
    return Find(S, Index) ? Index : -1;
}

void TStringList::Exchange(Integer Index1, Integer Index2) {
    CheckIndex(Index1);
    CheckIndex(Index2);
    Changing();
    // Swaps whole items, so string and object travel together and one pair of events covers what
    // takes the base four writes.
    std::swap(FItems[static_cast<std::size_t>(Index1)], FItems[static_cast<std::size_t>(Index2)]);
    Changed();
}

bool TStringList::Find(const String& S, Integer& Index) const {
    bool Result = false;
    Integer L = 0;
    Integer H = Count() - 1;
    while (L <= H) {
        // Written this way instead of (L + H) / 2 so that the sum cannot overflow.
        const Integer I = L + (H - L) / 2;
        const Integer C = CompareStrings(FItems[static_cast<std::size_t>(I)].FString, S);
        if (C < 0) {
            L = I + 1;
            continue;
        }
        // Also done on a hit, so with dupAccept the search goes on to the left until L is the
        // first equal item. In a, b, b, c a search for b hits index 1, then tries 0, and ends with
        // L at 1.
        H = I - 1;
        if (C == 0) {
            Result = true;
            // Without duplicates the first hit is the only one.
            if (FDuplicates != dupAccept) {
                L = I;
            }
        }
    }
    Index = L;
    return Result;
}

void TStringList::Sort() {
    CustomSort([](TStringList* List, Integer Index1, Integer Index2) {
        return List->CompareStrings(List->FItems[static_cast<std::size_t>(Index1)].FString,
                                    List->FItems[static_cast<std::size_t>(Index2)].FString);
    });
}

void TStringList::CustomSort(const TStringListSortCompare& Compare) {
    // A sorted list keeps its CompareStrings order, so any other comparison is refused silently.
    // SetSorted and SetCaseSensitive therefore call Sort while FSorted is false.
    if (FSorted || Count() < 2) {
        return;
    }
    SortItems(Compare);
}

void TStringList::SetSorted(bool Value) {
    if (Value == FSorted) {
        return;
    }
    if (Value) {
        // Must come before the flag is set, since CustomSort does nothing once FSorted is true.
        // Equal strings already in the list stay, whatever FDuplicates says.
        Sort();
    }
    FSorted = Value;
}

void TStringList::SetCaseSensitive(bool Value) {
    if (Value == FCaseSensitive) {
        return;
    }
    FCaseSensitive = Value;
    if (FSorted && Count() > 1) {
        // The comparison has just changed, and Find needs items ordered by the current one. The
        // flag is lowered for the moment because CustomSort would otherwise return at once.
        FSorted = false;
        Sort();
        FSorted = true;
    }
}

void TStringList::SetUpdateState(bool Updating) {
    if (Updating) {
        Changing();
        return;
    }
    Changed();
}

Integer TStringList::CompareStrings(const String& S1, const String& S2) const {
    return FCaseSensitive ? AnsiCompareStr(S1, S2) : AnsiCompareText(S1, S2);
}

void TStringList::ReplaceLines(const std::vector<String>& Lines) {
    // Checked against the new lines alone, as the old ones are about to be cleared, and before the
    // clearing, so an error keeps them.
    CheckNoDuplicates(Lines, true);
    TStrings::ReplaceLines(Lines);
}

void TStringList::Changed() {
    // Inside a bracket the count is above 0 and single changes stay silent; EndUpdate brings the
    // one event for all of them.
    if (UpdateCount() == 0 && OnChange) {
        OnChange(this);
    }
}

void TStringList::Changing() {
    if (UpdateCount() == 0 && OnChanging) {
        OnChanging(this);
    }
}

// Checks neither the index nor the sorted state: callers pass an index from 0 to Count(), and on a
// sorted list the one Find gave.
void TStringList::InsertItem(Integer Index, const String& S, TObject* AObject) {
    Changing();
    FItems.insert(FItems.begin() + Index, TStringItem{S, AObject});
    Changed();
}

void TStringList::CheckIndex(Integer Index) const {
    if (Index < 0 || Index >= Count()) {
        Error(ListIndexErrorFormat, Index);
    }
}

void TStringList::CheckNotSorted() const {
    if (FSorted) {
        throw EStringListError(u"Operation not allowed on sorted list");
    }
}

void TStringList::CheckNoDuplicates(const std::vector<String>& Incoming, bool AfterClear) const {
    if (!FSorted || FDuplicates != dupError) {
        return;
    }
    // Sorting a copy brings equal strings next to each other, so one pass over neighbours finds a
    // repeat within Incoming. With case ignored, b, a, B sorts to a, b, B and the last two
    // collide.
    std::vector<String> Ordered = Incoming;
    std::stable_sort(Ordered.begin(), Ordered.end(),
                     [this](const String& A, const String& B) { return CompareStrings(A, B) < 0; });
    const auto Equal = [this](const String& A, const String& B) { return CompareStrings(A, B) == 0; };
    // The second half looks for each incoming string among the present items by binary search,
    // which needs the list to be in order already.
    const bool Found = std::adjacent_find(Ordered.begin(), Ordered.end(), Equal) != Ordered.end() ||
                       (!AfterClear && std::any_of(Incoming.begin(), Incoming.end(), [this](const String& S) {
                           Integer Index = 0;
                           return Find(S, Index);
                       }));
    if (Found) {
        throw EStringListError(u"String list does not allow duplicates");
    }
}

void TStringList::SortItems(const TStringListSortCompare& Compare) {
    // The comparison sees the list unchanged while the order is worked out; the items move once,
    // at the end, so a throwing comparison leaves the list as it was.
    std::vector<Integer> Order(FItems.size());
    // Order holds item positions: for c, a, b it starts as 0, 1, 2 and is sorted to 1, 2, 0.
    std::iota(Order.begin(), Order.end(), 0);
    // A stable sort, so items that compare equal keep their relative order. Compare has to be
    // consistent, as the standard algorithm requires a strict weak ordering.
    std::stable_sort(Order.begin(), Order.end(),
                     [this, &Compare](Integer A, Integer B) { return Compare(this, A, B) < 0; });
    Changing();
    std::vector<TStringItem> Sorted;
    Sorted.reserve(FItems.size());
    for (Integer I : Order) {
        // Each position occurs once in Order, so no item is moved from twice; objects change place
        // with their strings and are not freed.
        Sorted.push_back(std::move(FItems[static_cast<std::size_t>(I)]));
    }
    FItems.swap(Sorted);
    Changed();
}

} // namespace kx
