// Strings.h: TStrings, the platform's abstract list of strings with attached objects, and
// TStringList, the list that stores them.
//
// TStrings builds everything (name=value access, comma and delimited text, Text, loading and
// saving with encodings, Assign) on a few primitives a descendant provides: Get, Count, Insert,
// Delete, Clear and optionally Put, GetObject, PutObject. Its text forms follow the platform:
// - Text joins the lines with LineBreak after each line (not after the last when
//   TrailingLineBreak is off); setting Text splits at CR LF, CR or LF while LineBreak is one of
//   those, else at LineBreak exactly.
// - DelimitedText quotes an item with QuoteChar (inner quotes doubled) when it holds a blank or
//   control character (unless StrictDelimiter), QuoteChar or Delimiter; reading splits at
//   Delimiter and, unless StrictDelimiter, at blanks, and unquotes quoted parts. CommaText is
//   DelimitedText with ',' and '"' and StrictDelimiter off.
// - Loading detects a UTF-8, UTF-16 LE or UTF-16 BE byte-order mark; without one the text is read
//   in DefaultEncoding. Encoding() is what the last load used, and saving without an explicit
//   encoding writes in it, with its byte-order mark while WriteBOM is on. A load reads and decodes
//   everything before the list changes.
//
// TStringList keeps (string, object) pairs. While Sorted, items stay in CompareStrings order
// (AnsiCompareText, or AnsiCompareStr when CaseSensitive), Add inserts in place and Duplicates
// decides about equal strings. OnChanging/OnChange fire around each change, once per
// BeginUpdate/EndUpdate bracket. With OwnsObjects the list frees the objects it deletes.
#pragma once

#include "platform/classes/Persistent.h"
#include "platform/rtl/Event.h"
#include "platform/rtl/ScopeExit.h"
#include "platform/rtl/Types.h"

#include <functional>
#include <vector>

namespace kx {

enum class TTextEncoding; // platform/rtl/Encoding.h

enum TDuplicates { dupIgnore, dupAccept, dupError };

class TStrings : public TPersistent {
public:
    static const TClassRef& StaticClass();
    const TClassRef& ClassType() const override { return StaticClass(); }

    void Create() override;

    // --- Primitives ---
    virtual Integer Count() const = 0;
    virtual String Get(Integer Index) const = 0;
    // The base deletes and re-inserts, keeping the object.
    virtual void Put(Integer Index, const String& S);
    // The base keeps no objects: nullptr, and PutObject does nothing.
    virtual TObject* GetObject(Integer Index) const { return nullptr; }
    virtual void PutObject(Integer Index, TObject* AObject) {}
    virtual void Insert(Integer Index, const String& S) = 0;
    virtual void InsertObject(Integer Index, const String& S, TObject* AObject);
    virtual void Delete(Integer Index) = 0;
    virtual void Clear() = 0;
    virtual Integer Capacity() const { return Count(); }
    virtual void SetCapacity(Integer NewCapacity) {}

    String Strings(Integer Index) const { return Get(Index); }
    void SetStrings(Integer Index, const String& S) { Put(Index, S); }
    TObject* Objects(Integer Index) const { return GetObject(Index); }
    void SetObjects(Integer Index, TObject* AObject) { PutObject(Index, AObject); }

    // --- Adding, finding, moving ---
    virtual Integer Add(const String& S);
    virtual Integer AddObject(const String& S, TObject* AObject);
    void Append(const String& S) { Add(S); }
    virtual void AddStrings(const TStrings& Strings);
    // Copies the strings, objects and text settings of another TStrings.
    void Assign(const TPersistent* Source) override;
    virtual Integer IndexOf(const String& S) const;
    virtual Integer IndexOfName(const String& Name) const;
    virtual Integer IndexOfObject(const TObject* AObject) const;
    virtual void Move(Integer CurIndex, Integer NewIndex);
    virtual void Exchange(Integer Index1, Integer Index2);
    // Same count and the same strings, compared exactly; objects are not compared.
    bool Equals(const TStrings& Strings) const;

