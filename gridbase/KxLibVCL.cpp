// KxLibVCL.cpp: the compatibility routines and the memory stream of the library.
#include "gridbase/KxLibVCL.h"

#include "platform/classes/TypInfo.h"
#include "platform/db/DataLink.h"
#include "platform/db/DataSet.h"
#include "platform/graphics/Gdi.h"
#include "platform/graphics/GraphicsObjects.h"
#include "platform/graphics/Region.h"
#include "platform/rtl/Clock.h"
#include "platform/rtl/ScopeExit.h"
#include "platform/rtl/SysUtils.h"
#include "platform/rtl/Variant.h"

#include <algorithm>
#include <cstdlib>
#include <limits>

namespace kx {

namespace {

// The text up to its terminator, cut to MaxLength characters when that is positive.
String LimitedText(const Char* S, int MaxLength) {
    if (!S) {
        return String();
    }
    String Text(S);
    // A limit of 0 or less means the whole text; a null pointer has already become an empty
    // string.
    if (MaxLength > 0 && Text.size() > static_cast<std::size_t>(MaxLength)) {
        Text.resize(static_cast<std::size_t>(MaxLength));
    }
    return Text;
}

int Sign(int Value) {
    return (Value > 0) - (Value < 0);
}

} // namespace

// --- Geometry and cursor ---

TRect ShiftRectSides(const TRect& Rect, int DLeft, int DTop, int DRight, int DBottom) {
    // Each side moves by its own amount: (0, 0, 10, 10) with 1, 1, -1, -1 shrinks to (1, 1, 9, 9).
    return {Rect.Left + DLeft, Rect.Top + DTop, Rect.Right + DRight, Rect.Bottom + DBottom};
}

TRect ZeroRect() {
    return {0, 0, 0, 0};
}

bool RectIsEmpty(const TRect& Rect) {
    // Inverted rectangles count as empty too, not just those of zero width or height.
    return !(Rect.Left < Rect.Right && Rect.Top < Rect.Bottom);
}

bool RectLogicalToDevice(HDC DC, TRect& Rect) {
    return DC != nullptr;
}

HRGN CreatePolygonRegion(const TPoint* Points, int Count, int FillMode) {
    // The caller's array may be a view into a structure that changes while the region is made.
    std::vector<TPoint> Local(Points, Points + std::max(Count, 0));
    return CreatePolygonRgn(Local.data(), Count, static_cast<TPolyFillMode>(FillMode));
}

TPoint LParamToPoint(LPARAM LParam) {
    return {LParamX(LParam), LParamY(LParam)};
}

TPoint CursorPosOrZero() {
    TPoint P;
    if (!GetCursorPos(P)) {
        return {0, 0};
    }
    return P;
}

Cardinal TickCountMs() {
    // Cut to 32 bits, the count wraps after about 49.7 days, so compare times by unsigned
    // difference and not by order.
    return static_cast<Cardinal>(PlatformClock().TickCount64());
}

// --- Text ---

int CompareWideStrLocale(const Char* S1, const Char* S2, int MaxLength, bool IgnoreCase) {
    const String A = LimitedText(S1, MaxLength);
    const String B = LimitedText(S2, MaxLength);
    // The sign is all that callers get: -1, 0 or 1, whatever size of result the comparison
    // returns.
    return Sign(IgnoreCase ? AnsiCompareText(A, B) : AnsiCompareStr(A, B));
}

int CompareUnicodeStrLocale(const String& S1, const String& S2, int MaxLength, bool IgnoreCase) {
    // Passing c_str() ends the comparison at the first embedded null character, so text behind one
    // is ignored.
    return CompareWideStrLocale(S1.c_str(), S2.c_str(), MaxLength, IgnoreCase);
}

String UpperCaseLocale(const String& S) {
    return AnsiUpperCase(S);
}

String LowerCaseLocale(const String& S) {
    return AnsiLowerCase(S);
}

int CompareStrLocale(const String& S1, const String& S2) {
    return AnsiCompareStr(S1, S2);
}

int CompareTextLocale(const String& S1, const String& S2) {
    return AnsiCompareText(S1, S2);
}

bool WideCharInByteSet(Char Ch, const TByteSetKx& Set) {
    // Without this test the cast would wrap: character 321 would become 65 and match "A".
    if (Ch > 255) {
        return false;
    }
    return Set.Contains(static_cast<Byte>(Ch));
}

void CopyWideChars(Char* Dest, const Char* Source) {
    // The terminator is copied as well, so Dest needs room for the length of Source plus one.
    // Neither pointer may be null.
    while ((*Dest++ = *Source++) != 0) {
    }
}

String NullVarToStr(const Variant& V) {
    if (V.IsNull()) {
        return String();
    }
    return VarToStr(V);
}

int DrawTextOfString(HDC DC, const String& Text, int Count, TRect& Rect, unsigned Format) {
    return DrawText(DC, Text, Count, Rect, Format);
}

int DrawTextExOfString(HDC DC, const String& Text, TRect& Rect, unsigned Format, const TDrawTextParams* Params) {
    if (!Params) {
        return DrawTextEx(DC, Text, static_cast<int>(Text.size()), Rect, Format, nullptr);
    }
    // DrawTextEx writes the number of characters drawn into the structure, so it gets a copy and
    // the caller's parameters stay unchanged.
    TDrawTextParams Copy = *Params;
    return DrawTextEx(DC, Text, static_cast<int>(Text.size()), Rect, Format, &Copy);
}

int FontPointSize(const TFont& Font) {
    return Font.Size();
}

// --- Windows and messages ---

LRESULT SendMessageWithParam(HWND Wnd, UINT Msg, WPARAM WParam, LPARAM LParam) {
    return SendMessage(Wnd, Msg, WParam, LParam);
}

LRESULT SendMessageWithText(HWND Wnd, UINT Msg, WPARAM WParam, const String& Text) {
    // The pointer is good only during the call. That suffices for SendMessage, which returns after
    // the message is handled; a posted message would need text that lives longer.
    return SendMessage(Wnd, Msg, WParam, reinterpret_cast<LPARAM>(Text.c_str()));
}

LRESULT GetEditSelection(HWND Wnd, Cardinal& Start, Cardinal& End) {
    // Use Start and End for the positions: the message's return value packs them into 16 bits each
    // and cannot express positions above 65535.
    return SendMessage(Wnd, EM_GETSEL, reinterpret_cast<WPARAM>(&Start), reinterpret_cast<LPARAM>(&End));
}

bool InvalidateWindowRect(HWND Wnd, const TRect* Rect, bool Erase) {
    return InvalidateRect(Wnd, Rect, Erase);
}

bool ValidateWindowRect(HWND Wnd, const TRect* Rect) {
    return ValidateRect(Wnd, Rect);
}

bool ScrollWindowArea(HWND Wnd, int DX, int DY, const TRect* ScrollRect, const TRect* ClipRect, TRegion* UpdateRgn,
                      UINT Flags) {
    return ScrollWindowEx(Wnd, DX, DY, ScrollRect, ClipRect, UpdateRgn, nullptr, Flags);
}

TMessage CopyMessageRecord(const TMessage& Message) {
    return Message;
}

void CopyMessageRecordTo(const TMessage& Source, TMessage& Dest) {
    Dest = Source;
}

LPARAM ObjectToMessageParam(const TObject* Object) {
    // Only the address travels, without ownership, so the object has to be alive when the receiver
    // turns it back.
    return reinterpret_cast<LPARAM>(Object);
}

TObject* MessageParamToObject(LPARAM Param) {
    // The cast is unchecked; Param must come from ObjectToMessageParam or be 0.
    return reinterpret_cast<TObject*>(Param);
}

LPARAM IntToMessageParam(NativeInt Value) {
    return Value;
}

WPARAM HandleToWParam(HWND Wnd) {
    return static_cast<WPARAM>(Wnd);
}

LPARAM LParamToSmallPoint(LPARAM LParam) {
    return MakeLParam(LParamX(LParam), LParamY(LParam));
}

void RecreateControlWindow(TWinControl& Control) {
    Control.RecreateWnd();
}

// --- Variants ---

void RedimVariantArray(Variant& A, int HighBound) {
    VarArrayRedim(A, HighBound);
}

Variant ObjectRefToVariant(TObject* Object) {
    return VarFromObject(Object);
}

TObject* VariantToObjectRef(const Variant& V) {
    return VarToObject(V);
}

// --- Dataset ---

int CompareDataSetBookmarks(TDataSet& DataSet, const TBookmark& Bookmark1, const TBookmark& Bookmark2) {
    return DataSet.CompareBookmarks(Bookmark1, Bookmark2);
}

bool DataSetBookmarkValid(TDataSet& DataSet, const TBookmark& Bookmark) {
    // An empty bookmark stands for no position and is rejected before the dataset is asked;
    // ForEachDataSetRow relies on this when it could not mark a row.
    if (Bookmark.empty()) {
        return false;
    }
    return DataSet.BookmarkValid(Bookmark);
}

void ForEachDataSetRow(TDataSet& DataSet, const std::function<void()>& Visit) {
    DataSet.DisableControls();
    // Set up right after DisableControls, so the controls are enabled again even when Visit
    // throws.
    const TScopeExit Enable([&DataSet] { DataSet.EnableControls(); });
    // Taken before First() moves the cursor away from the caller's row.
    const TBookmark Mark = DataSet.GetBookmark();
    for (DataSet.First(); !DataSet.Eof(); DataSet.Next()) {
        Visit();
    }
    // Visit may have removed the marked row; the dataset then stays where the loop ended.
    if (DataSetBookmarkValid(DataSet, Mark)) {
        DataSet.GotoBookmark(Mark);
    }
}

TDataSet* DataSetOfSourceProperty(const TObject* Instance, const TPropInfo* PropInfo) {
    if (!Instance || !PropInfo || PropInfo->Kind != TTypeKind::tkClass || !PropInfo->GetObj) {
        return nullptr;
    }
    TObject* Value = nullptr;
    try {
        Value = PropInfo->GetObj(Instance);
    } catch (const Exception&) {
        // Callers probe arbitrary components for a data source; an unreadable property is "none".
        return nullptr;
    }
    // The cast also yields nullptr for an empty property or an object of another class, so those
    // cases need no test of their own.
    auto* Source = dynamic_cast<TDataSource*>(Value);
    return Source ? Source->DataSet() : nullptr;
}

// --- TMemoryStreamKx ---

TMemoryStreamKx::~TMemoryStreamKx() {
    // Only reached with a block left when the object is deleted without Free().
    std::free(FBlock);
}

const TClassRef& TMemoryStreamKx::StaticClass() {
    static const TClassRef Ref = MakeClassRef<TMemoryStreamKx>(u"TMemoryStreamKx", &TMemoryStream::StaticClass());
    return Ref;
}

void TMemoryStreamKx::SetHalfMemoryDelta(int Value) {
    // Zero or a negative value would give Realloc a capacity step it cannot round to.
    if (Value < 1) {
        throw EArgumentOutOfRangeException(u"TMemoryStreamKx.HalfMemoryDelta: " + IntToStr(Value) +
                                           u" is not a positive step");
    }
    FHalfMemoryDelta = Value;
}

void* TMemoryStreamKx::Realloc(Int64& NewCapacity) {
    // Widened before doubling, so a large half step does not overflow int; a half step of 4096
    // gives steps of 8192. NewCapacity is a reference, so the caller sees the stepped value.
    NewCapacity = SteppedCapacity(NewCapacity, 2 * static_cast<Int64>(FHalfMemoryDelta));
    // Growth within the current step keeps the block and copies nothing.
    if (NewCapacity == Capacity()) {
        return Memory();
    }
    if (NewCapacity == 0) {
        std::free(FBlock);
        // Cleared so that the destructor or a later realloc does not touch the freed block.
        FBlock = nullptr;
        return nullptr;
    }
    // Where size_t is narrower than 64 bits, the cast below would cut the size and allocate too
    // small a block.
    if (static_cast<UInt64>(NewCapacity) > std::numeric_limits<std::size_t>::max()) {
        throw EStreamError(u"Out of memory while expanding memory stream");
    }
    // The result is held apart from FBlock: when realloc fails, the old block is still valid and
    // still owned, so the stream keeps its contents.
    void* Block = std::realloc(FBlock, static_cast<std::size_t>(NewCapacity));
    if (!Block) {
        throw EStreamError(u"Out of memory while expanding memory stream");
    }
    FBlock = Block;
    return Block;
}

// --- TCustomControlKx ---

const TClassRef& TCustomControlKx::StaticClass() {
    static const TClassRef Ref = MakeClassRef<TCustomControlKx>(u"TCustomControlKx", &TCustomControl::StaticClass());
    return Ref;
}

} // namespace kx
