// DBGridColumnsKx.cpp: the data grid's column, its title and sort markers, the column defaults, the
// cell buttons, the column list and the storage interceptors. The collection's change handling and
// the navigation are in DBGridColumnsKxCollection.cpp.
#include "dbgrid/DBGridColumnsKx.h"

#include "dbgrid/DBGridColumnsKxInternal.h"
#include "dbgrid/DBGridKx.h"
#include "dbgrid/DBGridKxFooters.h"
#include "dbgrid/DBGridKxParts.h"
#include "dbgrid/DBGridKxUnit.h"
#include "dbgrid/DbUtilsKx.h"
#include "dbgrid/STColumnFilterKx.h"

#include "axisgrid/DBLookupDataKx.h"
#include "gridbase/DropDownFormParamsKx.h"
#include "gridbase/DynVarsKx.h"
#include "gridbase/MRUListKx.h"
#include "gridbase/SpecRowKx.h"
#include "platform/classes/Filer.h"
#include "platform/classes/Strings.h"
#include "platform/classes/TypInfo.h"
#include "platform/db/Field.h"
#include "platform/db/FieldTypes.h"
#include "platform/graphics/Canvas.h"
#include "platform/graphics/Gdi.h"
#include "platform/graphics/Graphic.h"
#include "platform/graphics/GraphicsObjects.h"
#include "platform/graphics/ImageList.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/FloatUtils.h"
#include "platform/rtl/ScopeExit.h"
#include "platform/rtl/SysUtils.h"
#include "platform/ui/Menus.h"

#include <algorithm>
#include <memory>
#include <unordered_map>