    // --- Name=value access ---
    // The text before the first NameValueSeparator; empty when there is none.
    String Names(Integer Index) const;
    // The value of the first line whose name matches (CompareStrings); empty when none does.
    String Values(const String& Name) const;
    // Replaces or appends "Name=Value"; an empty Value deletes the line.
    void SetValues(const String& Name, const String& Value);
    String ValueFromIndex(Integer Index) const;
    void SetValueFromIndex(Integer Index, const String& Value);
    Char NameValueSeparator() const { return FNameValueSeparator; }
    void SetNameValueSeparator(Char Value) { FNameValueSeparator = Value; }

    // --- Text forms ---
    Char Delimiter() const { return FDelimiter; }
    void SetDelimiter(Char Value) { FDelimiter = Value; }
    Char QuoteChar() const { return FQuoteChar; }
    void SetQuoteChar(Char Value) { FQuoteChar = Value; }
    bool StrictDelimiter() const { return FStrictDelimiter; }
    void SetStrictDelimiter(bool Value) { FStrictDelimiter = Value; }
    String DelimitedText() const;
    void SetDelimitedText(const String& Value);
    String CommaText() const;
    void SetCommaText(const String& Value);
    virtual String Text() const;
    virtual void SetText(const String& Value);
    const String& LineBreak() const { return FLineBreak; }
    void SetLineBreak(const String& Value) { FLineBreak = Value; }
    bool TrailingLineBreak() const { return FTrailingLineBreak; }
    void SetTrailingLineBreak(bool Value) { FTrailingLineBreak = Value; }

    // --- Update bracket (see TStringsUpdate) ---
    void BeginUpdate();
    void EndUpdate();
    Integer UpdateCount() const { return FUpdateCount; }

    // --- Loading and saving ---
    // Reads from the stream's position to its end.
    void LoadFromStream(TStream& Stream);
    // With an explicit encoding only that encoding's byte-order mark is recognised (and skipped).
    void LoadFromStream(TStream& Stream, TTextEncoding AEncoding);
    void LoadFromFile(const String& FileName);
    void LoadFromFile(const String& FileName, TTextEncoding AEncoding);
    void SaveToStream(TStream& Stream) const;
    void SaveToStream(TStream& Stream, TTextEncoding AEncoding) const;
    // The whole file is encoded before it is opened, so a failure before writing leaves it as it was.
    void SaveToFile(const String& FileName) const;
    void SaveToFile(const String& FileName, TTextEncoding AEncoding) const;
    // DefaultEncoding until a load has chosen one.
    TTextEncoding Encoding() const;
    TTextEncoding DefaultEncoding() const { return FDefaultEncoding; }
    void SetDefaultEncoding(TTextEncoding Value) { FDefaultEncoding = Value; }
    bool WriteBOM() const { return FWriteBOM; }
    void SetWriteBOM(bool Value) { FWriteBOM = Value; }

protected:
    void DefineProperties(TFiler* Filer) override;
    // Called with true when the first BeginUpdate opens the bracket and false when the last
    // EndUpdate closes it.
    virtual void SetUpdateState(bool Updating) {}
    // How IndexOf, IndexOfName and sorting compare; the base ignores case (AnsiCompareText).
    virtual Integer CompareStrings(const String& S1, const String& S2) const;
    // Replaces all lines at once (SetText, SetDelimitedText); a descendant may check them first.
    virtual void ReplaceLines(const std::vector<String>& Lines);
    [[noreturn]] void Error(const String& Msg, Integer Data) const;

private:
    String DelimitedTextWith(Char Delim, Char Quote, bool Strict) const;
    static std::vector<String> SplitDelimited(const String& Value, Char Delim, Char Quote, bool Strict);
    String TextFor(const String& Break, bool Trailing) const;
    void LoadBytes(const TBytes& Data, bool Detect, TTextEncoding AEncoding);
    TBytes SaveBytes(TTextEncoding AEncoding) const;
    void ReadData(TReader& Reader);
    void WriteData(TWriter& Writer) const;

