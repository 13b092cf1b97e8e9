// DBGridKxFooters.cpp: the column footers, their sum entries, the footer texts and the text part of
// the default footer cell drawing.
#include "dbgrid/DBGridKxFooters.h"

#include "dbgrid/DBGridColumnsKx.h"
#include "dbgrid/DBGridKx.h"
#include "dbgrid/DBGridKxParams.h"
#include "dbgrid/DBGridKxParts.h"

#include "axisgrid/DBSumListKx.h"
#include "platform/classes/TypInfo.h"
#include "platform/db/DataSet.h"
#include "platform/db/FieldTypes.h"
#include "platform/graphics/Canvas.h"
#include "platform/graphics/GraphicsObjects.h"
#include "platform/rtl/FloatUtils.h"
#include "platform/rtl/FormatSettings.h"
#include "platform/rtl/ScopeExit.h"
#include "platform/rtl/SysUtils.h"

#include <cmath>

namespace kx {

namespace {

// Copies Source into Font without firing Font's change handler, which is put back also on failure.
void CopyFooterFontQuietly(TFont& Font, const TFont& Source) {
    // Assign fires OnChange, and for a footer's font that is FontChanged, which would mark a
    // copied default as the footer's own font. The guard stands before Assign so that an exception
    // there still restores the handler.
    const TNotifyEvent Saved = Font.OnChange;
    Font.OnChange = nullptr;
    const TScopeExit Restore([&] { Font.OnChange = Saved; });
    Font.Assign(&Source);
}

bool IsIntegerFooterField(TFieldType T) {
    switch (T) {
    case ftSmallint:
    case ftInteger:
    case ftWord:
    case ftAutoInc:
    case ftLargeint:
    case ftLongWord:
    case ftShortint:
    case ftByte:
        return true;
    default:
        return false;
    }
}

// ftExtended and ftSingle hold fractions as ftFloat does, so they take its rule.
bool IsFloatFooterField(TFieldType T) {
    return T == ftFloat || T == ftCurrency || T == ftExtended || T == ftSingle;
}

// A null field, or one that is not numeric, gives an empty format, and the callers then go on to
// their built-in format.
String FieldDisplayFormat(TField* Field) {
    auto* Num = dynamic_cast<TNumericField*>(Field);
    return Num != nullptr ? Num->DisplayFormat() : String();
}

// An average of whole numbers keeps its fraction, as the group footers show it.
constexpr const Char* AverageFormat = u"0.####";

// The footer's own format wins, then the field's. Without either, an average goes through
// AverageFormat and a sum is shown as a whole number.
String IntegerTotalText(TFooterValueType Kind, Currency V, const String& FooterFormat, TField* Field) {
    // One branch is a temporary, so the whole conditional yields a temporary String, and binding
    // it to a const reference keeps it alive to the end of the function.
    const String& Format = !FooterFormat.empty() ? FooterFormat : FieldDisplayFormat(Field);
    if (!Format.empty()) {
        return FormatFloat(Format, V.ToDouble());
    }
    if (Kind == fvtAvg) {
        return FormatFloat(AverageFormat, V.ToDouble());
    }
    // Currency keeps its value times 10000 in Scaled, so 42 is held as 420000 and the division
    // gives 42 back. The division drops a fraction: 2.5, held as 25000, would give 2, which is why
    // averages leave before this line.
    return IntToStr(V.Scaled / 10000);
}

String FloatTotalText(Currency V, const String& FooterFormat, TField* Field) {
    const String& Format = !FooterFormat.empty() ? FooterFormat : FieldDisplayFormat(Field);
    if (!Format.empty()) {
        return FormatFloat(Format, V.ToDouble());
    }
    auto* Float = dynamic_cast<TFloatField*>(Field);
    // Field may be a numeric field of another class than TFloatField; it then gets 15 digits and
    // skips the currency style below.
    const int Precision = Float != nullptr ? Float->Precision() : 15;
    if (Float != nullptr && Float->IsCurrency()) {
        return FloatToStrF(V.ToDouble(), TFloatFormat::ffCurrency, Precision, FormatSettings().CurrencyDecimals);
    }
    return FloatToStrF(V.ToDouble(), TFloatFormat::ffGeneral, Precision, 0);
}

bool FieldIsCurrency(TField* Field) {
    if (auto* B = dynamic_cast<TBCDField*>(Field)) {
        return B->IsCurrency();
    }
    auto* F = dynamic_cast<TFMTBCDField*>(Field);
    return F != nullptr && F->IsCurrency();
}

// Same order of formats as for the other totals, but the field's format and the two fallbacks work
// on the Currency itself, without a detour through double.
String BCDTotalText(Currency V, const String& FooterFormat, TField* Field) {
    if (!FooterFormat.empty()) {
        return FormatFloat(FooterFormat, V.ToDouble());
    }
    const String& FieldFormat = FieldDisplayFormat(Field);
    if (!FieldFormat.empty()) {
        return FormatCurr(FieldFormat, V);
    }
    if (FieldIsCurrency(Field)) {
        return CurrToStrF(V, TFloatFormat::ffCurrency, FormatSettings().CurrencyDecimals);
    }
    return CurrToStrF(V, TFloatFormat::ffGeneral, 0);
}

// A total past Currency's range, shown as the float it is; one that no exact total holds (a value
// not finite or beyond 10^24 takes part) shows nothing rather than a wrong number.
String UnfitTotalText(double V, const String& FooterFormat, TField* Field) {
    if (std::isnan(V)) {
        return String();
    }
    const String& Format = !FooterFormat.empty() ? FooterFormat : FieldDisplayFormat(Field);
    // The currency style is not used here, since V no longer fits a Currency. Fifteen significant
    // digits are what a double holds reliably.
    return !Format.empty() ? FormatFloat(Format, V) : FloatToStrF(V, TFloatFormat::ffGeneral, 15, 0);
}

} // namespace

// ---- TColumnFooterKx

const TClassRef& TColumnFooterKx::StaticClass() {
    using F = TColumnFooterKx;
    // Built once, on first use, and shared afterwards. Each Stored or Default belongs to the
    // property just before it, so a property inserted between the two would take over the
    // condition.
    static const TClassRef Ref =
        TClassBuilder<F>(u"TColumnFooterKx", &TCollectionItem::StaticClass())
            .EnumProp(u"Alignment", &F::Alignment, &F::SetAlignment, {u"taLeftJustify", u"taRightJustify", u"taCenter"})
            .Stored(&F::IsAlignmentStored)
            .IntProp(u"Color", &F::Color, &F::SetColor)
            .Stored(&F::IsColorStored)
            .StrProp(u"DisplayFormat", &F::DisplayFormat, &F::SetDisplayFormat)
            .BoolProp(u"EndEllipsis", &F::EndEllipsis, &F::SetEndEllipsis)
            .Default(false)
            .StrProp(u"FieldName", &F::FieldName, &F::SetFieldName)
            .ClassProp<TFont>(
                u"Font", [](const F* Self) { return Self->FFont.get(); }, &F::SetFont)
            .Stored(&F::IsFontStored)
            .BoolProp(u"ToolTips", &F::ToolTips, &F::SetToolTips)
            .Stored(&F::IsToolTipsStored)
            .StrProp(u"Value", &F::Value, &F::SetValue)
            .EnumProp(u"ValueType", &F::ValueType, &F::SetValueType,
                      {u"fvtNon", u"fvtSum", u"fvtAvg", u"fvtCount", u"fvtFieldValue", u"fvtStaticText"})
            .Default(fvtNon)
            .BoolProp(u"WordWrap", &F::WordWrap, &F::SetWordWrap)
            .Default(false)
            .Build();
    return Ref;
}

TColumnFooterKx::TColumnFooterKx() = default;
TColumnFooterKx::~TColumnFooterKx() = default;

// FColumn must be set before MakeFont, since DefaultFont reaches the grid and the column's font
// through it. A footer created without a TColumnFootersKx gets no column here; CreateApart
// supplies one afterwards.
void TColumnFooterKx::Create(TCollection* Collection) {
    TCollectionItem::Create(Collection);
    if (auto* Owner = dynamic_cast<TColumnFootersKx*>(Collection)) {
        FColumn = Owner->Column();
    }
    MakeFont();
    RepaintGridFooter();
}

// Builds a footer that belongs to no collection. Create has run without a column and so found no
// default font, hence the second CopyDefaultFont once FColumn is set.
TColumnFooterKx* TColumnFooterKx::CreateApart(TColumnKx* AColumn) {
    auto* Footer = New<TColumnFooterKx>(static_cast<TCollection*>(nullptr));
    Footer->FColumn = AColumn;
    Footer->CopyDefaultFont();
    return Footer;
}

// The repaint and FreeSum both need FColumn to find the grid and its sum list, so they come before
// the base class takes the item down.
void TColumnFooterKx::Destroy() {
    RepaintGridFooter();
    FreeSum();
    FFont.reset();
    TCollectionItem::Destroy();
}

// The handler is attached after the default has been copied, so a new footer starts without
// cvFooterFont and goes on following the default.
void TColumnFooterKx::MakeFont() {
    FFont.reset(New<TFont>());
    CopyDefaultFont();
    FFont->OnChange = TNotifyEvent(this, &TColumnFooterKx::FontChanged);
}

void TColumnFooterKx::CopyDefaultFont() {
    TFont* Default = DefaultFont();
    if (FFont != nullptr && Default != nullptr && Default != FFont.get()) {
        CopyFooterFontQuietly(*FFont, *Default);
    }
}

// Reached by a change to the font that was not made quietly, including one by a caller that edits
// what Font returned. From then on the font is the footer's own. It reports with AllItems true,
// where the setters for alignment, colour and text pass false.
void TColumnFooterKx::FontChanged(TObject*) {
    FAssignedValues.Include(cvFooterFont);
    NotifyColumn(true);
}

// Null while the footer has no column or the column no grid; the callers test for it and fall back
// or do nothing.
TCustomDBGridKx* TColumnFooterKx::Grid() const {
    return FColumn != nullptr ? FColumn->DBGrid() : nullptr;
}

void TColumnFooterKx::NotifyColumn(bool AllItems) {
    if (FColumn != nullptr) {
        FColumn->NotifyChanged(AllItems);
    }
}

void TColumnFooterKx::RepaintGridFooter() {
    if (TCustomDBGridKx* G = Grid()) {
        G->InvalidateFooter();
    }
}

// Alignment, colour and font are copied only if the source set them itself. Otherwise this footer
// keeps what it has, and a default goes on coming from its own column and grid rather than being
// frozen at the source's.
void TColumnFooterKx::Assign(const TPersistent* Source) {
    const auto* Src = dynamic_cast<const TColumnFooterKx*>(Source);
    if (Src == nullptr) {
        TCollectionItem::Assign(Source);
        return;
    }
    if (Src->FAssignedValues.Contains(cvFooterAlignment)) {
        SetAlignment(Src->Alignment());
    }
    if (Src->FAssignedValues.Contains(cvFooterColor)) {
        SetColor(Src->Color());
    }
    if (Src->FAssignedValues.Contains(cvFooterFont)) {
        SetFont(Src->FFont.get());
    }
    SetEndEllipsis(Src->FEndEllipsis);
    // SetValueType and SetFieldName each bring the sum entries up to date. If the type is new, the
    // first call may create an entry for the old field name, and the second then points that same
    // entry at the new one.
    SetValueType(Src->FValueType);
    SetFieldName(Src->FFieldName);
    SetValue(Src->FValue);
    SetWordWrap(Src->FWordWrap);
    SetDisplayFormat(Src->FDisplayFormat);
    SetToolTips(Src->ToolTips());
}

// The entry is remembered by ID and looked up each time, so one deleted from the sum list
// elsewhere gives null instead of a dangling pointer. An ID below 0 means the footer has no entry.
TDBSum* TColumnFooterKx::DBSum() const {
    if (FDBSumID < 0) {
        return nullptr;
    }
    TCustomDBGridKx* G = Grid();
    if (G == nullptr || G->SumList() == nullptr) {
        return nullptr;
    }
    return static_cast<TDBSum*>(G->SumList()->SumCollection()->FindItemID(FDBSumID));
}

// Gives a Currency when the total fits one, a double when it is larger, and an empty Variant when
// there is no entry or no total can be given. Callers must be ready for all three.
Variant TColumnFooterKx::SumValue() const {
    TDBSum* Sum = DBSum();
    if (Sum == nullptr) {
        return Variant();
    }
    if (Sum->SumFits()) {
        return Variant(Sum->SumValue());
    }
    const double V = Sum->SumAsDouble();
    return std::isnan(V) ? Variant() : Variant(V);
}

void TColumnFooterKx::SetValueType(TFooterValueType Value) {
    if (Value == FValueType) {
        return;
    }
    // Stored before the call below, because EnsureSumValue decides from FValueType whether to
    // create, change or free the entry.
    FValueType = Value;
    if (FColumn != nullptr) {
        FColumn->EnsureFootersSumValues();
    }
    NotifyColumn(false);
}

// There is no test for an unchanged name. Setting the same one again merely points the entries at
// what they already hold and notifies the column.
void TColumnFooterKx::SetFieldName(const String& Value) {
    FFieldName = Value;
    if (FColumn != nullptr) {
        FColumn->EnsureFootersSumValues();
    }
    NotifyColumn(false);
}

void TColumnFooterKx::SetValue(const String& Value) {
    FValue = Value;
    NotifyColumn(false);
}

void TColumnFooterKx::SetDisplayFormat(const String& Value) {
    if (Value == FDisplayFormat) {
        return;
    }
    FDisplayFormat = Value;
    NotifyColumn(false);
}

// A footer's own value counts only while its flag is in FAssignedValues. Without the flag the
// default is worked out on each call, so a change in the field shows at once; Color and ToolTips
// work the same way.
TAlignment TColumnFooterKx::Alignment() const {
    return FAssignedValues.Contains(cvFooterAlignment) ? FAlignment : DefaultAlignment();
}

void TColumnFooterKx::SetAlignment(TAlignment Value) {
    // Equality alone must not end the call. If FAlignment holds taLeftJustify without its flag and
    // the field is right-aligned, setting taLeftJustify still has to record the flag to take
    // effect. SetColor has the same test for the same reason.
    if (FAssignedValues.Contains(cvFooterAlignment) && Value == FAlignment) {
        return;
    }
    FAlignment = Value;
    FAssignedValues.Include(cvFooterAlignment);
    NotifyColumn(false);
}

TColor TColumnFooterKx::Color() const {
    return FAssignedValues.Contains(cvFooterColor) ? FColor : DefaultColor();
}

void TColumnFooterKx::SetColor(TColor Value) {
    if (FAssignedValues.Contains(cvFooterColor) && Value == FColor) {
        return;
    }
    FColor = Value;
    FAssignedValues.Include(cvFooterColor);
    NotifyColumn(false);
}

// Without a font of its own the footer refreshes FFont from the default on each call, so a change
// to the grid's footer font arrives with no notification. The copy is quiet, or reading the font
// would make it the footer's own.
TFont* TColumnFooterKx::Font() {
    if (!FAssignedValues.Contains(cvFooterFont)) {
        TFont* Default = DefaultFont();
        if (Default != nullptr && Default != FFont.get() && !Default->Equals(*FFont)) {
            CopyFooterFontQuietly(*FFont, *Default);
        }
    }
    return FFont.get();
}

// Null is ignored. The flag cvFooterFont is not set here but by FontChanged, which Assign
// triggers.
void TColumnFooterKx::SetFont(const TFont* Value) {
    if (Value != nullptr) {
        FFont->Assign(Value);
    }
}

bool TColumnFooterKx::ToolTips() const {
    return FAssignedValues.Contains(cvFooterToolTips) ? FToolTips : DefaultToolTips();
}

void TColumnFooterKx::SetToolTips(bool Value) {
    FToolTips = Value;
    FAssignedValues.Include(cvFooterToolTips);
}

void TColumnFooterKx::SetEndEllipsis(bool Value) {
    FEndEllipsis = Value;
    NotifyColumn(false);
}

void TColumnFooterKx::SetWordWrap(bool Value) {
    FWordWrap = Value;
    NotifyColumn(false);
}

// Follows the bound field, so a footer lines up with the data above it; without a field it is
// left-aligned.
TAlignment TColumnFooterKx::DefaultAlignment() const {
    TField* F = FColumn != nullptr ? FColumn->BoundField() : nullptr;
    return F != nullptr ? F->Alignment() : taLeftJustify;
}

TColor TColumnFooterKx::DefaultColor() const {
    TCustomDBGridKx* G = Grid();
    return G != nullptr && G->FooterParams() != nullptr ? G->FooterParams()->GetColor() : clWindow;
}

bool TColumnFooterKx::DefaultToolTips() const {
    TCustomDBGridKx* G = Grid();
    return G != nullptr && G->ColumnDefValues() != nullptr && G->ColumnDefValues()->Footer()->ToolTips();
}

// Null only without a column, so callers must test it. The grid's footer font comes first, and the
// column's own font stands in when there is no grid or it has no footer parameters.
TFont* TColumnFooterKx::DefaultFont() const {
    if (FColumn == nullptr) {
        return nullptr;
    }
    TCustomDBGridKx* G = Grid();
    // The grid's footer parameters exist for all of its life but its first and last steps.
    if (G != nullptr && G->FooterParams() != nullptr) {
        return G->FooterFont();
    }
    return FColumn->Font();
}

// An own value equal to the default is not written out, so after loading the footer follows the
// default again. Colour is handled alike.
bool TColumnFooterKx::IsAlignmentStored() const {
    return FAssignedValues.Contains(cvFooterAlignment) && FAlignment != DefaultAlignment();
}

bool TColumnFooterKx::IsColorStored() const {
    return FAssignedValues.Contains(cvFooterColor) && FColor != DefaultColor();
}

bool TColumnFooterKx::IsToolTipsStored() const {
    return FAssignedValues.Contains(cvFooterToolTips) && FToolTips;
}

// HadFont is read before the flags are cleared. The default font is then copied quietly, since a
// normal Assign would put cvFooterFont straight back. The column is told of a change to all items
// only if a font was given up.
void TColumnFooterKx::RestoreDefaults() {
    const bool HadFont = FAssignedValues.Contains(cvFooterFont);
    FAssignedValues = TColumnFooterValues();
    CopyDefaultFont();
    NotifyColumn(HadFont);
}

// A footer without a field name of its own totals its column's field. TotalFooterText applies the
// same rule when it looks the entry up, and the two must agree or the total is not found.
String TColumnFooterKx::SumFieldName() const {
    if (!FFieldName.empty() || FColumn == nullptr) {
        return FFieldName;
    }
    return FColumn->FieldName();
}

// The ID is cleared first, so anything the Free sets off that comes back to DBSum finds no entry
// rather than one being destroyed.
void TColumnFooterKx::FreeSum() {
    TDBSum* Sum = DBSum();
    FDBSumID = -1;
    if (Sum != nullptr) {
        Sum->Free();
    }
}

// Brings the footer's entry in the grid's sum list in line with ValueType and field name: creates
// it, points it elsewhere or frees it. It may be called at any time and repeatedly; without a grid
// or a sum list it does nothing.
void TColumnFooterKx::EnsureSumValue() {
    TCustomDBGridKx* G = Grid();
    if (G == nullptr || G->SumList() == nullptr) {
        return;
    }
    // The remaining types show text or a field's value and need no total, so an entry left from an
    // earlier type is freed.
    if (FValueType != fvtSum && FValueType != fvtAvg && FValueType != fvtCount) {
        FreeSum();
        return;
    }
    if (TDBSum* Sum = DBSum()) {
        // The setters signal only a change, so an entry already right recalculates nothing.
        TargetSum(*Sum);
        return;
    }
    // A new entry recalculates once, when it is complete.
    TDBSumCollection* Sums = G->SumList()->SumCollection();
    // It has to be a named object: the update then lasts to the end of the method, past TargetSum.
    // An unnamed one would end on this line, before the entry has its operation and field.
    const TCollectionUpdate Update(*Sums);
    TDBSum* Sum = Sums->Add();
    FDBSumID = Sum->ID();
    TargetSum(*Sum);
}

void TColumnFooterKx::TargetSum(TDBSum& Sum) const {
    // A count depends on no field. CountFooterText looks the entry up by goCount and the same
    // default String, so both places must change together.
    if (FValueType == fvtCount) {
        Sum.SetGroupOperation(goCount);
        Sum.SetFieldName(String());
        return;
    }
    Sum.SetGroupOperation(FValueType == fvtSum ? goSum : goAvg);
    Sum.SetFieldName(SumFieldName());
}

// ---- TColumnFootersKx

const TClassRef& TColumnFootersKx::StaticClass() {
    static const TClassRef Ref = MakeClassRef<TColumnFootersKx>(u"TColumnFootersKx", &TCollection::StaticClass());
    return Ref;
}

void TColumnFootersKx::Create(TColumnKx* AColumn, const TClassRef& FooterClass) {
    // Set before the base class runs, so GetOwner already has an answer during creation.
    FColumn = AColumn;
    TCollection::Create(FooterClass);
}

TPersistent* TColumnFootersKx::GetOwner() const {
    return FColumn;
}

// ---- the column's footers

TColumnFooterKx* TColumnKx::NewFooter() {
    return TColumnFooterKx::CreateApart(this);
}

TColumnFootersKx* TColumnKx::NewFooters() {
    return New<TColumnFootersKx>(this, TColumnFooterKx::StaticClass());
}

void TColumnKx::SetFooter(const TColumnFooterKx* Value) {
    FFooter->Assign(Value);
}

void TColumnKx::SetFooters(const TColumnFootersKx* Value) {
    FFooters->Assign(Value);
}

// Rows covered by the collection use its footers, others the column's single footer. With two
// entries, rows 0 and 1 come from FFooters and row 2 from FFooter; with an empty collection row 0
// already uses FFooter.
TColumnFooterKx* TColumnKx::UsedFooter(int Row) const {
    if (Row >= 0 && Row < FFooters->Count()) {
        return FFooters->GetFooter(Row);
    }
    return FFooter.get();
}

void TColumnKx::EnsureFootersSumValues() {
    // While the column is being built or taken down one of the two can be absent, and the footers'
    // setters can lead here; nothing is done until both exist.
    if (FFooter == nullptr || FFooters == nullptr) {
        return;
    }
    FFooter->EnsureSumValue();
    for (int I = 0; I < FFooters->Count(); ++I) {
        FFooters->GetFooter(I)->EnsureSumValue();
    }
}

// Each footer's Destroy frees its sum entry through the column, so this must run while the column
// can still reach its grid.
void TColumnKx::FreeFooters() {
    FFooters.reset();
    FFooter.reset();
}

// Scales by M / D: size 8 with 120 / 96 becomes 10. Only fonts that are the footer's own are
// touched. One that follows the default gets its size from there, and setting it here would turn
// it into an own font through FontChanged.
void ScaleFooterFonts(TColumnKx& Column, int M, int D) {
    const auto Scale = [M, D](TColumnFooterKx* Footer) {
        if (Footer->IsFontStored()) {
            Footer->Font()->SetSize(MulDiv(Footer->Font()->Size(), M, D));
        }
    };
    Scale(Column.Footer());
    for (int I = 0; I < Column.Footers()->Count(); ++I) {
        Scale(Column.Footers()->GetFooter(I));
    }
}

// ---- the grid's footers

void TCustomDBGridKx::HookSumList() {
    // Must run for each list put into FSumList. Without these handlers the footers are not
    // repainted when a total changes, and the grid's own recalculation events stay silent.
    FSumList->SumListChanged = TNotifyEvent(this, &TCustomDBGridKx::SumListChanged);
    FSumList->OnRecalcAll = TNotifyEvent(this, &TCustomDBGridKx::SumListRecalcAll);
    FSumList->OnAfterRecalcAll = TNotifyEvent(this, &TCustomDBGridKx::SumListAfterRecalcAll);
}

void TCustomDBGridKx::SumListChanged(TObject*) {
    TDataSet* DS = DataLink()->DataSet();
    // The scroll bars are left alone while the data is closed or its controls are disabled. The
    // footer is invalidated in either case.
    if (DataLink()->Active() && DS != nullptr && !DS->ControlsDisabled()) {
        UpdateScrollBars();
    }
    InvalidateFooter();
}

void TCustomDBGridKx::SumListRecalcAll(TObject*) {
    if (OnSumListRecalcAll) {
        OnSumListRecalcAll(FSumList);
    }
}

void TCustomDBGridKx::SumListAfterRecalcAll(TObject*) {
    if (OnSumListAfterRecalcAll) {
        OnSumListAfterRecalcAll(FSumList);
    }
}

// The handler lives in the sum list alone and the grid keeps no copy, so replacing FSumList also
// replaces what this returns.
TSumListGetFieldDataEventKx TCustomDBGridKx::OnSumListGetFieldData() const {
    return FSumList->OnGetFieldData;
}

void TCustomDBGridKx::SetOnSumListGetFieldData(const TSumListGetFieldDataEventKx& Value) {
    FSumList->OnGetFieldData = Value;
}

void TCustomDBGridKx::InvalidateFooter() {
    if (!HandleAllocated()) {
        return;
    }
    const int Footers = FullFooterRowCount();
    // The footers are the last rows of the full count: with 12 rows and 2 footers, rows 10 and 11.
    // Without footers the loop does not run.
    for (int R = FullRowCount() - Footers; R < FullRowCount(); ++R) {
        InvalidateGridRowOf(this, R);
    }
}

// The handler gets background, alignment and text by reference and the font as an object, so what
// it changes there is what DefaultDrawFooterCell draws.
void TCustomDBGridKx::GetFooterParams(int DataCol, int Row, TColumnKx* Column, TFont* AFont, TColor& Background,
                                      TAlignment& Alignment, TGridDrawState State, String& Text) {
    if (OnGetFooterParams) {
        OnGetFooterParams(this, DataCol, Row, Column, AFont, Background, Alignment, State, Text);
    }
}

void TCustomDBGridKx::DefaultDrawFooterCell(const TRect& ARect, int DataCol, int Row, TColumnKx* Column,
                                            TGridDrawState State) {
    TCanvas& C = *Canvas();
    TRect TextRect = ARect;
    int Inset = 2;
    if (FOptionsKx.Contains(dghFooter3D)) {
        // The 3D frame takes one pixel from each side and the inset drops from 2 to 1, so the text
        // begins 2 pixels from the left edge either way.
        TextRect = TRect{ARect.Left + 1, ARect.Top + 1, ARect.Right - 1, ARect.Bottom - 1};
        Inset = 1;
    }
    // Flat grids give up one pixel of the inset across the text: 1 instead of 2, or 0 inside a 3D
    // frame.
    const int CrossInset = Flat() ? Inset - 1 : Inset;
    TColumnFooterKx* Footer = Column->UsedFooter(Row);
    String Text = GetFooterValue(Row, Column);
    TColor Background = C.Brush()->Color();
    TAlignment Alignment = Footer->Alignment();
    GetFooterParams(DataCol, Row, Column, C.Font(), Background, Alignment, State, Text);
    // The brush is set only now because the handler may have changed Background, and WriteCellText
    // draws with this canvas.
    C.Brush()->SetColor(Background);
    // Two text lines must fit before the footer wraps.
    const bool Wrap = Footer->WordWrap() && TextRect.Height() >= 2 * C.TextHeight(u"Wg");
    // With a text height of 16, a rectangle 32 high wraps and one 31 high stays on a single line,
    // even if WordWrap is set.
    WriteCellText(Column, C, TextRect, true, Inset, CrossInset, Text, Alignment, Column->Layout(), Wrap,
                  Footer->EndEllipsis(), 0, 0, !Wrap);
}

// Gives the text before OnGetFooterParams has had its say. The display format plays no part for
// static text, which is returned as it stands.
String TCustomDBGridKx::GetFooterValue(int Row, TColumnKx* Column) {
    TColumnFooterKx* Footer = Column->UsedFooter(Row);
    switch (Footer->ValueType()) {
    case fvtSum:
    case fvtAvg:
        return TotalFooterText(*Footer, *Column);
    case fvtCount:
        return CountFooterText(*Footer);
    case fvtFieldValue:
        return FieldValueFooterText(*Footer);
    case fvtStaticText:
        return Footer->Value();
    case fvtNon:
        break;
    }
    return String();
}

TDataSet* TCustomDBGridKx::FooterDataSet() const {
    return DataSource() != nullptr ? DataSource()->DataSet() : nullptr;
}

String TCustomDBGridKx::TotalFooterText(TColumnFooterKx& Footer, TColumnKx& Column) {
    TDataSet* DS = FooterDataSet();
    if (DS == nullptr) {
        return u"0";
    }
    TField* Field = DS->FindField(Footer.FieldName().empty() ? Column.FieldName() : Footer.FieldName());
    if (Field == nullptr) {
        return u"0";
    }
    const TGroupOperation Op = Footer.ValueType() == fvtSum ? goSum : goAvg;
    // The entry is found by operation and field name, not by the footer's FDBSumID, so footers
    // with the same operation and field can show the same entry. The name comes from the field
    // itself, so its spelling is the data set's and not the footer's.
    TDBSum* Sum = FSumList->SumCollection()->GetSumByOpAndFName(Op, Field->FieldName());
    // A footer whose entry is missing (the sum list was replaced by hand) shows nothing rather
    // than a total it does not have.
    if (Sum == nullptr) {
        return String();
    }
    // Must come before SumValue: a Currency ends near 922 trillion, and a larger total can be
    // shown only as a double.
    if (!Sum->SumFits()) {
        return UnfitTotalText(Sum->SumAsDouble(), Footer.DisplayFormat(), Field);
    }
    const Currency V = Sum->SumValue();
    const TFieldType T = Field->DataType();
    if (IsIntegerFooterField(T)) {
        return IntegerTotalText(Footer.ValueType(), V, Footer.DisplayFormat(), Field);
    }
    if (IsFloatFooterField(T)) {
        return FloatTotalText(V, Footer.DisplayFormat(), Field);
    }
    if (T == ftBCD || T == ftFMTBcd) {
        return BCDTotalText(V, Footer.DisplayFormat(), Field);
    }
    // A field that is neither integer, float nor BCD shows the same 0 as a footer without a data
    // set or field.
    return u"0";
}

// Finds the one kind of entry TargetSum makes for counts, so the count footers of all columns look
// for the same key. A missing entry shows nothing rather than 0.
String TCustomDBGridKx::CountFooterText(TColumnFooterKx& Footer) {
    TDBSum* Sum = FSumList->SumCollection()->GetSumByOpAndFName(goCount, String());
    if (Sum == nullptr) {
        return String();
    }
    const double V = Sum->SumValue().ToDouble();
    return Footer.DisplayFormat().empty() ? FloatToStr(V) : FormatFloat(Footer.DisplayFormat(), V);
}

String TCustomDBGridKx::FieldValueFooterText(TColumnFooterKx& Footer) {
    TDataSet* DS = FooterDataSet();
    // Unlike the totals, this type does not fall back to the column's field: without a field name
    // of its own the footer stays blank, as it does while the data set is closed.
    if (DS == nullptr || !DS->Active() || Footer.FieldName().empty()) {
        return String();
    }
    // Painting and width optimisation ask for every footer; a name that matches no field must not
    // stop them.
    TField* Field = DS->FindField(Footer.FieldName());
    if (Field == nullptr) {
        return String();
    }
    return TAxisBarKx::FormatFieldText(Field, Footer.DisplayFormat());
}

} // namespace kx
