// STColumnFilterKx.cpp: the column's simple filter.
#include "dbgrid/STColumnFilterKx.h"

#include "axisgrid/DBLookupDataKx.h"
#include "dbgrid/DBGridColumnsKx.h"
#include "dbgrid/DBGridKx.h"
#include "dbgrid/DBGridKxFilterEdit.h"
#include "dbgrid/DBGridKxParts.h"
#include "gridbase/CustomListboxKx.h"
#include "gridbase/DataLinkKx.h"
#include "gridbase/DropDownFormParamsKx.h"
#include "gridbase/SpecRowKx.h"
#include "platform/classes/Strings.h"
#include "platform/classes/TypInfo.h"
#include "platform/db/DataLink.h"
#include "platform/db/DataSet.h"
#include "platform/db/Field.h"
#include "platform/graphics/GraphicsObjects.h"
#include "platform/rtl/ScopeExit.h"
#include "platform/rtl/SysUtils.h"
#include "platform/ui/DBCtrls.h"

#include <algorithm>

namespace kx {

namespace {

// Null-tolerant, so callers may pass a filter's column without checking it. A true result
// guarantees that both the column and its LookupParams can be dereferenced.
bool ColumnFilterLookupActive(const TColumnKx* Column) {
    return Column != nullptr && Column->LookupParams() != nullptr && Column->LookupParams()->LookupActive();
}

// The elements of an operand: a list's elements, or the value itself.
std::vector<Variant> ColumnFilterElements(const Variant& Operand) {
    std::vector<Variant> Result;
    // A plain value, Null included, comes back as a one-element list, while an empty array gives
    // an empty list. Code handling both shapes can therefore loop over the result without asking
    // which it had.
    if (!Operand.IsArray()) {
        Result.push_back(Operand);
        return Result;
    }
    for (int I = VarArrayLowBound(Operand); I <= VarArrayHighBound(Operand); ++I) {
        Result.push_back(VarArrayGet(Operand, I));
    }
    return Result;
}

// Inverse of ColumnFilterElements. With WasList false the vector must hold at least one element,
// because front() on an empty vector is undefined. The recoding lambdas meet this by passing
// elements split from the same operand whose IsArray they hand over.
Variant ColumnFilterOperandOf(const std::vector<Variant>& Elements, bool WasList) {
    return WasList ? VarArrayOf(Elements) : Elements.front();
}

// A range test, so it depends on the order in which TSTFilterOperatorKx declares its values: an
// operator placed between foEqual and foNotIn is recoded as well.
bool ColumnFilterRecodedOperator(TSTFilterOperatorKx Operator) {
    return Operator >= foEqual && Operator <= foNotIn;
}

} // namespace

const TClassRef& TSTColumnFilterKx::StaticClass() {
    using P = TSTColumnFilterKx;
    // Built on the first call and then shared. The defaults declared for Visible and EqualString
    // match what Create sets, so a change to either should be made in both places.
    static const TClassRef Ref = TClassBuilder<P>(u"TSTColumnFilterKx", &TPersistent::StaticClass())
                                     .StrProp(u"DataField", &P::DataField, &P::SetDataField)
                                     .BoolProp(u"EqualString", &P::EqualString, &P::SetEqualString)
                                     .Default(false)
                                     .BoolProp(u"FilterOnContains", &P::FilterOnContains, &P::SetFilterOnContains)
                                     .Default(false)
                                     .BoolProp(u"FilterOnKeyPress", &P::FilterOnKeyPress, &P::SetFilterOnKeyPress)
                                     .Default(false)
                                     .StrProp(u"KeyField", &P::KeyField, &P::SetKeyField)
                                     .StrProp(u"ListField", &P::ListField, &P::SetListField)
                                     .ClassProp<TDataSource>(u"ListSource", &P::ListSource, &P::SetListSource)
                                     .BoolProp(u"MultiValues", &P::MultiValues, &P::SetMultiValues)
                                     .Default(false)
                                     .BoolProp(u"Visible", &P::Visible, &P::SetVisible)
                                     .Default(true)
                                     .Build();
    return Ref;
}

TSTColumnFilterKx::TSTColumnFilterKx() = default;
TSTColumnFilterKx::~TSTColumnFilterKx() = default;

void TSTColumnFilterKx::Create(TColumnKx* AColumn) {
    TPersistent::Create();
    // A plain back pointer that the filter does not own. It may be null, in which case Grid() is
    // null too and the methods fall back to doing without a column.
    FColumn = AColumn;
    ClearSTFilterExpression(FExpression);
    FVisible = true;
    FList.reset(New<TStringList>());
    FKeys.reset(New<TStringList>());
    FPopupFilterItems.reset(New<TStringList>());
    // ListSource() dereferences this link unchecked, so it must exist before anything asks for the
    // list source. The handler attached next clears FList and FKeys, which is why those are
    // created earlier.
    FListLink.reset(New<TFieldDataLink>());
    FListLink->OnActiveChange = TNotifyEvent(this, &TSTColumnFilterKx::ListLinkActiveChanged);
    FKeyValues = Null();
    FDropDownListRows = 15;
    FDropDownFormParams.reset(New<TDropDownFormCallParamsKx>());
    FEqualString = false;
}

void TSTColumnFilterKx::Destroy() {
    // The link goes first, while the lists its handler writes to still exist. Releasing FList or
    // FKeys before it would leave ListLinkActiveChanged with null pointers if the link still
    // reported a change.
    FListLink.reset();
    FDropDownFormParams.reset();
    FPopupFilterItems.reset();
    FKeys.reset();
    FList.reset();
    TPersistent::Destroy();
}

// Copies the settings that say where the filter's data and list come from, plus visibility. The
// expression, its text and the applied copy stay the target's own.
void TSTColumnFilterKx::Assign(const TPersistent* Source) {
    const auto* Src = dynamic_cast<const TSTColumnFilterKx*>(Source);
    if (Src == nullptr) {
        TPersistent::Assign(Source);
        return;
    }
    FDataField = Src->FDataField;
    SetVisible(Src->FVisible);
    FKeyField = Src->FKeyField;
    FListField = Src->FListField;
    // Set last because changing the source can run ListLinkActiveChanged, which reads FKeyField
    // and FListField. Set any earlier, it would fill the lists by the old field names.
    SetListSource(Src->ListSource());
}

TCustomDBGridKx* TSTColumnFilterKx::Grid() const {
    return FColumn != nullptr ? FColumn->DBGrid() : nullptr;
}

TDataSource* TSTColumnFilterKx::ListSource() const {
    return FListLink->DataSource();
}

// No design-time warning for a list source that is the grid's own data source: there is no
// designer to show it in.
void TSTColumnFilterKx::SetListSource(TDataSource* Value) {
    FListLink->SetDataSource(Value);
}

void TSTColumnFilterKx::SetVisible(bool Value) {
    if (Value == FVisible) {
        return;
    }
    FVisible = Value;
    if (FColumn != nullptr) {
        FColumn->NotifyChanged(false);
    }
}

// ---- text and expression

void TSTColumnFilterKx::SetExpressionOperators(TSTFilterOperatorKx Operator1, TSTFilterOperatorKx Relation) {
    // Changes the two operators in place. The operands, the expression text and the title stay as
    // they were, so text and expression can differ until one of the full setters runs.
    FExpression.Operator1 = Operator1;
    FExpression.Relation = Relation;
}

// The opposite direction to SetExpressionStr: here the text is derived from the expression. The
// expression is stored first because ExpressionToStr reads the member, and the text is stored
// before UpdateTitleBold, which decides by it.
void TSTColumnFilterKx::SetExpression(const TSTFilterExpressionKx& Value) {
    FExpression = Value;
    FExpressionStr = ExpressionToStr();
    UpdateTitleBold();
    RepaintTitles();
}

void TSTColumnFilterKx::SetExpressionStr(const String& Value) {
    InternalSetExpressionStr(Value);
    if (TCustomDBGridKx* G = Grid()) {
        G->Invalidate();
        // The title may now need a different layout, so a filter editor that is on screen is
        // placed again; a hidden one is left alone.
        if (G->FilterEdit() != nullptr && G->FilterEdit()->Visible()) {
            G->PlaceFilterEditor(true);
        }
    }
}

// Parses an empty text rather than resetting members one by one, so title and editor are updated
// as for typed input. The applied copy is untouched, and RestoreApplied can still bring the former
// filter back until KeepAsApplied runs.
void TSTColumnFilterKx::Clear() {
    FKeyValues = Null();
    SetExpressionStr(String());
}

// Expression and text are saved as a pair, since the text cannot in general be rebuilt from an
// expression whose operands were recoded to keys.
void TSTColumnFilterKx::KeepAsApplied() {
    FAppliedExpression = FExpression;
    FAppliedExpressionStr = FExpressionStr;
}

void TSTColumnFilterKx::RestoreApplied() {
    // The operand type follows the column rather than the saved filter, so the current one is
    // carried over the restored expression.
    const TSTOperandTypeKx Type = FExpression.ExpressionType;
    FExpression = FAppliedExpression;
    FExpression.ExpressionType = Type;
    FExpressionStr = FAppliedExpressionStr;
    RepaintTitles();
    UpdateTitleBold();
}

void TSTColumnFilterKx::InternalSetExpressionStr(const String& Text) {
    // Parsing and recoding work on a copy. If either raises an exception, the filter keeps its
    // former expression and text, still matching each other.
    TSTFilterExpressionKx Parsed = FExpression;
    // Set before parsing, because DefaultOperator and the parser both receive this expression and
    // may depend on its type.
    Parsed.ExpressionType = ColumnOperandType();
    ParseSTFilterExpression(Text, Parsed, DefaultOperator(Parsed));
    // What the user types is display text, while the filter compares stored values. Pick-list
    // texts are turned into keys here when the filter has no list source of its own; lookup texts
    // are turned into keys by the next step.
    if (!HasListSource()) {
        CheckRecodeKeyList(Parsed, true);
    }
    if (ListIsLookup() || ColumnFilterLookupActive(FColumn)) {
        RecodeToKeys(Parsed);
    }
    FExpression = Parsed;
    // The text is kept as entered, not as keys. FExpressionStr is thus what the user sees, and
    // FExpression is what gets compared.
    FExpressionStr = Text;
    RepaintTitles();
    UpdateTitleBold();
}

TSTOperandTypeKx TSTColumnFilterKx::ColumnOperandType() const {
    // The type already in the expression is the fallback for a column with neither an active
    // lookup nor a field.
    TSTOperandTypeKx Result = FExpression.ExpressionType;
    if (ColumnFilterLookupActive(FColumn)) {
        Result = botString;
    } else if (FColumn != nullptr && FColumn->Field() != nullptr) {
        Result = FieldTypeOperandType(FColumn->Field()->DataType());
    }
    // Checked last so that it overrides the field's type: an integer field shown through a pick
    // list is filtered by typing the list's texts, which would not parse as numbers.
    if (FColumn != nullptr && FColumn->HasKeyList() && FColumn->HasPickList()) {
        Result = botString;
    }
    return Result;
}

TSTFilterDefaultOperatorKx TSTColumnFilterKx::DefaultOperator(const TSTFilterExpressionKx& Expression) const {
    TCustomDBGridKx* G = Grid();
    if (G == nullptr || G->Center() == nullptr) {
        return fdoAuto;
    }
    return G->Center()->GetSTFilterDefaultOperator(G, FColumn, Expression);
}

void TSTColumnFilterKx::RepaintTitles() {
    if (TCustomDBGridKx* G = Grid()) {
        G->Invalidate();
    }
}

void TSTColumnFilterKx::UpdateTitleBold() {
    if (FColumn == nullptr || FColumn->Title() == nullptr) {
        return;
    }
    TFont* Font = FColumn->Title()->Font();
    // Works on a copy of the style and writes it back when it differs, so the font is not set
    // again on each call. Bold follows the text, not the expression, so FExpressionStr must be up
    // to date first.
    TFontStyles Style = Font->Style();
    if (FExpressionStr.empty()) {
        Style.Exclude(fsBold);
    } else {
        Style.Include(fsBold);
    }
    if (Style != Font->Style()) {
        Font->SetStyle(Style);
    }
}

String TSTColumnFilterKx::ExpressionToStr() const {
    if (!HasListSource()) {
        return STFilterExpressionToStr(FExpression);
    }
    if (FExpression.ExpressionType == botNon || FExpression.Operator1 == foNon) {
        return String();
    }
    // With a list source the result carries the first operand without its operator or the second
    // condition. A single value is written bare, while a list holding 1 and 2 becomes '1','2'.
    if (!FExpression.Operand1.IsArray()) {
        return VarToStr(FExpression.Operand1);
    }
    String Result;
    for (const Variant& Element : ColumnFilterElements(FExpression.Operand1)) {
        if (!Result.empty()) {
            Result += u',';
        }
        Result += QuotedStr(VarToStr(Element));
    }
    return Result;
}

bool TSTColumnFilterKx::HasListSource() const {
    return ListSource() != nullptr;
}

String TSTColumnFilterKx::GetFilterFieldName() const {
    return CurrentDataField();
}

// The operand as recoded to keys: KeyValues, which the original read here, is never filled.
Variant TSTColumnFilterKx::GetOperand1() const {
    return FExpression.Operand1;
}

Variant TSTColumnFilterKx::GetOperand2() const {
    return FExpression.Operand2;
}

// Translates operands between the pick list's texts and the key list's values, which are paired by
// index. With texts Open, Closed and keys 1, 2, the operand Closed is found at index 1 and becomes
// 2; with DisplayToData false, 2 becomes Closed again.
void TSTColumnFilterKx::CheckRecodeKeyList(TSTFilterExpressionKx& Expression, bool DisplayToData) {
    if (FColumn == nullptr || !FColumn->HasKeyList() || !FColumn->HasPickList()) {
        return;
    }
    TStrings* From = DisplayToData ? FColumn->PickList() : FColumn->KeyList();
    TStrings* To = DisplayToData ? FColumn->KeyList() : FColumn->PickList();
    auto Recode = [&](TSTFilterOperatorKx Operator, Variant& Operand) {
        if (!ColumnFilterRecodedOperator(Operator) || Operand.IsNull()) {
            return;
        }
        std::vector<Variant> Elements = ColumnFilterElements(Operand);
        for (Variant& Element : Elements) {
            const int Index = From->IndexOf(VarToStr(Element));
            // An element that is not in the source list, or whose index lies beyond a shorter
            // target list, keeps its value, so free text passes through unchanged.
            if (Index >= 0 && Index < To->Count()) {
                Element = To->Strings(Index);
            }
        }
        Operand = ColumnFilterOperandOf(Elements, Operand.IsArray());
    };
    Recode(Expression.Operator1, Expression.Operand1);
    Recode(Expression.Operator2, Expression.Operand2);
}

// ---- list and lookup

TField* TSTColumnFilterKx::DataSetLookupField() const {
    TCustomDBGridKx* G = Grid();
    // The grid's dataset is searched for the field by name, which needs an active data link.
    // Without one the column counts as having no lookup field, and the Current... methods go on to
    // their next fallback.
    if (G == nullptr || FColumn == nullptr || G->DataLink() == nullptr || !G->DataLink()->Active()) {
        return nullptr;
    }
    TDataSet* DataSet = G->DataLink()->DataSet();
    TField* Field = DataSet != nullptr ? DataSet->FindField(FColumn->FieldName()) : nullptr;
    return Field != nullptr && Field->FieldKind() == fkLookup ? Field : nullptr;
}

// Tells whether texts and keys can be translated at all. It does not ask whether the list dataset
// is open, so RecodeToKeys and KeyToListValue test that themselves.
bool TSTColumnFilterKx::ListIsLookup() const {
    return !CurrentKeyField().empty() && CurrentListDataSet() != nullptr && !CurrentListField().empty();
}

// The field the filter compares in the grid's data. An explicit DataField wins, then the key
// fields of a dataset lookup field, then those of the column's lookup, and last the column's own
// field. For a lookup that means the stored key, not the text shown.
String TSTColumnFilterKx::CurrentDataField() const {
    if (!FDataField.empty()) {
        return FDataField;
    }
    if (TField* Lookup = DataSetLookupField()) {
        return Lookup->KeyFields();
    }
    if (FColumn == nullptr) {
        return String();
    }
    return ColumnFilterLookupActive(FColumn) ? FColumn->LookupParams()->KeyFieldNames() : FColumn->FieldName();
}

// Follows the same precedence as CurrentDataField and CurrentListField, so the names come from one
// lookup definition unless a property overrides one of them. An empty result makes ListIsLookup
// false.
String TSTColumnFilterKx::CurrentKeyField() const {
    if (!FKeyField.empty()) {
        return FKeyField;
    }
    if (TField* Lookup = DataSetLookupField()) {
        return Lookup->LookupKeyFields();
    }
    return ColumnFilterLookupActive(FColumn) ? FColumn->LookupParams()->LookupKeyFieldNames() : String();
}

String TSTColumnFilterKx::CurrentListField() const {
    if (!FListField.empty()) {
        return FListField;
    }
    if (TField* Lookup = DataSetLookupField()) {
        return Lookup->LookupResultField();
    }
    return ColumnFilterLookupActive(FColumn) ? FColumn->LookupParams()->LookupDisplayFieldName() : String();
}

TDataSet* TSTColumnFilterKx::CurrentListDataSet() const {
    // An assigned list source decides the matter even when it has no dataset: the result is then
    // null, and the column's lookup is not consulted.
    if (ListSource() != nullptr) {
        return ListSource()->DataSet();
    }
    if (TField* Lookup = DataSetLookupField()) {
        return Lookup->LookupDataSet();
    }
    return ColumnFilterLookupActive(FColumn) ? FColumn->LookupParams()->LookupDataSet() : nullptr;
}

void TSTColumnFilterKx::ListLinkActiveChanged(TObject*) {
    // Emptied before any test, so that a closed or incomplete list source leaves no stale entries.
    // The column's value list is dropped for the same reason.
    FList->Clear();
    FKeys->Clear();
    if (FColumn != nullptr) {
        FColumn->SetFieldValueList(nullptr);
    }
    if (!FListLink->Active() || FListField.empty() || FKeyField.empty()) {
        return;
    }
    TDataSet* DataSet = FListLink->DataSet();
    TField* ListF = DataSet->FindField(FListField);
    TField* KeyF = DataSet->FindField(FKeyField);
    if (ListF == nullptr || KeyF == nullptr) {
        return;
    }
    // The loop visits every record, and attached controls would otherwise follow each move. The
    // scope guard enables them again even if reading a field raises an exception.
    DataSet->DisableControls();
    const TScopeExit Enable([DataSet] { DataSet->EnableControls(); });
    for (DataSet->First(); !DataSet->Eof(); DataSet->Next()) {
        // Both lists grow in step, so the same index gives a record's text in FList and its key in
        // FKeys.
        FList->Add(ListF->AsString());
        FKeys->Add(KeyF->AsString());
    }
    DataSet->First();
}

TIntfPtr<IMemTableDataFieldValueListKx> TSTColumnFilterKx::GetFieldValueList() {
    TCustomDBGridKx* G = Grid();
    TDataSource* Source = ListSource();
    if (G == nullptr || G->DataLink() == nullptr || !G->DataLink()->Active() || Source == nullptr ||
        Source->DataSet() == nullptr || !Source->DataSet()->Active()) {
        return nullptr;
    }
    // FColumn needs no check here, because a non-null Grid() implies a column.
    const String FieldName = !FListField.empty() ? FListField : FColumn->FieldName();
    if (Source->DataSet()->FindField(FieldName) == nullptr) {
        return nullptr;
    }
    TIntfPtr<TDatasetFieldValueListKx> List(New<TDatasetFieldValueListKx>());
    List->SetDataSource(Source);
    List->SetFieldName(FieldName);
    return List;
}

// The special row's value for its text; else the key of the list record showing the text.
Variant TSTColumnFilterKx::ListValueToKey(const Variant& Value) const {
    TSpecRowKx* Spec = FColumn != nullptr ? FColumn->DropDownSpecRow() : nullptr;
    // The special row is tried before the dataset, so its text yields its own value even if a list
    // record shows the same text.
    if (Spec != nullptr && Spec->Visible() && VarToStr(Value) == Spec->GetCellText(0)) {
        return Spec->Value();
    }
    // The list dataset is used unchecked, so a caller must first make sure that it exists and is
    // active, as RecodeToKeys does.
    const Variant Key = CurrentListDataSet()->Lookup(CurrentListField(), Value, CurrentKeyField());
    return Key.IsEmpty() ? Null() : Key; // no record shows the text
}

Variant TSTColumnFilterKx::KeyToListValue(const Variant& Value) const {
    TSpecRowKx* Spec = FColumn != nullptr ? FColumn->DropDownSpecRow() : nullptr;
    // Compared as text, so a key held as the number 5 matches a special row whose value is the
    // string 5.
    if (Spec != nullptr && Spec->Visible() && VarToStr(Value) == VarToStr(Spec->Value())) {
        return Spec->GetCellText(0);
    }
    TDataSet* List = CurrentListDataSet();
    // With no open list the key itself is returned, so callers show the key rather than nothing.
    if (List == nullptr || !List->Active()) {
        return Value;
    }
    const String KeyField = CurrentKeyField();
    Variant Key = Value;
    // For the key field A;B the one semicolon gives 1 + 1 = 2 Nulls, matching the number of fields
    // that Lookup is asked to compare.
    if (Key.IsNull() && KeyField.find(u';') != String::npos) {
        // A key of several fields looks up one Null per field.
        std::vector<Variant> Nulls(std::count(KeyField.begin(), KeyField.end(), u';') + 1, Null());
        Key = VarArrayOf(Nulls);
    }
    const Variant Shown = List->Lookup(KeyField, Key, CurrentListField());
    return Shown.IsEmpty() ? Null() : Shown;
}

void TSTColumnFilterKx::RecodeToKeys(TSTFilterExpressionKx& Expression) const {
    TDataSet* List = CurrentListDataSet();
    // Without an open list the operands keep the texts as typed.
    if (List == nullptr || !List->Active()) {
        return;
    }
    auto Recode = [&](TSTFilterOperatorKx Operator, Variant& Operand) {
        if (Operator == foNon) {
            return;
        }
        std::vector<Variant> Elements = ColumnFilterElements(Operand);
        for (Variant& Element : Elements) {
            // Unlike CheckRecodeKeyList, a text that is not found does not survive: ListValueToKey
            // turns it into Null.
            Element = ListValueToKey(Element);
        }
        Operand = ColumnFilterOperandOf(Elements, Operand.IsArray());
    };
    Recode(Expression.Operator1, Expression.Operand1);
    Recode(Expression.Operator2, Expression.Operand2);
}

// ---- value lists

String TSTColumnFilterKx::ElementText(TSTFilterOperatorKx Operator, const Variant& Element) const {
    const String Text = VarToStr(ListIsLookup() ? KeyToListValue(Element) : Element);
    const String Upper = UpperCase(Text);
    const int Length = static_cast<int>(Text.size());
    // Quotes whatever the parser could take for syntax. The value "a,b" is quoted under foIn but
    // not under foEqual. "Black or" has 8 characters, and its tail from index 5 is " OR", so it is
    // quoted too; a bare "or" is too short for that test and is compared whole. The length checks
    // keep the indexing and substr within the text.
    const bool NeedsQuotes = ((Operator == foIn || Operator == foNotIn) && Text.find(u',') != String::npos) ||
                             (Length > 0 && (Text[0] == u' ' || Text[0] == u'\'' || Text[Length - 1] == u' ')) ||
                             (Length >= 3 && Upper.substr(Length - 3) == u" OR") ||
                             (Length >= 4 && Upper.substr(Length - 4) == u" AND") || Upper == u"OR" || Upper == u"AND";
    return NeedsQuotes ? QuotedStr(Text) : Text;
}

String TSTColumnFilterKx::GetOperandAsString(TSTFilterOperatorKx Operator, const Variant& Operand) {
    // A multi-field key is itself a list: only a list of such keys is a list of elements.
    const bool MultiFieldKey = ListIsLookup() && CurrentKeyField().find(u';') != String::npos;
    // With the key field A;B, the operand [1, 2] is one key and is shown as a single text, whereas
    // [[1, 2], [3, 4]] is a list of two keys. The first element decides, and the bounds test keeps
    // an empty array from being read.
    const bool IsList =
        Operand.IsArray() && (!MultiFieldKey || (VarArrayHighBound(Operand) >= VarArrayLowBound(Operand) &&
                                                 VarArrayGet(Operand, VarArrayLowBound(Operand)).IsArray()));
    if (!IsList) {
        return ElementText(Operator, Operand);
    }
    String Result;
    for (const Variant& Element : ColumnFilterElements(Operand)) {
        if (!Result.empty()) {
            Result += u',';
        }
        Result += ElementText(Operator, Element);
    }
    return Result;
}

void TSTColumnFilterKx::SetExpressionFromCheckedItems(TStrings* Items, const std::vector<bool>& States) {
    const TField* Field = FColumn != nullptr ? FColumn->Field() : nullptr;
    const TSTOperandTypeKx Type = Field != nullptr ? FieldTypeOperandType(Field->DataType()) : botNon;
    String Text;
    int Count = 0;
    // Stops at the shorter of the two, so States need not match Items in length. Checked entries
    // that are not data items are passed over.
    for (int I = 0; I < static_cast<int>(States.size()) && I < Items->Count(); ++I) {
        auto* Item = dynamic_cast<TCustomListboxItemKx*>(Items->Objects(I));
        if (!States[I] || Item == nullptr || !Item->IsDataItem()) {
            continue;
        }
        const String Value = Items->Strings(I);
        if (!Text.empty()) {
            Text += u',';
        }
        // An empty item stands for a missing value. A number, date or boolean has no empty text to
        // compare with, so the word Null is written; for other types the item becomes a quoted
        // empty string.
        const bool Typed = Type == botNumber || Type == botDateTime || Type == botBoolean;
        Text += Typed && Value.empty() ? String(u"Null") : QuotedStr(Value);
        ++Count;
    }
    // One checked item Red gives ='Red'; Red and Blue give in ('Red','Blue'). With nothing checked
    // the text stays empty, which clears the filter.
    if (!Text.empty()) {
        Text = Count == 1 ? u"=" + Text : u"in (" + Text + u")";
    }
    // Going through the parser gives checked items the same recoding to keys as typed text. The
    // editor then receives the text quietly below, instead of being placed again as
    // SetExpressionStr would do.
    InternalSetExpressionStr(Text);
    TCustomDBGridKx* G = Grid();
    if (G != nullptr && G->FilterEdit() != nullptr && G->FilterEdit()->Visible()) {
        G->FilterEdit()->SetTextQuietly(Text);
    }
    if (G != nullptr && G->STFilter() != nullptr && G->STFilter()->InstantApply()) {
        G->ApplyFilter();
    }
}

// The reverse of SetExpressionFromCheckedItems. It turns states on and does not turn them off, so
// the caller must pass States already cleared if the result is to mirror the expression.
void TSTColumnFilterKx::CheckListValuesFromExpression(TStrings* Items, std::vector<bool>& States) {
    std::vector<Variant> Values;
    switch (FExpression.Operator1) {
    case foIn:
        Values = ColumnFilterElements(FExpression.Operand1);
        break;
    case foEqual:
    case foNull:
        Values.push_back(FExpression.Operator1 == foNull ? Null() : FExpression.Operand1);
        // Two equalities joined by OR amount to a list of two: "=1 OR =2" checks both items.
        // Joined in another way, the second condition is ignored.
        if (FExpression.Relation == foOR && FExpression.Operator2 == FExpression.Operator1) {
            Values.push_back(FExpression.Operand2);
        }
        break;
    // Comparisons such as ranges or patterns name no particular items, so the states stay as they
    // came.
    default:
        return;
    }
    // The expression holds keys and the list shows texts, so keys are translated back before
    // comparing.
    if (ListIsLookup()) {
        for (Variant& Value : Values) {
            Value = KeyToListValue(Value);
        }
    }
    const TAxisBarKxType Kind = FColumn != nullptr ? FColumn->GetBarType() : ctCommon;
    // For these column kinds the item's text is mapped to its key by index and compared with the
    // operand as a key. FColumn is non-null whenever this is true, since a missing column yields
    // ctCommon.
    const bool KeyedItems = Kind == ctKeyPickList || Kind == ctKeyImageList || Kind == ctCheckboxes;
    for (const Variant& Value : Values) {
        const String Wanted = VarToStr(Value);
        for (int I = 0; I < Items->Count() && I < static_cast<int>(States.size()); ++I) {
            auto* Item = dynamic_cast<TCustomListboxItemKx*>(Items->Objects(I));
            if (Item == nullptr || !Item->IsDataItem()) {
                continue;
            }
            String Compared = Items->Strings(I);
            if (KeyedItems) {
                const int Index = FColumn->PickList()->IndexOf(Compared);
                if (Index >= 0 && Index < FColumn->KeyList()->Count()) {
                    Compared = FColumn->KeyList()->Strings(Index);
                }
            }
            if (Compared == Wanted) {
                // The loop goes on after a match, so items with equal texts are all checked.
                States[I] = true;
            }
        }
    }
}

// ---- the column's side

TSTColumnFilterKx* TColumnKx::NewSTFilter() {
    return New<TSTColumnFilterKx>(this);
}

void TColumnKx::SetSTFilter(const TSTColumnFilterKx* Value) {
    // Copies settings into the column's existing filter rather than replacing the object, so
    // pointers to it stay valid and Value remains the caller's.
    FSTFilter->Assign(Value);
}

} // namespace kx
