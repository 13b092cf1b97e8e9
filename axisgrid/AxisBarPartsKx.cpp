#include "axisgrid/AxisBarPartsKx.h"

#include "axisgrid/AxisBarKx.h"
#include "axisgrid/DBAxisGridDefaultsKx.h"
#include "axisgrid/DBAxisGridKx.h"
#include "gridbase/MemTableIntfKx.h"
#include "gridbase/SpecRowKx.h"
#include "gridbase/ValueRoutinesKx.h"
#include "platform/classes/TypInfo.h"
#include "platform/db/DataLink.h"
#include "platform/db/DataSet.h"
#include "platform/db/Field.h"
#include "platform/graphics/GraphicsObjects.h"
#include "platform/rtl/ScopeExit.h"

namespace kx {

// ---- TAxisBarDefValuesKx

const TClassRef& TAxisBarDefValuesKx::StaticClass() {
    static const TClassRef Ref =
        TClassBuilder<TAxisBarDefValuesKx>(u"TAxisBarDefValuesKx", &TPersistent::StaticClass())
            .BoolProp(u"AlwaysShowEditButton", &TAxisBarDefValuesKx::AlwaysShowEditButton,
                      &TAxisBarDefValuesKx::SetAlwaysShowEditButton)
            .Default(false)
            .BoolProp(u"AutoDropDown", &TAxisBarDefValuesKx::AutoDropDown, &TAxisBarDefValuesKx::SetAutoDropDown)
            .Default(false)
            .BoolProp(u"DblClickNextVal", &TAxisBarDefValuesKx::DblClickNextVal,
                      &TAxisBarDefValuesKx::SetDblClickNextVal)
            .Default(false)
            .BoolProp(u"DropDownShowTitles", &TAxisBarDefValuesKx::DropDownShowTitles,
                      &TAxisBarDefValuesKx::SetDropDownShowTitles)
            .Default(false)
            .BoolProp(u"DropDownSizing", &TAxisBarDefValuesKx::DropDownSizing, &TAxisBarDefValuesKx::SetDropDownSizing)
            .Default(false)
            .BoolProp(u"EndEllipsis", &TAxisBarDefValuesKx::EndEllipsis, &TAxisBarDefValuesKx::SetEndEllipsis)
            .Default(false)
            .BoolProp(u"HighlightRequired", &TAxisBarDefValuesKx::HighlightRequired,
                      &TAxisBarDefValuesKx::SetHighlightRequired)
            .Default(false)
            .EnumProp(u"Layout", &TAxisBarDefValuesKx::Layout, &TAxisBarDefValuesKx::SetLayout,
                      {u"tlTop", u"tlCenter", u"tlBottom"})
            .Default(tlTop)
            .BoolProp(u"ToolTips", &TAxisBarDefValuesKx::ToolTips, &TAxisBarDefValuesKx::SetToolTips)
            .Default(false)
            .Build();
    return Ref;
}

void TAxisBarDefValuesKx::Create(TCustomDBAxisGridKx* AGrid) {
    TPersistent::Create();
    FGrid = AGrid;
    FTitle = NewTitleDefValues();
}

void TAxisBarDefValuesKx::Destroy() {
    FreeAndNil(FTitle);
    TPersistent::Destroy();
}

TAxisBarCaptionDefValuesKx* TAxisBarDefValuesKx::NewTitleDefValues() {
    return New<TAxisBarCaptionDefValuesKx>(this);
}

void TAxisBarDefValuesKx::SetTitle(const TAxisBarCaptionDefValuesKx* Value) {
    FTitle->Assign(Value);
}

void TAxisBarDefValuesKx::Assign(const TPersistent* Source) {
    const auto* Src = dynamic_cast<const TAxisBarDefValuesKx*>(Source);
    if (Src == nullptr) {
        TPersistent::Assign(Source);
        return;
    }
    FTitle->Assign(Src->FTitle);
    SetAlwaysShowEditButton(Src->FAlwaysShowEditButton);
    SetEndEllipsis(Src->FEndEllipsis);
    FAutoDropDown = Src->FAutoDropDown;
    FDblClickNextVal = Src->FDblClickNextVal;
    FToolTips = Src->FToolTips;
    FDropDownSizing = Src->FDropDownSizing;
    FDropDownShowTitles = Src->FDropDownShowTitles;
}

TPersistent* TAxisBarDefValuesKx::GetOwner() const {
    return FGrid;
}

void TAxisBarDefValuesKx::SetLayout(TTextLayout Value) {
    if (FLayout != Value) {
        FLayout = Value;
        Changed();
    }
}

void TAxisBarDefValuesKx::SetEditButtonDrawBackTime(TEditButtonDrawBackTimeKx Value) {
    if (FEditButtonDrawBackTime != Value) {
        FEditButtonDrawBackTime = Value;
        Changed();
    }
}

void TAxisBarDefValuesKx::Store(bool& Field, bool Value) {
    if (Field != Value) {
        Field = Value;
        Changed();
    }
}

// The bars read these on demand, so a repaint shows a change.
void TAxisBarDefValuesKx::Changed() {
    if (FGrid != nullptr) {
        FGrid->Invalidate();
    }
}

// ---- TAxisBarTitleKx

const TClassRef& TAxisBarTitleKx::StaticClass() {
    static const TClassRef Ref =
        TClassBuilder<TAxisBarTitleKx>(u"TAxisBarTitleKx", &TPersistent::StaticClass())
            .StrProp(u"Caption", &TAxisBarTitleKx::Caption, &TAxisBarTitleKx::SetCaption)
            .Stored(&TAxisBarTitleKx::IsCaptionStored)
            .ClassProp<TFont>(
                u"Font", [](const TAxisBarTitleKx* T) { return const_cast<TAxisBarTitleKx*>(T)->Font(); },
                &TAxisBarTitleKx::SetFont)
            .Stored(&TAxisBarTitleKx::IsFontStored)
            .Build();
    return Ref;
}

TAxisBarTitleKx::TAxisBarTitleKx() = default;
TAxisBarTitleKx::~TAxisBarTitleKx() = default;

void TAxisBarTitleKx::Create(TAxisBarKx* ABar) {
    TPersistent::Create();
    FBar = ABar;
    FFont.reset(New<TFont>());
    RefreshDefaultFont();
    FFont->OnChange = TNotifyEvent(this, &TAxisBarTitleKx::FontChanged);
}

void TAxisBarTitleKx::Destroy() {
    FFont.reset();
    TPersistent::Destroy();
}

TPersistent* TAxisBarTitleKx::GetOwner() const {
    return FBar;
}

bool TAxisBarTitleKx::Flagged(TAxisBarKxValue Value) const {
    return FBar != nullptr && FBar->AssignedValues().Contains(Value);
}

void TAxisBarTitleKx::Flag(TAxisBarKxValue Value) {
    if (FBar != nullptr) {
        FBar->SetAssignedValues(FBar->AssignedValues() | Value);
    }
}

void TAxisBarTitleKx::Assign(const TPersistent* Source) {
    const auto* Src = dynamic_cast<const TAxisBarTitleKx*>(Source);
    if (Src == nullptr) {
        TPersistent::Assign(Source);
        return;
    }
    if (Src->Flagged(cvTitleCaption)) {
        SetCaption(Src->Caption());
    }
    if (Src->Flagged(cvTitleFont)) {
        SetFont(Src->FFont.get());
    }
}

String TAxisBarTitleKx::DefaultCaption() const {
    if (FBar == nullptr) {
        return String();
    }
    TField* Field = FBar->BoundField();
    return Field != nullptr ? Field->DisplayName() : FBar->FieldName();
}

String TAxisBarTitleKx::Caption() const {
    return Flagged(cvTitleCaption) ? FCaption : DefaultCaption();
}

void TAxisBarTitleKx::SetCaption(const String& Value) {
    if (Flagged(cvTitleCaption) && FCaption == Value) {
        return;
    }
    FCaption = Value;
    Flag(cvTitleCaption);
    if (FBar != nullptr) {
        FBar->NotifyChanged(false);
    }
}

bool TAxisBarTitleKx::IsCaptionStored() const {
    return Flagged(cvTitleCaption);
}

TFont* TAxisBarTitleKx::DefaultFont() const {
    if (FBar != nullptr && FBar->Grid() != nullptr) {
        return FBar->Grid()->Font();
    }
    return FFont.get();
}

TFont* TAxisBarTitleKx::Font() {
    if (!Flagged(cvTitleFont)) {
        RefreshDefaultFont();
    }
    return FFont.get();
}

void TAxisBarTitleKx::SetFont(const TFont* Value) {
    FFont->Assign(Value);
    Flag(cvTitleFont);
}

bool TAxisBarTitleKx::IsFontStored() const {
    return Flagged(cvTitleFont);
}

void TAxisBarTitleKx::RefreshDefaultFont() {
    if (Flagged(cvTitleFont)) {
        return;
    }
    TFont* Default = DefaultFont();
    if (Default == nullptr || Default == FFont.get()) {
        return;
    }
    TNotifyEvent Saved = FFont->OnChange;
    FFont->OnChange = TNotifyEvent();
    const TScopeExit Restore([&] { FFont->OnChange = Saved; });
    FFont->Assign(Default);
}

void TAxisBarTitleKx::RestoreDefaults() {
    if (FBar != nullptr) {
        TAxisBarKxValues Values = FBar->AssignedValues();
        for (TAxisBarKxValue V : {cvTitleColor, cvTitleCaption, cvTitleAlignment, cvTitleFont, cvTitleButton,
                                  cvTitleEndEllipsis, cvTitleToolTips, cvTitleOrientation}) {
            Values.Exclude(V);
        }
        FBar->SetAssignedValues(Values);
    }
    FCaption.clear();
    RefreshDefaultFont();
}

void TAxisBarTitleKx::FontChanged(TObject* Sender) {
    Flag(cvTitleFont);
    if (FBar != nullptr) {
        FBar->NotifyChanged(false);
    }
}

// ---- edit buttons

const TClassRef& TAxisBarEditButtonKx::StaticClass() {
    static const TClassRef Ref =
        MakeClassRef<TAxisBarEditButtonKx>(u"TAxisBarEditButtonKx", &TEditButtonKx::StaticClass());
    return Ref;
}

const TClassRef& TAxisBarVisibleEditButtonKx::StaticClass() {
    static const TClassRef Ref =
        TClassBuilder<TAxisBarVisibleEditButtonKx>(u"TAxisBarVisibleEditButtonKx", &TAxisBarEditButtonKx::StaticClass())
            .BoolProp(u"Visible", &TEditButtonKx::Visible, &TEditButtonKx::SetVisible)
            .Default(true)
            .Build();
    return Ref;
}

void TAxisBarVisibleEditButtonKx::Create(TCollection* Collection) {
    TAxisBarEditButtonKx::Create(Collection);
    SetVisible(true);
}

const TClassRef& TAxisBarMainEditButtonKx::StaticClass() {
    static const TClassRef Ref =
        MakeClassRef<TAxisBarMainEditButtonKx>(u"TAxisBarMainEditButtonKx", &TAxisBarEditButtonKx::StaticClass());
    return Ref;
}

void TAxisBarMainEditButtonKx::Create(TAxisBarKx* ABar) {
    TAxisBarEditButtonKx::Create(static_cast<TWinControl*>(nullptr));
    FBar = ABar;
}

void TAxisBarMainEditButtonKx::Assign(const TPersistent* Source) {
    TAxisBarEditButtonKx::Assign(Source);
    if (const auto* Src = dynamic_cast<const TAxisBarMainEditButtonKx*>(Source)) {
        FVisible = Src->FVisible;
        FVisibleStored = Src->FVisibleStored;
    }
}

// ---- the main button's visibility and the bar's ButtonStyle (AxisBarButtonsKx.cpp)

const TClassRef& TAxisBarEditButtonsKx::StaticClass() {
    static const TClassRef Ref =
        MakeClassRef<TAxisBarEditButtonsKx>(u"TAxisBarEditButtonsKx", &TEditButtonsKx::StaticClass());
    return Ref;
}

TAxisBarEditButtonKx* TAxisBarEditButtonsKx::GetEditButton(int Index) const {
    return static_cast<TAxisBarEditButtonKx*>(Items(Index));
}

// ---- cell buttons

// TCellButtonKx and TCellButtonsKx: CellButtonsKx.cpp.

// ---- TColumnDropDownBoxKx

const TClassRef& TColumnDropDownBoxKx::StaticClass() {
    using B = TColumnDropDownBoxKx;
    static const TClassRef Ref =
        TClassBuilder<B>(u"TColumnDropDownBoxKx", &TPersistent::StaticClass())
            .BoolProp(u"AutoFitColWidths", &B::AutoFitColWidths, &B::SetAutoFitColWidths)
            .Default(true)
            .StrProp(u"ListFieldNames", &B::ListFieldNames, &B::SetListFieldNames)
            .ClassProp<TDataSource>(u"ListSource", &B::ListSource, &B::SetListSource)
            .BoolProp(u"ListSourceAutoFilter", &B::ListSourceAutoFilter, &B::SetListSourceAutoFilter)
            .Default(false)
            .EnumProp(u"ListSourceAutoFilterType", &B::ListSourceAutoFilterType, &B::SetListSourceAutoFilterType,
                      {u"lsftBeginsWithKx", u"lsftContainsKx"})
            .Default(lsftBeginsWithKx)
            .BoolProp(u"UseMultiTitle", &B::UseMultiTitle, &B::SetUseMultiTitle)
            .Default(false)
            .Build();
    return Ref;
}

TColumnDropDownBoxKx::TColumnDropDownBoxKx() = default;
TColumnDropDownBoxKx::~TColumnDropDownBoxKx() = default;

void TColumnDropDownBoxKx::Create(TAxisBarKx* ABar) {
    TPersistent::Create();
    FBar = ABar;
    FSpecRow = New<TSpecRowKx>(static_cast<TPersistent*>(this));
    FAutoFitColWidths = true;
}

void TColumnDropDownBoxKx::Destroy() {
    FreeAndNil(FSpecRow);
    TPersistent::Destroy();
}

void TColumnDropDownBoxKx::Assign(const TPersistent* Source) {
    const auto* Src = dynamic_cast<const TColumnDropDownBoxKx*>(Source);
    if (Src == nullptr) {
        TPersistent::Assign(Source);
        return;
    }
    FAlign = Src->FAlign;
    FAutoDrop = Src->FAutoDrop;
    FAutoFitColWidths = Src->FAutoFitColWidths;
    SetColumnDefValues(Src->ColumnDefValues());
    TGridAxisBarsKx* SrcColumns = Src->Columns();
    if (SrcColumns != nullptr && SrcColumns->State() == csCustomized) {
        SetColumns(SrcColumns);
    } else if (TGridAxisBarsKx* Own = Columns()) {
        Own->Clear();
    }
    FRows = Src->FRows;
    FWidth = Src->FWidth;
    FSizable = Src->FSizable;
    FShowTitles = Src->FShowTitles;
    FUseMultiTitle = Src->FUseMultiTitle;
    SetListSource(Src->FListSource);
}

TPersistent* TColumnDropDownBoxKx::GetOwner() const {
    return FBar;
}

String TColumnDropDownBoxKx::GetNamePath() const {
    const String OwnerPath = FBar != nullptr ? FBar->GetNamePath() : String();
    return OwnerPath.empty() ? String(u"DropDownBox") : OwnerPath + u".DropDownBox";
}

TCustomDBAxisGridKx* TColumnDropDownBoxKx::LookupGrid() const {
    return FBar != nullptr ? FBar->DataList() : nullptr;
}

TGridAxisBarsKx* TColumnDropDownBoxKx::Columns() const {
    TCustomDBAxisGridKx* G = LookupGrid();
    return G != nullptr ? G->AxisBars() : nullptr;
}

void TColumnDropDownBoxKx::SetColumns(const TGridAxisBarsKx* Value) {
    if (TGridAxisBarsKx* Own = Columns()) {
        Own->Assign(Value);
    }
}

TAxisBarDefValuesKx* TColumnDropDownBoxKx::ColumnDefValues() const {
    TCustomDBAxisGridKx* G = LookupGrid();
    return G != nullptr ? G->AxisBarDefValues() : nullptr;
}

void TColumnDropDownBoxKx::SetColumnDefValues(const TAxisBarDefValuesKx* Value) {
    TAxisBarDefValuesKx* Own = ColumnDefValues();
    if (Own != nullptr && Value != nullptr) {
        Own->Assign(Value);
    }
}

void TColumnDropDownBoxKx::SetSpecRow(const TSpecRowKx* Value) {
    FSpecRow->Assign(Value);
}

String TColumnDropDownBoxKx::GetLikeWildcardForSeveralCharacters() const {
    TDataSet* DS = FListSource != nullptr ? FListSource->DataSet() : nullptr;
    if (auto* Mem = dynamic_cast<IMemTableKx*>(DS)) {
        return Mem->AnyTextWildcard();
    }
    if (TDataSetFeaturesKx* Features = FindDataSetFeatures(DS)) {
        return Features->GetLikeWildcardForSeveralCharacters();
    }
    return u"*";
}

String TColumnDropDownBoxKx::GetActualListField() const {
    return FListFieldNames.substr(0, FListFieldNames.find(u';'));
}

void TColumnDropDownBoxKx::SetListSource(TDataSource* Value) {
    if (FListSource == Value) {
        return;
    }
    FListSource = Value;
    if (Value != nullptr && FBar != nullptr && FBar->Grid() != nullptr) {
        Value->FreeNotification(FBar->Grid());
    }
    if (FBar != nullptr) {
        FBar->NotifyChanged(false);
    }
}

} // namespace kx