    String FLineBreak = u"\r\n";
    Integer FUpdateCount = 0;
    TTextEncoding FDefaultEncoding{}; // Ansi; set in Create
    TTextEncoding FEncoding{};        // meaningful only while FEncodingKnown
    bool FEncodingKnown = false;
    Char FNameValueSeparator = u'=';
    Char FDelimiter = u',';
    Char FQuoteChar = u'"';
    bool FStrictDelimiter = false;
    bool FTrailingLineBreak = true;
    bool FWriteBOM = true;
};

// Holds a BeginUpdate/EndUpdate bracket for a scope.
class TStringsUpdate {
public:
    explicit TStringsUpdate(TStrings& Strings) : FStrings(Strings) { FStrings.BeginUpdate(); }
    ~TStringsUpdate() noexcept(false) {
        RunCleanup(FUncaught, [this] { FStrings.EndUpdate(); });
    }
    TStringsUpdate(const TStringsUpdate&) = delete;
    TStringsUpdate& operator=(const TStringsUpdate&) = delete;

private:
    TStrings& FStrings;
    int FUncaught = std::uncaught_exceptions();
};

class TStringList;

// < 0, 0 or > 0 for the items at Index1 and Index2 of List.
using TStringListSortCompare = std::function<Integer(TStringList* List, Integer Index1, Integer Index2)>;

class TStringList : public TStrings {
public:
    ~TStringList() override;

    static const TClassRef& StaticClass();
    const TClassRef& ClassType() const override { return StaticClass(); }

    void Create() override;
    void Create(bool AOwnsObjects);
    void Destroy() override;

    Integer Count() const override { return static_cast<Integer>(FItems.size()); }
    String Get(Integer Index) const override;
    void Put(Integer Index, const String& S) override;
    TObject* GetObject(Integer Index) const override;
    void PutObject(Integer Index, TObject* AObject) override;
    void Insert(Integer Index, const String& S) override;
    void InsertObject(Integer Index, const String& S, TObject* AObject) override;
    void Delete(Integer Index) override;
    void Clear() override;
    Integer Capacity() const override { return static_cast<Integer>(FItems.capacity()); }
    void SetCapacity(Integer NewCapacity) override;

    Integer Add(const String& S) override;
    Integer AddObject(const String& S, TObject* AObject) override;
    void AddStrings(const TStrings& Strings) override;
    void Assign(const TPersistent* Source) override;
    Integer IndexOf(const String& S) const override;
    void Exchange(Integer Index1, Integer Index2) override;

    // Binary search of a sorted list: true when S is there; Index is its first position, or where
    // it would be inserted.
    virtual bool Find(const String& S, Integer& Index) const;
    virtual void Sort();
    virtual void CustomSort(const TStringListSortCompare& Compare);

    bool Sorted() const { return FSorted; }
    void SetSorted(bool Value);
    TDuplicates Duplicates() const { return FDuplicates; }
    void SetDuplicates(TDuplicates Value) { FDuplicates = Value; }
    bool CaseSensitive() const { return FCaseSensitive; }
    void SetCaseSensitive(bool Value);
    bool OwnsObjects() const { return FOwnsObjects; }
    void SetOwnsObjects(bool Value) { FOwnsObjects = Value; }

    TNotifyEvent OnChange;
    TNotifyEvent OnChanging;

protected:
    void SetUpdateState(bool Updating) override;
    Integer CompareStrings(const String& S1, const String& S2) const override;
    void ReplaceLines(const std::vector<String>& Lines) override;
    virtual void Changed();
    virtual void Changing();
    virtual void InsertItem(Integer Index, const String& S, TObject* AObject);

private:
    struct TStringItem {
        String FString;
        TObject* FObject = nullptr; // owned only while FOwnsObjects
    };

    void CheckIndex(Integer Index) const;
    void CheckNotSorted() const;
    // Raises the duplicates error before a change when adding Incoming to a sorted dupError list
    // (to the current items unless AfterClear) would meet an equal string.
    void CheckNoDuplicates(const std::vector<String>& Incoming, bool AfterClear) const;
    void SortItems(const TStringListSortCompare& Compare);

    std::vector<TStringItem> FItems;
    TDuplicates FDuplicates = dupIgnore;
    bool FSorted = false;
    bool FCaseSensitive = false;
    bool FOwnsObjects = false;
};

} // namespace kx