namespace kx {

// A measured height depends only on the text, the font, the box width and whether it wraps:
// automatic row heights over many rows measure each distinct text once. Unwrapped text without
// line breaks is one line high whatever it says.
struct TColumnTextHeightsKx {
    // The five font fields are the key to the cache. FontBits starts at -1, which packed pitch,
    // charset and style bits do not produce, so the first measurement finds a mismatch and fills
    // LineHeight before anything reads it.
    String FontName;
    int FontHeight = 0;
    int FontBits = -1;
    int FontOrientation = 0;
    // Height of one line in the keyed font, measured from "Wg". It answers for all unwrapped
    // single-paragraph text and for wrapped text that fits its box, so those need no layout call.
    int LineHeight = 0;
    // BoxWidth and Wrap say what the entries in Heights were measured for. When either changes,
    // the entries are dropped but LineHeight stays valid, since it depends on the font alone.
    int BoxWidth = -1;
    bool Wrap = false;
    std::unordered_map<String, int> Heights;
};

namespace {

// The glyph of a sort marker, and what of it the rank's text may stand in for.
constexpr int SortMarkerGlyphWidth = 16;
constexpr int SortMarkerGlyphOnlyWidth = 14;
// Default width of a column that has no grid, and so no canvas to measure a field or title on.
constexpr int ColumnWidthWithoutGrid = 64;

bool IsNumericFieldKx(TField* Field) {
    return dynamic_cast<TNumericField*>(Field) != nullptr;
}

} // namespace

// ---- TColumnTitleKx

const TClassRef& TColumnTitleKx::StaticClass() {
    // Built once, on the first call. The sort state is compared with fixed defaults, whereas
    // Orientation and ShowImageAndText ask the title whether it holds its own value, so a title
    // that follows the column defaults does not pin them when stored.
    static const TClassRef Ref =
        TClassBuilder<TColumnTitleKx>(u"TColumnTitleKx", &TAxisBarTitleKx::StaticClass())
            .EnumProp(u"Orientation", &TAxisBarTitleKx::Orientation, &TAxisBarTitleKx::SetOrientation,
                      {u"tohHorizontal", u"tohVertical"})
            .Stored(&TAxisBarTitleKx::IsOrientationStored)
            .ClassProp<TPopupMenu>(u"PopupMenu", &TAxisBarTitleKx::PopupMenu, &TAxisBarTitleKx::SetPopupMenu)
            .BoolProp(u"ShowImageAndText", &TColumnTitleKx::ShowImageAndText, &TColumnTitleKx::SetShowImageAndText)
            .Stored(&TColumnTitleKx::IsShowImageAndTextStored)
            .IntProp(u"SortIndex", &TColumnTitleKx::SortIndex, &TColumnTitleKx::SetSortIndex)
            .Default(0)
            .EnumProp(u"SortMarker", &TColumnTitleKx::SortMarker, &TColumnTitleKx::SetSortMarker,
                      {u"smNoneKx", u"smDownKx", u"smUpKx"})
            .Default(TSortMarkerKx::smNoneKx)
            .StrProp(u"SortField", &TColumnTitleKx::SortField, &TColumnTitleKx::SetSortField)
            .Build();
    return Ref;
}

void TColumnTitleKx::Create(TAxisBarKx* ABar) {
    TAxisBarTitleKx::Create(ABar);
    FSortMarker = TSortMarkerKx::smNoneKx;
}

// The rank goes before the marker. During a collection update both are stored as given, so the
// copy keeps the source's rank. Outside one, a rank set on an unmarked title is ignored, and
// SetSortMarker then works out the rank itself.
void TColumnTitleKx::Assign(const TPersistent* Source) {
    TAxisBarTitleKx::Assign(Source);
    if (const auto* Src = dynamic_cast<const TColumnTitleKx*>(Source)) {
        SetSortIndex(Src->FSortIndex);
        SetSortMarker(Src->FSortMarker);
    }
}

// The cast relies on TColumnKx::NewTitle, which makes this title type with a TColumnKx as its bar.
TColumnKx* TColumnTitleKx::Column() const {
    return static_cast<TColumnKx*>(Bar());
}

TCustomDBGridKx* TColumnTitleKx::Grid() const {
    return Column()->DBGrid();
}

TDBGridColumnsKx* TColumnTitleKx::Columns() const {
    return dynamic_cast<TDBGridColumnsKx*>(Column()->Collection());
}

// While an update is open, the sort setters only store their values: ranks are not renumbered and
// the other columns are not unmarked. Whoever opens the update must therefore supply a consistent
// set of markers and ranks.
bool TColumnTitleKx::InCollectionUpdate() const {
    return Column()->Collection() != nullptr && Column()->Collection()->UpdateCount() > 0;
}

void TColumnTitleKx::SetSortMarker(TSortMarkerKx Value) {
    // This early return also limits the recursion from MarkSingle, which calls this setter on the
    // other columns: those already unmarked stop here.
    if (Value == FSortMarker) {
        return;
    }
    // Stored before the Mark methods run, because they read FSortMarker to tell marking from
    // unmarking.
    FSortMarker = Value;
    if (InCollectionUpdate()) {
        return;
    }
    TCustomDBGridKx* G = Grid();
    if (G != nullptr && G->OptionsKx().Contains(dghMultiSortMarking)) {
        MarkMulti();
    } else if (G != nullptr) {
        MarkSingle();
    }
    SortMarkerChanged();
}

// Keeps ranks 1..n in step with the grid's list of marked columns. Going from down to up, or back,
// on a ranked column meets neither condition below, so the column keeps its rank and its place in
// the list.
void TColumnTitleKx::MarkMulti() {
    TColumnsKxList* Marked = GridSortMarkedColumnsKx(Grid());
    TDBGridColumnsKx* Cols = Columns();
    if (FSortMarker != TSortMarkerKx::smNoneKx && FSortIndex == 0) {
        int MarkedCount = 0;
        for (int I = 0; I < Cols->Count(); ++I) {
            MarkedCount += Cols->GetColumn(I)->Title()->FSortIndex > 0 ? 1 : 0;
        }
        // The new column goes last: with two columns already ranked it gets 3. Its own rank is
        // still 0 during the count, so it does not count itself.
        FSortIndex = MarkedCount + 1;
        if (Marked != nullptr) {
            Marked->Add(Column());
        }
        return;
    }
    if (FSortMarker == TSortMarkerKx::smNoneKx && FSortIndex > 0) {
        DropRank();
        if (Marked != nullptr) {
            Marked->Remove(Column());
        }
    }
}

// Closes the gap this column leaves: with ranks 1, 2 and 3, dropping 2 turns 3 into 2. The
// column's own rank must stay unchanged until the loop ends, as the others are compared with it.
// Without a collection only the own rank is cleared.
void TColumnTitleKx::DropRank() {
    TDBGridColumnsKx* Cols = Columns();
    for (int I = 0; Cols != nullptr && FSortIndex > 0 && I < Cols->Count(); ++I) {
        TColumnTitleKx* Other = Cols->GetColumn(I)->Title();
        if (Other->FSortIndex > FSortIndex) {
            --Other->FSortIndex;
        }
    }
    FSortIndex = 0;
}

void TColumnTitleKx::MarkSingle() {
    TColumnsKxList* Marked = GridSortMarkedColumnsKx(Grid());
    // With single marking, unmarking a column empties the whole list, not just this column's
    // entry.
    if (FSortMarker == TSortMarkerKx::smNoneKx) {
        FSortIndex = 0;
        if (Marked != nullptr) {
            Marked->Clear();
        }
        return;
    }
    TDBGridColumnsKx* Cols = Columns();
    for (int I = 0; I < Cols->Count(); ++I) {
        if (Cols->GetColumn(I) != Column()) {
            // Each column that was marked comes back through SetSortMarker into the unmarking
            // branch above, which clears its rank and empties the list.
            Cols->GetColumn(I)->Title()->SetSortMarker(TSortMarkerKx::smNoneKx);
        }
    }
    // Rank and list entry are set after the loop, because unmarking the other columns clears the
    // list and would remove an entry added earlier.
    FSortIndex = 1;
    if (Marked != nullptr) {
        Marked->Clear();
        Marked->Add(Column());
    }
}

void TColumnTitleKx::SortMarkerChanged() {
    Column()->NotifyChanged(false);
}

// Outside an update this swaps ranks and does not insert. With A, B and C ranked 1, 2 and 3,
// setting C to 1 gives A rank 3 and leaves B at 2. If no other column holds the wanted rank
// nothing changes, so the ranks keep their set of values. Negative values count as 0.
void TColumnTitleKx::SetSortIndex(int Value) {
    Value = std::max(Value, 0);
    if (Value == FSortIndex) {
        return;
    }
    if (InCollectionUpdate()) {
        FSortIndex = Value;
        return;
    }
    // Rank 0 is every unmarked column's: a marked column never swaps into it.
    TDBGridColumnsKx* Cols = Columns();
    if (FSortMarker == TSortMarkerKx::smNoneKx || Cols == nullptr || Value == 0) {
        return;
    }
    for (int I = 0; I < Cols->Count(); ++I) {
        TColumnKx* Other = Cols->GetColumn(I);
        if (Other == Column() || Other->Title()->FSortIndex != Value) {
            continue;
        }
        // The other column takes this one's old rank first; once FSortIndex is overwritten, that
        // rank is lost.
        Other->Title()->FSortIndex = FSortIndex;
        FSortIndex = Value;
        if (TColumnsKxList* Marked = GridSortMarkedColumnsKx(Grid())) {
            const int Mine = Marked->IndexOf(Column());
            const int Theirs = Marked->IndexOf(Other);
            // The list follows the swap only when both columns are in it, since Exchange needs two
            // valid positions.
            if (Mine >= 0 && Theirs >= 0) {
                Marked->Exchange(Mine, Theirs);
            }
        }
        SortMarkerChanged();
        return;
    }
}

void TColumnTitleKx::SetSortField(const String& Value) {
    if (Value == FSortField) {
        return;
    }
    FSortField = Value;
    Column()->NotifyChanged(false);
}

// The title's own value wins once it has been set; until then the grid's column defaults decide,
// and without those the answer is false.
bool TColumnTitleKx::ShowImageAndText() const {
    if (FShowImageAndTextStored) {
        return FShowImageAndText;
    }
    TColumnDefValuesKx* Defaults = GridColumnDefValuesKx(Grid());
    return Defaults != nullptr && Defaults->Title()->ShowImageAndText();
}

void TColumnTitleKx::SetShowImageAndText(bool Value) {
    // Set before the comparison, so that assigning false to a fresh title still counts as its own
    // setting and detaches it from a default of true.
    FShowImageAndTextStored = true;
    if (Value == FShowImageAndText) {
        return;
    }
    FShowImageAndText = Value;
    if (TCustomDBGridKx* G = Grid()) {
        G->Invalidate();
    }
}

// Space the sort marker takes in the title, cut down when the column is narrow. With a rank text 7
// wide the full width is 16 + 7 = 23, and 23 - 14 = 9 without the glyph. Four pixels are kept
// free, so a column of 27 or more gets 23, one of 13 to 26 gets 9, and a narrower one 0.
int TColumnTitleKx::GetSortMarkingWidth() {
    if (FSortIndex == 0) {
        return 0;
    }
    int Full = SortMarkerGlyphWidth;
    TDBGridColumnsKx* Cols = Columns();
    int MarkedCount = 0;
    for (int I = 0; Cols != nullptr && I < Cols->Count(); ++I) {
        MarkedCount += Cols->GetColumn(I)->Title()->FSortIndex > 0 ? 1 : 0;
    }
    TCustomDBGridKx* G = Grid();
    // A rank only tells something apart when at least two columns are ranked, so a single sorted
    // column reserves no room for its number. The text is measured in the marker font, not the
    // title's.
    if (MarkedCount >= 2 && G != nullptr) {
        const TCanvasFontScope Scope(G->Canvas(), SortMarkerFontKx());
        Full += G->Canvas()->TextWidth(IntToStr(FSortIndex));
    }
    const int Room = Column()->Width() - 4;
    if (Room >= Full) {
        return Full;
    }
    const int RankOnly = Full - SortMarkerGlyphOnlyWidth;
    return Room >= RankOnly ? RankOnly : 0;
}

// Moves the marker one step on. With KeepMulti and a first state of down, the cycle is none, down,
// up, none; with a first state of up it is none, up, down, none. Without KeepMulti a marked column
// alternates between down and up and does not return to none.
void TColumnTitleKx::SetNextSortMarkerValue(bool KeepMulti) {
    if (!KeepMulti) {
        // The other columns are unmarked before this one changes, so their ranks are gone by then:
        // a column that was ranked 2 of 2 under multiple marking has already moved up to 1.
        if (TDBGridColumnsKx* Cols = Columns()) {
            for (int I = 0; I < Cols->Count(); ++I) {
                if (Cols->GetColumn(I) != Column()) {
                    Cols->GetColumn(I)->Title()->SetSortMarker(TSortMarkerKx::smNoneKx);
                }
            }
        }
    }
    TCustomDBGridKx* G = Grid();
    const TSortMarkerKx First = GridFirstSortMarkerStateKx(G, Column());
    TSortMarkerKx Next = TSortMarkerKx::smNoneKx;
    switch (FSortMarker) {
    case TSortMarkerKx::smNoneKx:
        Next = First;
        break;
    case TSortMarkerKx::smDownKx:
        // The cycle ends on the direction opposite to the first one, so down leads to none only
        // when up came first.
        Next = KeepMulti && First == TSortMarkerKx::smUpKx ? TSortMarkerKx::smNoneKx : TSortMarkerKx::smUpKx;
        break;
    case TSortMarkerKx::smUpKx:
        Next = KeepMulti && First == TSortMarkerKx::smDownKx ? TSortMarkerKx::smNoneKx : TSortMarkerKx::smDownKx;
        break;
    }
    SetSortMarker(Next);
}

int TColumnTitleKx::ImageAreaWidth() const {
    TCustomDBGridKx* G = Grid();
    if (G == nullptr || G->TitleImages() == nullptr || ImageIndex() == -1) {
        return 0;
    }
    // Image width plus a gap of 2 pixels. A title without an image index, or a grid without title
    // images, takes no room at all.
    return G->TitleImages()->Width() + 2;
}

// ---- TColumnTitleDefValuesKx

const TClassRef& TColumnTitleDefValuesKx::StaticClass() {
    using D = TAxisBarCaptionDefValuesKx;
    // Alignment and Color are stored when the defaults object reports them as set; the remaining
    // properties are compared with fixed defaults.
    static const TClassRef Ref =
        TClassBuilder<TColumnTitleDefValuesKx>(u"TColumnTitleDefValuesKx", &D::StaticClass())
            .EnumProp(u"Alignment", &D::Alignment, &D::SetAlignment, {u"taLeftJustify", u"taRightJustify", u"taCenter"})
            .Stored(&D::IsAlignmentStored)
            .IntProp(u"Color", &D::Color, &D::SetColor)
            .Stored(&D::IsColorStored)
            .BoolProp(u"EndEllipsis", &D::EndEllipsis, &D::SetEndEllipsis)
            .Default(false)
            .EnumProp(u"Orientation", &D::Orientation, &D::SetOrientation, {u"tohHorizontal", u"tohVertical"})
            .Default(tohHorizontal)
            .BoolProp(u"ShowImageAndText", &TColumnTitleDefValuesKx::ShowImageAndText,
                      &TColumnTitleDefValuesKx::SetShowImageAndText)
            .Default(false)
            .BoolProp(u"TitleButton", &D::TitleButton, &D::SetTitleButton)
            .Default(false)
            .BoolProp(u"ToolTips", &D::ToolTips, &D::SetToolTips)
            .Default(false)
            .Build();
    return Ref;
}

void TColumnTitleDefValuesKx::Assign(const TPersistent* Source) {
    TAxisBarCaptionDefValuesKx::Assign(Source);
    if (const auto* Src = dynamic_cast<const TColumnTitleDefValuesKx*>(Source)) {
        SetShowImageAndText(Src->FShowImageAndText);
    }
}

void TColumnTitleDefValuesKx::SetShowImageAndText(bool Value) {
    if (Value == FShowImageAndText) {
        return;
    }
    FShowImageAndText = Value;
    // The title defaults have no grid of their own and reach it through the owning column
    // defaults. If there is no such owner or grid, the value is kept and nothing is repainted.
    auto* Defaults = dynamic_cast<TAxisBarDefValuesKx*>(GetOwner());
    if (Defaults != nullptr && Defaults->Grid() != nullptr) {
        Defaults->Grid()->Invalidate();
    }
}

// ---- TColumnDefValuesKx

const TClassRef& TColumnDefValuesKx::StaticClass() {
    static const TClassRef Ref =
        TClassBuilder<TColumnDefValuesKx>(u"TColumnDefValuesKx", &TCustomColumnDefValuesKx::StaticClass())
            .ClassProp<TColumnFooterDefValuesKx>(u"Footer", &TColumnDefValuesKx::Footer, &TColumnDefValuesKx::SetFooter)
            .ClassProp<TColumnTitleDefValuesKx>(u"Title", &TColumnDefValuesKx::Title, &TColumnDefValuesKx::SetTitle)
            .Build();
    return Ref;
}

TColumnDefValuesKx::TColumnDefValuesKx() = default;
TColumnDefValuesKx::~TColumnDefValuesKx() = default;

void TColumnDefValuesKx::Create(TCustomDBAxisGridKx* AGrid) {
    TCustomColumnDefValuesKx::Create(AGrid);
    FFooter.reset(New<TColumnFooterDefValuesKx>());
}

void TColumnDefValuesKx::Destroy() {
    // The footer defaults are created after the base part and released before it, the reverse
    // order.
    FFooter.reset();
    TCustomColumnDefValuesKx::Destroy();
}

void TColumnDefValuesKx::Assign(const TPersistent* Source) {
    TCustomColumnDefValuesKx::Assign(Source);
    if (const auto* Src = dynamic_cast<const TColumnDefValuesKx*>(Source)) {
        FFooter->Assign(Src->FFooter.get());
    }
}

TColumnTitleDefValuesKx* TColumnDefValuesKx::Title() const {
    // The cast holds because NewTitleDefValues below supplies this type as the title object.
    return static_cast<TColumnTitleDefValuesKx*>(TCustomColumnDefValuesKx::Title());
}

void TColumnDefValuesKx::SetTitle(const TColumnTitleDefValuesKx* Value) {
    // Copies the values into the existing object, so Value stays the caller's and pointers to
    // Title() remain good.
    Title()->Assign(Value);
}

TAxisBarCaptionDefValuesKx* TColumnDefValuesKx::NewTitleDefValues() {
    return New<TColumnTitleDefValuesKx>(static_cast<TAxisBarDefValuesKx*>(this));
}

// ---- TDBGridCellButtonKx

const TClassRef& TDBGridCellButtonKx::StaticClass() {
    static const TClassRef Ref =
        MakeClassRef<TDBGridCellButtonKx>(u"TDBGridCellButtonKx", &TCellButtonKx::StaticClass());
    return Ref;
}

void TDBGridCellButtonKx::Create(TCollection* Collection) {
    TCellButtonKx::Create(Collection);
    HookBaseEvents();
}

// The base event slots need no new hooking after the copy: their forwarders look up these four
// handlers when an event fires, so they find the newly assigned ones.
void TDBGridCellButtonKx::Assign(const TPersistent* Source) {
    TCellButtonKx::Assign(Source);
    if (const auto* Src = dynamic_cast<const TDBGridCellButtonKx*>(Source)) {
        OnGetEnabledState = Src->OnGetEnabledState;
        OnDraw = Src->OnDraw;
        OnMouseClick = Src->OnMouseClick;
        OnMouseDown = Src->OnMouseDown;
    }
}

// The handlers here have the same names as the base events but take the data grid's own grid,
// column and button types. Each base slot gets a forwarder that casts the arguments and calls the
// typed handler. The forwarders capture this, so they must not be used after the button is gone.
void TDBGridCellButtonKx::HookBaseEvents() {
    // The casts give null for a grid or bar of another class, so a typed handler may receive null
    // for either.
    auto GridOf = [](TCustomDBAxisGridKx* Grid) { return dynamic_cast<TCustomDBGridKx*>(Grid); };
    auto ColumnOf = [](TAxisBarKx* Bar) { return dynamic_cast<TColumnKx*>(Bar); };
    TCellButtonKx::OnGetEnabledState = [this, GridOf, ColumnOf](TCustomDBAxisGridKx* Grid, TAxisBarKx* Bar,
                                                                TCellButtonKx*, bool& Enabled) {
        // Tested at the time of the event, not when hooking, so a handler may be assigned or
        // cleared at any moment. Without one, Enabled keeps the value the caller passed in.
        if (OnGetEnabledState) {
            OnGetEnabledState(GridOf(Grid), ColumnOf(Bar), this, Enabled);
        }
    };
    TCellButtonKx::OnDraw = [this, GridOf, ColumnOf](TCustomDBAxisGridKx* Grid, TAxisBarKx* Bar, TCellButtonKx*,
                                                     TCanvas& ACanvas, const TGridCoord& Cell,
                                                     const TGridCoord& AreaCell, const TRect& ARect,
                                                     TCellButtonDrawParamsKx& Params, bool& Handled) {
        if (OnDraw) {
            OnDraw(GridOf(Grid), ColumnOf(Bar), this, ACanvas, Cell, AreaCell, ARect, Params, Handled);
        }
    };
    // Makes the forwarder for either mouse event. It keeps a pointer to the member, not a copy of
    // the handler, because the handlers are normally still empty when Create does the hooking.
    auto Mouse = [this, GridOf, ColumnOf](TMouseEventKx TDBGridCellButtonKx::*Event) {
        return [this, GridOf, ColumnOf, Event](TCustomDBAxisGridKx* Grid, TAxisBarKx* Bar, TCellButtonKx*,
                                               TMouseButton MouseButton, TShiftState Shift, const TPoint& InButtonPos,
                                               TCellButtonMouseParamsKx& Params, bool& Handled) {
            if (this->*Event) {
                (this->*Event)(GridOf(Grid), ColumnOf(Bar), this, MouseButton, Shift, InButtonPos, Params, Handled);
            }
        };
    };
    TCellButtonKx::OnMouseClick = Mouse(&TDBGridCellButtonKx::OnMouseClick);
    TCellButtonKx::OnMouseDown = Mouse(&TDBGridCellButtonKx::OnMouseDown);
}

const TClassRef& TDBGridCellButtonsKx::StaticClass() {
    static const TClassRef Ref =
        MakeClassRef<TDBGridCellButtonsKx>(u"TDBGridCellButtonsKx", &TCellButtonsKx::StaticClass());
    return Ref;
}

TDBGridCellButtonKx* TDBGridCellButtonsKx::GetCellButton(int Index) const {
    // The cast relies on the item class that TColumnKx::NewCellButtons passes when it makes this
    // collection.
    return static_cast<TDBGridCellButtonKx*>(Items(Index));
}

void TDBGridCellButtonsKx::SetCellButton(int Index, const TDBGridCellButtonKx* Value) {
    GetCellButton(Index)->Assign(Value);
}

// ---- TColumnKx

const TClassRef& TColumnKx::StaticClass() {
    static const TClassRef Ref = MakeClassRef<TColumnKx>(u"TColumnKx", &TBaseColumnKx::StaticClass());
    return Ref;
}

// Constructor and destructor are defined in this source file because the cache held by
// FTextHeights is a type completed only here, and deleting it needs the complete type.
TColumnKx::TColumnKx() = default;
TColumnKx::~TColumnKx() = default;

void TColumnKx::Create(TCollection* Collection) {
    // Kept as one step so that it can run either inside the grid's layout or on its own. The base
    // part comes first; the footers, the filter and the initial width build on it.
    auto Construct = [&] {
        TBaseColumnKx::Create(Collection);
        FFooter.reset(NewFooter());
        FFooters.reset(NewFooters());
        FSTFilter.reset(NewSTFilter());
        FAutoFitColWidth = true;
        // Read last, when the column can already answer Width(). This is the width
        // SetAutoFitColWidth goes back to.
        FInitWidth = Width();
    };
    auto* Cols = dynamic_cast<TDBGridColumnsKx*>(Collection);
    TCustomDBGridKx* G = Cols != nullptr ? Cols->DBGrid() : nullptr;
    // With a collection update already open, the construction runs directly; otherwise InLayout
    // wraps it as one layout change.
    if (G != nullptr && Collection->UpdateCount() == 0) {
        G->InLayout(Construct);
    } else {
        Construct();
    }
}

// Everything that points at the column is told first, while its grid, collection and title can
// still be reached; only then are its own parts freed, and the base part last.
void TColumnKx::Destroy() {
    LocateTextColumnFreed(this);
    if (TCustomDBGridKx* G = DBGrid()) {
        G->FilterRowColumnFreed(this);
    }
    if (TColumnsKxList* Marked = GridSortMarkedColumnsKx(DBGrid())) {
        Marked->Remove(this);
    }
    // The columns ranked after this one move up, so the ranks stay 1..n.
    if (Title() != nullptr) {
        Title()->DropRank();
    }
    // The collection holds a plain pointer to this column, which would dangle once the column is
    // freed.
    if (auto* Cols = dynamic_cast<TDBGridColumnsKx*>(Collection());
        Cols != nullptr && Cols->FUpDownBaseColumn == this) {
        Cols->FUpDownBaseColumn = nullptr;
    }
    FreeFooters();
    FSTFilter.reset();
    TBaseColumnKx::Destroy();
}

// Copies under one collection update, which spares a layout per setter and lets a title copied
// meanwhile keep the source's marker and rank as they are. A source that is not a TColumnKx is
// left to the base class.
void TColumnKx::Assign(const TPersistent* Source) {
    const auto* Src = dynamic_cast<const TColumnKx*>(Source);
    if (Src == nullptr) {
        TBaseColumnKx::Assign(Source);
        return;
    }
    TCollection* Owner = Collection();
    if (Owner != nullptr) {
        Owner->BeginUpdate();
    }
    // Closes the update on every way out, including an exception from one of the setters; an
    // update left open would keep the sort setters in their store-only mode.
    const TScopeExit EndUpdate([Owner] {
        if (Owner != nullptr) {
            Owner->EndUpdate();
        }
    });
    // Must come before the copying, or it would undo what has just been taken over.
    RestoreDefaults();
    TBaseColumnKx::Assign(Source);
    // A width is copied only if the source holds one itself. Otherwise this column goes on
    // computing its width from its own field and font.
    if (Src->AssignedValues().Contains(cvWidth)) {
        SetWidth(Src->Width());
    }
    // Set before SetAutoFitColWidth, because that setter may apply FInitWidth as the current
    // width.
    FInitWidth = Src->FInitWidth;
    SetAutoFitColWidth(Src->FAutoFitColWidth);
    SetFooter(Src->FFooter.get());
    SetFooters(Src->FFooters.get());
    SetMinWidth(Src->FMinWidth);
    SetMaxWidth(Src->FMaxWidth);
    SetOnGetCellParams(Src->FOnGetCellParams);
    SetHideDuplicates(Src->FHideDuplicates);
}

TCustomDBGridKx* TColumnKx::DBGrid() const {
    TCustomDBAxisGridKx* G = Grid();
    // As in Grid(): the class reference first, it is asked for every cell.
    if (G != nullptr && G->InheritsFrom(TCustomDBGridKx::StaticClass())) {
        return static_cast<TCustomDBGridKx*>(G);
    }
    // Reached for a null grid, which stays null, and for a grid whose class reference does not
    // descend from the data grid's.
    return dynamic_cast<TCustomDBGridKx*>(G);
}

TAxisBarTitleKx* TColumnKx::NewTitle() {
    return New<TColumnTitleKx>(static_cast<TAxisBarKx*>(this));
}

TCellButtonsKx* TColumnKx::NewCellButtons() {
    return New<TDBGridCellButtonsKx>(static_cast<TPersistent*>(this), TDBGridCellButtonKx::StaticClass());
}

bool TColumnKx::GridLoading() const {
    TCustomDBGridKx* G = DBGrid();
    return G != nullptr && G->ComponentState().Contains(csLoading);
}

// Automatic fitting is ignored while designing, so there the widths remain those that were set.
bool TColumnKx::AutoFitInForce() const {
    TCustomDBGridKx* G = DBGrid();
    return G != nullptr && G->AutoFitColWidths() && !G->Designing();
}

// ---- widths

int TColumnKx::Width() const {
    // An unassigned width is not kept anywhere: it is computed on each call and so follows changes
    // of field, title or font.
    return AssignedValues().Contains(cvWidth) ? FWidth : DefaultWidth();
}

bool TColumnKx::IsWidthStored() const {
    // An assigned width that happens to equal the default is not written, so after loading the
    // column follows its default again.
    return AssignedValues().Contains(cvWidth) && FWidth != DefaultWidth();
}

int TColumnKx::DefaultWidth() const {
    TCustomDBGridKx* G = DBGrid();
    if (G == nullptr) {
        return ColumnWidthWithoutGrid;
    }
    TField* F = BoundField();
    if (F == nullptr) {
        return G->GetColDefaultWidth();
    }
    TCanvas* Canvas = G->Canvas();
    const TCanvasFontScope Scope(Canvas, const_cast<TColumnKx*>(this)->Font());
    TTextMetric TM;
    GetTextMetrics(Canvas, TM);
    // Character count times the net width of "0", plus the overhang once and 4 pixels of padding.
    // For a display width of 10, a "0" 7 pixels wide and no overhang this gives 10 * 7 + 4 = 74.
    // UpdateFieldDisplayWidth does the reverse.
    return F->DisplayWidth() * (Canvas->TextWidth(u"0") - TM.tmOverhang) + TM.tmOverhang + 4;
}

// Passes a column width on to the field as a character count. It does nothing without a window
// handle, or when the grid is not to update its fields.
void TColumnKx::UpdateFieldDisplayWidth(int Value) {
    TCustomDBGridKx* G = DBGrid();
    TField* F = BoundField();
    if (G == nullptr || F == nullptr || !G->HandleAllocated() || !G->UpdateFields()) {
        return;
    }
    TCanvas* Canvas = G->Canvas();
    const TCanvasFontScope Scope(Canvas, Font());
    TTextMetric TM;
    GetTextMetrics(Canvas, TM);
    const int ZeroWidth = Canvas->TextWidth(u"0");
    // A font whose "0" has no width gives no character count: the field keeps its own.
    if (ZeroWidth <= 0) {
        return;
    }
    // Half an average character is added to round before the integer division. A width of 74 with
    // an average of 6, a "0" of 7 and no overhang gives (74 + 3 - 3) / 7 = 10, the count
    // DefaultWidth started from.
    F->SetDisplayWidth((Value + TM.tmAveCharWidth / 2 - TM.tmOverhang - 3) / ZeroWidth);
}

// A width may go to the field, to the column, or to both. The grid is notified even when the
// column itself took nothing, since the field's display width may have changed the default.
void TColumnKx::SetWidth(int Value) {
    TCustomDBGridKx* G = DBGrid();
    const bool Assigned = AssignedValues().Contains(cvWidth);
    if (IsNotStored()) {
        UpdateFieldDisplayWidth(Value);
        // With the layout taken from the dataset, the field alone carries the width. Assigning it
        // to the column too would stop the column from following the field.
        if (G != nullptr && G->LayoutFromDataset() && !Assigned) {
            return;
        }
    }
    // -1 is not taken as a width. A value equal to the default leaves an unassigned column
    // unassigned, except during loading, when the stored width is held as given.
    if (Value != -1 && (Assigned || Value != DefaultWidth() || GridLoading())) {
        TAxisBarKxValues Flags = AssignedValues();
        Flags.Include(cvWidth);
        SetAssignedValues(Flags);
        FWidth = Value;
        // The minimum is applied after the maximum and wins if they conflict: with a maximum of 40
        // and a minimum of 50, a width of 100 becomes 40 and then 50. A maximum of 0 means no
        // limit.
        if (FMaxWidth > 0 && FWidth > FMaxWidth) {
            FWidth = FMaxWidth;
        }
        if (FWidth < FMinWidth) {
            FWidth = FMinWidth;
        }
        // A negative minimum would let a negative width through to the grid's columns.
        FWidth = std::max(FWidth, 0);
    }
    if (G != nullptr) {
        NotifyChanged(GridRowPanelActiveKx(G));
    }
}

void TColumnKx::SetMinWidth(int Value) {
    FMinWidth = Value;
    // Zero or less sets no limit to enforce here. The width is only ever widened by this call; one
    // already above the minimum is left alone and stays unassigned if it was.
    if (Value > 0 && Width() < Value) {
        SetWidth(Value);
    }
}

void TColumnKx::SetMaxWidth(int Value) {
    FMaxWidth = Value;
    if (Value > 0 && Width() > Value) {
        SetWidth(Value);
    }
}

// Answers what the limits would make of a width without changing the column. As in SetWidth, the
// minimum has the last word.
int TColumnKx::ClampWidth(int AWidth) const {
    if (FMaxWidth > 0 && AWidth > FMaxWidth) {
        AWidth = FMaxWidth;
    }
    if (FMinWidth > 0 && AWidth < FMinWidth) {
        AWidth = FMinWidth;
    }
    return AWidth;
}

void TColumnKx::SetAutoFitColWidth(bool Value) {
    if (Value == FAutoFitColWidth) {
        return;
    }
    FAutoFitColWidth = Value;
    // Going back to the initial width makes sense only while the grid fits its columns; during
    // loading the stored widths must not be overwritten.
    if (AutoFitInForce() && !GridLoading()) {
        SetWidth(FInitWidth);
    }
    NotifyChanged(false);
}

// ---- other settings

void TColumnKx::SetHideDuplicates(bool Value) {
    if (Value == FHideDuplicates) {
        return;
    }
    FHideDuplicates = Value;
    NotifyChanged(false);
}

void TColumnKx::SetOnGetCellParams(const TColGetCellParamsEventKx& Value) {
    if (Value == FOnGetCellParams) {
        return;
    }
    FOnGetCellParams = Value;
    if (Grid() != nullptr) {
        Grid()->Invalidate();
    }
}

void TColumnKx::SetField(TField* Value) {
    if (Value == BoundField()) {
        return;
    }
    TBaseColumnKx::SetField(Value);
    // The default width depends on the field, so the initial width is read again after the base
    // class has switched fields.
    if (IsNotStored()) {
        FInitWidth = Width();
    }
    EnsureFootersSumValues();
}

TField* TColumnKx::Field() {
    // A bound field is returned at once. Only a field newly found by the base class goes on to the
    // footers, which keeps repeated calls cheap.
    if (BoundField() != nullptr) {
        return BoundField();
    }
    TField* F = TBaseColumnKx::Field();
    if (F != nullptr) {
        EnsureFootersSumValues();
    }
    return F;
}

// ---- what the grid and its features ask

bool TColumnKx::CanApplyAggregateFunction(TGroupFooterValueTypeKx FuncType) {
    TField* F = Field();
    if (F == nullptr) {
        return false;
    }
    switch (FuncType) {
    case gfvNonKx:
        return false;
    case gfvSumKx:
        return IsNumericFieldKx(F) || F->DataType() == ftBoolean;
    case gfvAvgKx:
        return IsNumericFieldKx(F);
    default:
        return true;
    }
}

bool TColumnKx::AlwaysShowEditButtonInCell(int ACol, int ARow) {
    TCustomDBGridKx* G = DBGrid();
    // With a grid, the grid decides by column and row and ACol plays no part; the base rule serves
    // only a column outside a data grid.
    return G != nullptr ? G->IsDrawEditButton(this, ARow) : TBaseColumnKx::AlwaysShowEditButtonInCell(ACol, ARow);
}

// The order sets the priority: base values first, then the grid's center, then the column's own
// handler, which sees the earlier results and can override them.
void TColumnKx::GetColCellParams(bool EditMode, TAxisColCellParamsKx* Params) {
    TBaseColumnKx::GetColCellParams(EditMode, Params);
    TCustomDBGridKx* G = DBGrid();
    if (G != nullptr && G->Center() != nullptr) {
        G->Center()->GetColCellParams(G, this, EditMode, Params);
    }
    if (FOnGetCellParams) {
        FOnGetCellParams(this, EditMode, Params);
    }
}

// The text comes from the same chain of handlers that sets the cell parameters, so it includes
// whatever they change. With a grid present IsDisplayText has no effect; it counts only in the
// base version.
String TColumnKx::GetTextValue(bool IsDisplayText) {
    TCustomDBGridKx* G = DBGrid();
    if (G == nullptr) {
        return TBaseColumnKx::GetTextValue(IsDisplayText);
    }
    TColCellParamsKx* Params = TextValueColCellParamsKx();
    FillColCellParams(Params);
    Params->Font = G->Canvas()->Font();
    if (G->OnGetCellParams) {
        G->OnGetCellParams(G, this, Params->Font, Params->Background, Params->State);
    }
    GetColCellParams(false, Params);
    return Params->Text;
}

TAlignment TColumnKx::DefaultAlignment() const {
    // An active lookup shows another field's text, so the alignment comes from that field and not
    // from the bound one.
    TField* Display = LookupParams()->LookupActive() ? LookupParams()->LookupDisplayField() : nullptr;
    return Display != nullptr ? Display->Alignment() : TBaseColumnKx::DefaultAlignment();
}

bool TColumnKx::CurLineWordWrap(int RowHeight) {
    if (!WordWrap()) {
        return false;
    }
    TCustomDBGridKx* G = DBGrid();
    if (GridRowPanelActiveKx(G)) {
        // In a row panel the height of the whole row says nothing about this cell: text wraps only
        // if the cell spans more than one panel line.
        return InRowLineHeight() > 1;
    }
    return TBaseColumnKx::CurLineWordWrap(RowHeight);
}

void TColumnKx::DropDownBoxApplyTextFilter(TDataSet* DataSet, const String& FieldName, TLSAutoFilterTypeKx Operation,
                                           const String& FilterText) {
    // A handler replaces the base filtering entirely; the two do not run together.
    if (OnDropDownBoxApplyTextFilter) {
        OnDropDownBoxApplyTextFilter(DBGrid(), this, DataSet, FieldName, Operation, FilterText);
        return;
    }
    TBaseColumnKx::DropDownBoxApplyTextFilter(DataSet, FieldName, Operation, FilterText);
}

// ---- row height from the content

int TColumnKx::CalcRowHeight() {
    TCustomDBGridKx* G = DBGrid();
    if (G == nullptr) {
        return 0;
    }
    const int DefaultHeight = G->DefaultRowHeight();
    if (!G->OptionsKx().Contains(dghAutoFitRowHeight)) {
        return DefaultHeight;
    }
    // The scope is opened over the canvas's own font because TextRowHeight writes the column's
    // font into it and handlers may alter it further.
    const TCanvasFontScope Scope(G->Canvas(), G->Canvas()->Font());
    if (GetBarType() == ctGraphicData && G->DrawGraphicData()) {
        return PictureRowHeight(G, DefaultHeight);
    }
    return TextRowHeight(G, DefaultHeight);
}

int TColumnKx::PictureRowHeight(TCustomDBGridKx* Grid, int DefaultHeight) {
    TOwnedPtr<TPicture> Picture;
    try {
        // Blob content that is not a valid picture raises an exception, which is answered with the
        // default height so that one bad record does not stop the row layout.
        Picture.reset(Grid->PictureFromBlob(this));
    } catch (const EInvalidGraphic&) {
        return DefaultHeight;
    }
    // The check on the width also keeps the division below from dividing by zero.
    if (Picture->Graphic() == nullptr || Picture->Graphic()->Empty() || Picture->Width() <= 0) {
        return DefaultHeight;
    }
    if (Width() >= Picture->Width()) {
        return Picture->Height();
    }
    // A picture wider than the column is scaled down in proportion: 400 by 300 in a column 200
    // wide gives 150. One that fits keeps its own height, since pictures are not enlarged.
    return static_cast<int>(Round(static_cast<double>(Picture->Height()) * Width() / Picture->Width()));
}

int TColumnKx::TextRowHeight(TCustomDBGridKx* Grid, int DefaultHeight) {
    TCanvas* Canvas = Grid->Canvas();
    // The column's font goes into the canvas before the handlers run, and the parameters refer to
    // that same font object. A handler that changes the font therefore changes what is measured.
    Canvas->Font()->Assign(Font());
    TColCellParamsKx* Params = RowHeightColCellParamsKx();
    FillColCellParams(Params);
    Params->Font = Canvas->Font();
    if (Grid->OnGetCellParams) {
        Grid->OnGetCellParams(Grid, this, Params->Font, Params->Background, Params->State);
    }
    GetColCellParams(false, Params);
    // Gathers what the text cannot use: 4 pixels of padding, the edit buttons when always shown,
    // the tree area in the first visible column, and the image with its gap. A column 100 wide
    // with a 16-pixel image leaves 100 - 24 = 76.
    int Margin = 4;
    if (AlwaysShowEditButton()) {
        Margin += EditButtonsWidth();
    }
    auto* Cols = dynamic_cast<TDBGridColumnsKx*>(Collection());
    if (Cols != nullptr && Cols->FirstVisibleColumn() == this) {
        Margin += Grid->GetCellTreeElmentsAreaWidth();
    }
    if (ShowImageAndText() && ImageList() != nullptr) {
        Margin += ImageList()->Width() + 4;
    }
    // A width without an assigned value is measured from the title each time it is read.
    const int Pass = Grid->RowHeightPass();
    // Within one pass over the rows the width is read once and reused. Pass 0 stands for no pass,
    // so then the width is read on every call.
    if (Pass == 0 || Pass != FWidthPass) {
        FWidthInPass = Width();
        FWidthPass = Pass;
    }
    const int TextHeight = MeasureTextHeight(Canvas, Params->Text, FWidthInPass - Margin, DefaultHeight);
    if (TextHeight <= DefaultHeight) {
        return DefaultHeight;
    }
    const int Lines = Grid->Options().Contains(dgRowLines) ? Grid->GridLineWidth() : 0;
    // The frame is added only to text taller than the default row, which already has room for it.
    // Text 30 high gives 34 with a row line of 1 in a grid that is not flat, and 32 in a flat one.
    return TextHeight + (Grid->Flat() ? 1 : 3) + Lines;
}

int TColumnKx::MeasureTextHeight(TCanvas* Canvas, const String& Text, int BoxWidth, int DefaultHeight) {
    if (FTextHeights == nullptr) {
        FTextHeights = std::make_unique<TColumnTextHeightsKx>();
    }
    TColumnTextHeightsKx& C = *FTextHeights;
    TFont* F = Canvas->Font();
    // Packs the font's remaining traits into one number for a quick comparison. The four shifts
    // below move pitch and charset up and leave the styles in the low four bits, so bold italic
    // gives binary 1100 there, that is 12.
    int Bits = static_cast<int>(F->Pitch()) << 8 | static_cast<int>(F->Charset()) << 16;
    for (TFontStyle Style : {fsBold, fsItalic, fsUnderline, fsStrikeOut}) {
        Bits = Bits << 1 | (F->Style().Contains(Style) ? 1 : 0);
    }
    // A different font invalidates every stored height, so the line height is measured again and
    // the entries are dropped. The name is compared last, being the dearest test.
    if (Bits != C.FontBits || F->Height() != C.FontHeight || F->Orientation() != C.FontOrientation ||
        F->Name() != C.FontName) {
        TRect R{0, 0, 1, 0};
        DrawText(Canvas, u"Wg", R, DT_CALCRECT | DT_NOPREFIX);
        C.LineHeight = R.Height();
        C.FontName = F->Name();
        C.FontHeight = F->Height();
        C.FontBits = Bits;
        C.FontOrientation = F->Orientation();
        C.Heights.clear();
    }
    const bool Wrap = WordWrap();
    const bool OneParagraph = Text.find_first_of(u"\r\n") == String::npos;
    // This comes before the box width is compared, so unwrapped single lines neither fill the map
    // nor clear it when the width changes.
    if (!Wrap && OneParagraph) {
        return C.LineHeight;
    }
    // The size limit keeps a long column of distinct texts from growing the map without end. At
    // 65536 entries it starts again empty, which costs new measuring but does not change a result.
    if (BoxWidth != C.BoxWidth || Wrap != C.Wrap || C.Heights.size() >= 65536) {
        C.Heights.clear();
        C.BoxWidth = BoxWidth;
        C.Wrap = Wrap;
    }
    if (auto Found = C.Heights.find(Text); Found != C.Heights.end()) {
        return Found->second;
    }
    // A text as wide as the box or narrower stays on one line: one shaping of it tells, where a
    // wrapped layout shapes it again for its breaks and each line once more.
    int Height = C.LineHeight;
    if (!OneParagraph || Canvas->TextWidth(Text) > BoxWidth) {
        TRect R{0, 0, BoxWidth, DefaultHeight};
        // DT_CALCRECT makes the call fit the rectangle to the text without drawing, and
        // DT_NOPREFIX keeps an ampersand as an ordinary character. Without wrapping, only the
        // text's own line breaks add lines.
        DrawText(Canvas, Text, R, DT_CALCRECT | DT_NOPREFIX | (Wrap ? DT_WORDBREAK : 0u));
        Height = R.Height();
    }
    C.Heights.emplace(Text, Height);
    return Height;
}

// ---- the row-panel placement and its stream

void TColumnKx::SetInRowLinePos(int Value) {
    if (Value == FInRowLinePos) {
        return;
    }
    FInRowLinePos = Value;
    NotifyChanged(GridRowPanelActiveKx(DBGrid()));
}

void TColumnKx::SetInRowLineHeight(int Value) {
    if (Value == FInRowLineHeight) {
        return;
    }
    FInRowLineHeight = Value;
    NotifyChanged(GridRowPanelActiveKx(DBGrid()));
}

// These two are streamed by hand and written only when they differ from 0 and 1, so a column
// outside a row panel adds nothing to the stream.
void TColumnKx::DefineProperties(TFiler* Filer) {
    TBaseColumnKx::DefineProperties(Filer);
    Filer->DefineProperty(
        u"InRowLinePos", [this](TReader& R) { ReadInRowLinePos(R); }, [this](TWriter& W) { WriteInRowLinePos(W); },
        FInRowLinePos != 0);
    Filer->DefineProperty(
        u"InRowLineHeight", [this](TReader& R) { ReadInRowLineHeight(R); },
        [this](TWriter& W) { WriteInRowLineHeight(W); }, FInRowLineHeight != 1);
}

void TColumnKx::ReadInRowLinePos(TReader& Reader) {
    // Written straight to the field, without the notification SetInRowLinePos would send while the
    // column is still being read.
    FInRowLinePos = Reader.ReadInteger();
}

void TColumnKx::WriteInRowLinePos(TWriter& Writer) {
    Writer.WriteInteger(FInRowLinePos);
}

void TColumnKx::ReadInRowLineHeight(TReader& Reader) {
    FInRowLineHeight = Reader.ReadInteger();
}

void TColumnKx::WriteInRowLineHeight(TWriter& Writer) {
    Writer.WriteInteger(FInRowLineHeight);
}

// ---- TDBGridColumnKx

namespace {

// A setting the column holds itself is stored; one that follows the column defaults is not.
auto ColumnHolds(TAxisBarKxValue Value) {
    // Returns a predicate for Stored() that looks for the given flag among the column's assigned
    // values.
    return [Value](const TDBGridColumnKx* C) { return C->AssignedValues().Contains(Value); };
}

} // namespace

const TClassRef& TDBGridColumnKx::StaticClass() {
    using C = TColumnKx;
    using B = TAxisBarKx;
    // Settings that can follow the column defaults are stored by their assigned flag, because
    // their getters may return a default's value that must not become the column's own. Width asks
    // IsWidthStored, which also leaves out a width equal to the default.
    static const TClassRef Ref =
        TClassBuilder<TDBGridColumnKx>(u"TDBGridColumnKx", &TColumnKx::StaticClass())
            .BoolProp(u"AlwaysShowEditButton", &B::AlwaysShowEditButton, &B::SetAlwaysShowEditButton)
            .Stored(ColumnHolds(cvAlwaysShowEditButton))
            .BoolProp(u"AutoDropDown", &B::AutoDropDown, &B::SetAutoDropDown)
            .Stored(ColumnHolds(cvAutoDropDown))
            .BoolProp(u"AutoFitColWidth", &C::AutoFitColWidth, &C::SetAutoFitColWidth)
            .Default(true)
            .EnumProp(u"BiDiMode", &B::BiDiMode, &B::SetBiDiMode,
                      {u"bdLeftToRight", u"bdRightToLeft", u"bdRightToLeftNoAlign", u"bdRightToLeftReadingOnly"})
            .Stored(ColumnHolds(cvBiDiMode))
            .EnumProp(u"ButtonStyle", &B::ButtonStyle, &B::SetButtonStyle,
                      {u"cbsAuto", u"cbsEllipsis", u"cbsNone", u"cbsDropDown", u"cbsUpDown", u"cbsAltUpDown",
                       u"cbsAltDropDown"})
            .Default(cbsAuto)
            .BoolProp(u"CaseInsensitiveTextSearch", &B::CaseInsensitiveTextSearch, &B::SetCaseInsensitiveTextSearch)
            .Default(true)
            .ClassProp<TDBGridCellButtonsKx>(u"CellButtons", &C::CellButtons)
            .BoolProp(u"CellDataIsLink", &B::CellDataIsLink, &B::SetCellDataIsLink)
            .Default(false)
            .BoolProp(u"DblClickNextVal", &B::DblClickNextVal, &B::SetDblClickNextVal)
            .Stored(ColumnHolds(cvDblClickNextVal))
            .ClassProp<TColumnDropDownBoxKx>(u"DropDownBox", &B::DropDownBox, &B::SetDropDownBox)
            .ClassProp<TDropDownFormCallParamsKx>(
                u"DropDownFormParams",
                [](const TDBGridColumnKx* Col) { return Col->EditButton()->DropDownFormParams(); })
            .BoolProp(u"DropDownShowTitles", &B::DropDownShowTitles, &B::SetDropDownShowTitles)
            .Stored(ColumnHolds(cvDropDownShowTitles))
            .BoolProp(u"DropDownSizing", &B::DropDownSizing, &B::SetDropDownSizing)
            .Stored(ColumnHolds(cvDropDownSizing))
            .ClassProp<TSpecRowKx>(u"DropDownSpecRow", &B::DropDownSpecRow)
            .IntProp(u"DropDownWidth", &B::DropDownWidth, &B::SetDropDownWidth)
            .Default(0)
            .ClassProp<TDynVarsKx>(u"DynProps", &B::DynProps)
            .ClassProp<TAxisBarMainEditButtonKx>(u"EditButton", &B::EditButton)
            .ClassProp<TAxisBarEditButtonsKx>(u"EditButtons", &B::EditButtons, &B::SetEditButtons)
            .ClassProp<TColumnFooterKx>(u"Footer", &C::Footer, &C::SetFooter)
            .ClassProp<TColumnFootersKx>(u"Footers", &C::Footers, &C::SetFooters)
            .BoolProp(u"HideDuplicates", &C::HideDuplicates, &C::SetHideDuplicates)
            .Default(false)
            .BoolProp(u"HighlightRequired", &B::HighlightRequired, &B::SetHighlightRequired)
            .Stored(ColumnHolds(cvHighlightRequired))
            .ClassProp<TImageList>(u"ImageList", &B::ImageList, &B::SetImageList)
            .EnumProp(u"ImeMode", &B::ImeMode, &B::SetImeMode,
                      {u"imDisable", u"imClose", u"imOpen", u"imDontCare", u"imSAlpha", u"imAlpha", u"imHira",
                       u"imSKata", u"imKata"})
            .Stored(ColumnHolds(cvImeMode))
            .StrProp(u"ImeName", &B::ImeName, &B::SetImeName)
            .Stored(ColumnHolds(cvImeName))
            .BoolProp(u"LimitTextToListValues", &B::LimitTextToListValues, &B::SetLimitTextToListValues)
            .Stored(&B::LimitTextToListValuesStored)
            .StrProp(u"LookupDisplayFields", &B::LookupDisplayFields, &B::SetLookupDisplayFields)
            .Stored(ColumnHolds(cvLookupDisplayFields))
            .ClassProp<TDBLookupDataKx>(u"LookupParams", &B::LookupParams, &B::SetLookupParams)
            .IntProp(u"MaxWidth", &C::MaxWidth, &C::SetMaxWidth)
            .Default(0)
            .IntProp(u"MinWidth", &C::MinWidth, &C::SetMinWidth)
            .Default(0)
            .ClassProp<TMRUListKx>(u"MRUList", &B::MRUList, &B::SetMRUList)
            .ClassProp<TPopupMenu>(u"PopupMenu", &B::PopupMenu, &B::SetPopupMenu)
            .ClassProp<TSTColumnFilterKx>(u"STFilter", &C::STFilter, &C::SetSTFilter)
            .IntProp(u"Width", &C::Width, &C::SetWidth)
            .Stored(&C::IsWidthStored)
            .Build();
    return Ref;
}

// ---- TColumnsKxList

const TClassRef& TColumnsKxList::StaticClass() {
    static const TClassRef Ref = MakeClassRef<TColumnsKxList>(u"TColumnsKxList", &TAxisBarsKxList::StaticClass());
    return Ref;
}

// ---- storage interceptors

const TClassRef& TColumnKxPropertyInterceptor::StaticClass() {
    static const TClassRef Ref =
        TClassBuilder<TColumnKxPropertyInterceptor>(u"TColumnKxPropertyInterceptor",
                                                    &TStoragePropertyInterceptor::StaticClass())
            .IntProp(u"Width", &TColumnKxPropertyInterceptor::Width, &TColumnKxPropertyInterceptor::SetWidth)
            .Build();
    return Ref;
}

TColumnKx* TColumnKxPropertyInterceptor::Column() const {
    // The cast requires that this interceptor be attached to a TColumnKx target and nothing else.
    return static_cast<TColumnKx*>(Target());
}

int TColumnKxPropertyInterceptor::Width() const {
    return Column()->Width();
}

void TColumnKxPropertyInterceptor::SetWidth(int Value) {
    TCustomDBGridKx* G = Column()->DBGrid();
    // With automatic fitting the current width is the result of the fit, so a restored width goes
    // in as the initial width the fit starts from. Otherwise it becomes the column's width
    // directly.
    if (G != nullptr && G->AutoFitColWidths()) {
        Column()->SetInitWidth(Value);
        return;
    }
    Column()->SetWidth(Value);
}

const TClassRef& TColumnsKxPropertyInterceptor::StaticClass() {
    static const TClassRef Ref = TClassBuilder<TColumnsKxPropertyInterceptor>(
                                     u"TColumnsKxPropertyInterceptor", &TStoragePropertyInterceptor::StaticClass())
                                     .StrProp(u"ColumnsIndex", &TColumnsKxPropertyInterceptor::ColumnsIndex,
                                              &TColumnsKxPropertyInterceptor::SetColumnsIndex)
                                     .Build();
    return Ref;
}

TDBGridColumnsKx* TColumnsKxPropertyInterceptor::Columns() const {
    return static_cast<TDBGridColumnsKx*>(Target());
}

// Writes the column order as quoted field names, such as "Id","Name". The quotes let
// SetColumnsIndex split the text again even when a name contains a comma or a space.
String TColumnsKxPropertyInterceptor::ColumnsIndex() const {
    String Text;
    TDBGridColumnsKx* Cols = Columns();
    for (int I = 0; I < Cols->Count(); ++I) {
        if (I > 0) {
            Text += u',';
        }
        Text += AnsiQuotedStr(Cols->GetColumn(I)->FieldName(), u'"');
    }
    return Text;
}

// Puts the named columns in place from left to right. For columns A, B, C and the text "C","A", C
// moves to 0, giving C, A, B, and A is already at 1. Columns the text does not name end up behind,
// and names without a matching column are passed over.
void TColumnsKxPropertyInterceptor::SetColumnsIndex(const String& Value) {
    const std::unique_ptr<TStringList> Names(New<TStringList>());
    Names->SetCommaText(Value);
    TDBGridColumnsKx* Cols = Columns();
    // Groups all the moves into one collection update, so the grid does not react to each
    // intermediate order.
    const TCollectionUpdate Update(*Cols);
    for (int Place = 0; Place < Names->Count(); ++Place) {
        for (int I = 0; I < Cols->Count(); ++I) {
            TColumnKx* Column = Cols->GetColumn(I);
            if (AnsiCompareStr(Column->FieldName(), Names->Strings(Place)) != 0) {
                continue;
            }
            // A text saved for more columns than there are now puts the column last, not out of range.
            Column->SetIndex(std::min(Place, Cols->Count() - 1));
            // The scan must stop here, because the move has just reordered the list it is walking
            // through.
            break;
        }
    }
}

} // namespace kx
