// KxLibVCL.h: the one thin layer through which the library reaches the window system, the text
// functions and the dataset base, plus TMemoryStreamKx and TCustomControlKx.
// Most routines do one call; their value is the fixed contract that grids, edit boxes and tables
// rely on, so none of them ever calls those platform functions directly.
// Object references put into message parameters and Variants keep the whole pointer.
//
// TMemoryStreamKx rounds its block up to steps of 2 * HalfMemoryDelta bytes (8192 by default) and,
// as every memory stream, grows by at least half its capacity, so a clipboard copy that writes many
// small pieces reallocates rarely; a capacity equal to the stream's size is used exactly. The block
// comes from the ordinary heap.
#pragma once

#include "gridbase/Forward.h"
#include "platform/classes/Stream.h"
#include "platform/db/DBTypes.h"
#include "platform/rtl/Rect.h"
#include "platform/rtl/Set.h"
#include "platform/ui/Controls.h"
#include "platform/ui/Messages.h"

#include <functional>

namespace kx {

class TCanvas;
class TDataSet;
class TFont;
class TRegion;
class Variant;
struct TDrawTextParams;
struct TPropInfo;

using HDC = TCanvas*;
using HRGN = TRegion*;
using TByteSetKx = TSet<Byte, 256>;

// --- Geometry and cursor ---

TRect ShiftRectSides(const TRect& Rect, int DLeft, int DTop, int DRight, int DBottom);
TRect ZeroRect();
// True unless Left < Right and Top < Bottom.
bool RectIsEmpty(const TRect& Rect);
// Device contexts paint in device pixels, so the conversion leaves the rectangle as it is.
bool RectLogicalToDevice(HDC DC, TRect& Rect);
// A new region the caller deletes (DeleteObject); FillMode is ALTERNATE or WINDING.
HRGN CreatePolygonRegion(const TPoint* Points, int Count, int FillMode);
// Low and high 16 bits, each sign-extended.
TPoint LParamToPoint(LPARAM LParam);
// The screen cursor position, (0, 0) when it cannot be read.
TPoint CursorPosOrZero();
// The platform clock's millisecond tick count.
Cardinal TickCountMs();

// --- Text ---

// Locale-aware comparison of the first MaxLength characters of both texts (the whole texts when
// MaxLength is 0 or less): -1 less, 0 equal, 1 greater. A null pointer reads as "".
int CompareWideStrLocale(const Char* S1, const Char* S2, int MaxLength, bool IgnoreCase);
int CompareUnicodeStrLocale(const String& S1, const String& S2, int MaxLength, bool IgnoreCase);
String UpperCaseLocale(const String& S);
String LowerCaseLocale(const String& S);
int CompareStrLocale(const String& S1, const String& S2);
int CompareTextLocale(const String& S1, const String& S2);
// False for a character above 255.
bool WideCharInByteSet(Char Ch, const TByteSetKx& Set);
// Copies the zero-terminated Source with its terminator; Dest must have room for it.
void CopyWideChars(Char* Dest, const Char* Source);
// "" for Null, else VarToStr.
String NullVarToStr(const Variant& V);
int DrawTextOfString(HDC DC, const String& Text, int Count, TRect& Rect, unsigned Format);
// Draws the whole text; Params (may be null) is copied, so the caller's record stays unchanged.
int DrawTextExOfString(HDC DC, const String& Text, TRect& Rect, unsigned Format, const TDrawTextParams* Params);
int FontPointSize(const TFont& Font);

// --- Windows and messages ---

LRESULT SendMessageWithParam(HWND Wnd, UINT Msg, WPARAM WParam, LPARAM LParam);
// LParam points at the text's zero-terminated characters for the duration of the call.
LRESULT SendMessageWithText(HWND Wnd, UINT Msg, WPARAM WParam, const String& Text);
// EM_GETSEL with WParam and LParam pointing at Start and End.
LRESULT GetEditSelection(HWND Wnd, Cardinal& Start, Cardinal& End);
bool InvalidateWindowRect(HWND Wnd, const TRect* Rect, bool Erase);
bool ValidateWindowRect(HWND Wnd, const TRect* Rect);
bool ScrollWindowArea(HWND Wnd, int DX, int DY, const TRect* ScrollRect, const TRect* ClipRect, TRegion* UpdateRgn,
                      UINT Flags);
TMessage CopyMessageRecord(const TMessage& Message);
void CopyMessageRecordTo(const TMessage& Source, TMessage& Dest);
LPARAM ObjectToMessageParam(const TObject* Object);
TObject* MessageParamToObject(LPARAM Param);
LPARAM IntToMessageParam(NativeInt Value);
WPARAM HandleToWParam(HWND Wnd);
// The point packed as the mouse messages carry it.
LPARAM LParamToSmallPoint(LPARAM LParam);
void RecreateControlWindow(TWinControl& Control);

// --- Variants ---

void RedimVariantArray(Variant& A, int HighBound);
Variant ObjectRefToVariant(TObject* Object);
TObject* VariantToObjectRef(const Variant& V);

// --- Dataset ---

// The dataset's own ordering of two bookmarks: < 0, 0 or > 0.
int CompareDataSetBookmarks(TDataSet& DataSet, const TBookmark& Bookmark1, const TBookmark& Bookmark2);
// False for an empty bookmark, else the dataset's own validity test.
bool DataSetBookmarkValid(TDataSet& DataSet, const TBookmark& Bookmark);
// Calls Visit on every row of DataSet, from the first, its controls disabled, and goes back to the
// row it was on (when that row is still there).
void ForEachDataSetRow(TDataSet& DataSet, const std::function<void()>& Visit);
// The dataset of the data source that a class-typed property of Instance holds; nullptr when
// PropInfo is null, of another kind, unreadable, or holds no data source with a dataset.
TDataSet* DataSetOfSourceProperty(const TObject* Instance, const TPropInfo* PropInfo);

// --- Memory stream ---

class TMemoryStreamKx : public TMemoryStream {
public:
    ~TMemoryStreamKx() override;

    static const TClassRef& StaticClass();
    const TClassRef& ClassType() const override { return StaticClass(); }

    int HalfMemoryDelta() const { return FHalfMemoryDelta; }
    // Raises EArgumentOutOfRangeException for a value below 1: the step must be positive.
    void SetHalfMemoryDelta(int Value);

protected:
    void* Realloc(Int64& NewCapacity) override;

private:
    int FHalfMemoryDelta = 4096;
    void* FBlock = nullptr; // malloc'ed; Capacity() bytes, null when the capacity is 0
};

// Base of the library's custom-drawn controls (grid, size grip, calculator, pickers).
class TCustomControlKx : public TCustomControl {
public:
    static const TClassRef& StaticClass();
    const TClassRef& ClassType() const override { return StaticClass(); }
};

} // namespace kx
