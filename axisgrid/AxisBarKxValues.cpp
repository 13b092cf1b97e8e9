// The values a bar computes and writes for the current record: texts, the editability decisions,
// the one value writer, stepping, the check-box state and the cell parameters.
#include "axisgrid/AxisBarKx.h"
#include "axisgrid/AxisGridDataLinkKx.h"
#include "axisgrid/AxisGridRoutinesKx.h"
#include "axisgrid/DBAxisGridKx.h"
#include "editors/FieldTextKx.h"
#include "editors/NumberTextKx.h"
#include "editors/PasteTextKx.h"
#include "gridbase/GridAxisKx.h"
#include "gridbase/InplaceEditKx.h"
#include "gridbase/KxLibVCL.h"
#include "gridbase/MRUListKx.h"
#include "gridbase/SpecRowKx.h"
#include "gridbase/ToolCtrlsKx.h"
#include "gridbase/ValueRoutinesKx.h"
#include "platform/classes/Strings.h"
#include "platform/db/DataSet.h"
#include "platform/db/Field.h"
#include "platform/db/FieldCast.h"
#include "platform/db/FieldTypes.h"
#include "platform/graphics/Canvas.h"
#include "platform/graphics/Gdi.h"
#include "platform/graphics/GraphicsObjects.h"
#include "platform/rtl/DateUtils.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/FloatUtils.h"
#include "platform/rtl/FormatSettings.h"
#include "platform/rtl/ScopeExit.h"
#include "platform/rtl/SysUtils.h"
#include "platform/ui/DBCtrls.h"
#include "platform/ui/WinApi.h"

#include <algorithm>
#include <memory>
#include <vector>

namespace kx {

namespace {

bool IsMemoType(const TField* F) {
    const TFieldType T = F->DataType();
    return T == ftMemo || T == ftOraClob || T == ftWideMemo;
}

// Decides which number fields act as a check box without a key list. ftWord is turned away first;
// the other types follow FieldTypeCanBeImageIndex. The methods that read, test and set the box
// state all ask here, so a field read as 1 or 0 is also written as 1 or 0.
bool IsCheckboxNumericType(TFieldType T) {
    return T != ftWord && FieldTypeCanBeImageIndex(T);
}

// A cell takes "," or "." for its decimal separator, typed or pasted.
TNumberReadingKx ReadCellNumberText(const TField& Field, const String& Text) {
    // The second separator is whichever of the two the locale does not use: with "," in the
    // settings it is ".", with "." it is ",".
    const TFormatSettings& Settings = FormatSettings();
    return ReadFieldNumberText(Field, Text, Settings, Settings.DecimalSeparator == u'.' ? u',' : u'.');
}

// The key list compares exactly, whatever the list's own case setting.
int ExactIndexOf(const TStrings* List, const String& Text) {
    if (List == nullptr) {
        return -1;
    }
    for (int I = 0; I < List->Count(); ++I) {
        if (List->Strings(I) == Text) {
            return I;
        }
    }
    return -1;
}

// Null and Empty both become the empty text, so a lookup that finds nothing shows a blank cell.
String VariantText(const Variant& V) {
    return V.IsNull() || V.IsEmpty() ? String() : V.AsString();
}

// The next index of a list of Count entries from Index (-1: not in the list); wraps both ways.
int SteppedIndex(int Index, int Count, bool Forward, bool& Wrapped) {
    // With Count 3, forward from 2 gives 0 and back from 0 gives 2, both reported as wraps. A text
    // that is not in the list (-1) goes forward to the first entry and back to the last. Count
    // must be at least 1 for the result to be a valid index.
    Wrapped = false;
    if (Forward) {
        if (Index == -1 || Index == Count - 1) {
            Wrapped = true;
            return 0;
        }
        return Index + 1;
    }
    if (Index == -1 || Index == 0) {
        Wrapped = true;
        return Count - 1;
    }
    return Index - 1;
}

// The cell editor wants CR LF line breaks.
String CrLfLineBreaks(const String& S) {
    String Result;
    for (size_t I = 0; I < S.size(); ++I) {
        // The look back is into S, not Result, so an existing CR LF pair is not doubled: "a\nb"
        // gains a CR, "a\r\nb" stays as it is.
        if (S[I] == u'\n' && (I == 0 || S[I - 1] != u'\r')) {
            Result.push_back(u'\r');
        }
        Result.push_back(S[I]);
    }
    return Result;
}

} // namespace

// Picks the formatter by the field's class. Without a format the field's own DisplayText applies,
// null or not. With one, null is handled before any conversion, so an empty number does not turn
// up as a formatted 0.
String TAxisBarKx::FormatFieldText(TField* Field, const String& Format) {
    if (Format.empty()) {
        return Field->DisplayText();
    }
    if (Field->IsNull()) {
        return String();
    }
    if (FieldAs<TNumericField>(Field) != nullptr) {
        return FormatFloat(Format, Field->AsFloat());
    }
    String Result;
    if (FieldAs<TDateTimeField>(Field) != nullptr || FieldAs<TSQLTimeStampField>(Field) != nullptr) {
        DateTimeToString(Result, Format, Field->AsDateTime());
        return Result;
    }
    if (auto* Agg = dynamic_cast<TAggregateField*>(Field)) {
        // An aggregate's class says nothing about what it yields, so its result type chooses
        // between the number and the date formatter.
        const TFieldType T = Agg->ResultType();
        if (T == ftFloat || T == ftCurrency || T == ftSingle) {
            return FormatFloat(Format, Agg->AsFloat());
        }
        if (T == ftDate || T == ftTime || T == ftDateTime) {
            DateTimeToString(Result, Format, Agg->AsDateTime());
        }
    }
    return Result;
}

// An entry may hold several texts split by ";", and any one of them matches: "Y;Yes;1" takes
// "yes", since the parts are trimmed and compared without case. Text itself is not trimmed.
bool TAxisBarKx::MatchesKeyListEntry(const String& Entry, const String& Text) {
    if (Entry.empty() && Text.empty()) {
        return true;
    }
    if (!Entry.empty() && Entry.back() == u';' && Text.empty()) {
        return true;
    }
    int Start = 0;
    // The bound includes the size itself, so the empty part after a last ";" is looked at too: for
    // "Y;" the second round starts at 2 and compares the empty text.
    while (Start <= static_cast<int>(Entry.size())) {
        int Stop = Start;
        while (Stop < static_cast<int>(Entry.size()) && Entry[Stop] != u';') {
            ++Stop;
        }
        if (AnsiSameText(Trim(Entry.substr(Start, Stop - Start)), Text)) {
            return true;
        }
        Start = Stop + 1;
    }
    return false;
}

// Works down a fixed order: an active lookup, then nothing for an image list, the key list, the
// memo text and last the formatted field. DisplaysFieldText has to be kept in step with this
// order, and the edit methods lean on it for lookups and key lists.
String TAxisBarKx::DisplayText() {
    TCustomDBAxisGridKx* G = Grid();
    if (FLookupParams->LookupActive() && G != nullptr && G->DataLink()->Active()) {
        if (FDropDownSpecRow->Visible()) {
            TDataSet* DS = G->DataLink()->DataSet();
            const Variant Key = FieldsArrayValue(*DS, FieldsArrayByNames(*DS, G, FLookupParams->KeyFieldNames()));
            // The special row's text replaces the lookup's in two cases: the record's key equals
            // the row's value, or the row stands in for missing keys and the key fields are null.
            if (VariantsEqual(Key, FDropDownSpecRow->Value()) ||
                (FDropDownSpecRow->ShowIfNotInKeyList() && FLookupParams->KeyFieldsIsNull())) {
                return FDropDownSpecRow->GetCellText(0);
            }
        }
        return VariantText(FLookupParams->GetLookupValue());
    }
    TField* F = Field();
    if (F == nullptr || GetBarType() == ctKeyImageList) {
        return String();
    }
    if (HasKeyList()) {
        int I = ExactIndexOf(FKeyList.get(), F->Text());
        // A key can sit past the end of a shorter pick list. With three keys and two texts, the
        // third key (index 2) falls back to FNotInKeyListIndex just like an unknown key; if that
        // is out of range as well, the cell is blank.
        if (I < 0 || I >= FPickListCount()) {
            I = FNotInKeyListIndex;
        }
        return I >= 0 && I < FPickListCount() ? FPickList->Strings(I) : String();
    }
    if (ShowsMemoText(F)) {
        return F->AsString();
    }
    return FormatFieldText(F, FDisplayFormat);
}

// True only when DisplayText would come down to the field's own DisplayText, with no lookup, list,
// memo or format in between. A new branch in DisplayText needs its counterpart here.
bool TAxisBarKx::DisplaysFieldText() {
    TField* F = Field();
    return !FLookupParams->LookupActive() && F != nullptr && GetBarType() != ctKeyImageList && !HasKeyList() &&
           !ShowsMemoText(F) && FDisplayFormat.empty();
}

bool TAxisBarKx::ShowsMemoText(TField* F) const {
    TCustomDBAxisGridKx* G = Grid();
    return G != nullptr && G->DrawMemoText() && IsMemoType(F);
}

// Differs from DisplayText mainly at the end: a plain field gives Text, its form for editing, and
// FDisplayFormat is not applied. Key lists and lookup fields are edited as the text they show, not
// as the stored key.
String TAxisBarKx::EditText() {
    if (GetBarType() == ctKeyImageList) {
        return String();
    }
    if (HasKeyList()) {
        return DisplayText();
    }
    TField* F = Field();
    TCustomDBAxisGridKx* G = Grid();
    if (F != nullptr && G != nullptr && G->DrawMemoText() && IsMemoType(F)) {
        return F->AsString();
    }
    if (GetBarType() == ctLookupField) {
        return DisplayText();
    }
    return F != nullptr ? F->Text() : String();
}

// The same order as EditText but giving a Variant, so a plain field keeps its native type while
// lists, memos and lookups give their shown text.
Variant TAxisBarKx::EditValue() {
    if (HasKeyList()) {
        return Variant(DisplayText());
    }
    TField* F = Field();
    TCustomDBAxisGridKx* G = Grid();
    if (F != nullptr && G != nullptr && G->DrawMemoText() && IsMemoType(F)) {
        return Variant(F->AsString());
    }
    if (GetBarType() == ctLookupField) {
        return Variant(DisplayText());
    }
    return F != nullptr ? F->AsVariant() : Null();
}

// Loads the grid's edit state for the current record: the key goes into the edit key value and its
// text into the edit text. Both are set here together, so that the editor's text and the key
// behind it belong to the same record. Without an active link the edit text is set to empty.
String TAxisBarKx::LookupEditText() {
    TCustomDBAxisGridKx* G = Grid();
    String Text;
    if (G == nullptr) {
        return Text;
    }
    if (G->DataLink()->Active()) {
        TDataSet* DS = G->DataLink()->DataSet();
        TField* F = Field();
        if (FLookupParams->LookupIsSetUp() && !FLookupParams->KeyFieldNames().empty()) {
            const Variant Key = FieldsArrayValue(*DS, FieldsArrayByNames(*DS, G, FLookupParams->KeyFieldNames()));
            bool UseSpec = false;
            if (FDropDownSpecRow->Visible()) {
                UseSpec = VariantsEqual(Key, FDropDownSpecRow->Value());
                TDataSet* List = ColumnLookupListDataSet();
                if (!UseSpec && FDropDownSpecRow->ShowIfNotInKeyList() && List != nullptr && List->Active()) {
                    // Locate moves the list to the row it finds. It runs only if the key does not
                    // already equal the special row's value; a key the list lacks is then replaced
                    // by that value as the edit key.
                    UseSpec = !List->Locate(FLookupParams->LookupKeyFieldNames(), Key, {loCaseInsensitive});
                }
            }
            G->SetEditKeyValue(UseSpec ? FDropDownSpecRow->Value() : Key);
            Text = DisplayText();
        } else if (F != nullptr) {
            // Cleared first, so that a plain field does not keep the key left by a cell edited
            // before it. Only a key list sets it again, to the field's text, even if that text is
            // not among the keys.
            G->SetEditKeyValue(Null());
            if (HasKeyList()) {
                G->SetEditKeyValue(Variant(F->Text()));
                const int I = ExactIndexOf(FKeyList.get(), F->Text());
                Text = I >= 0 && I < FPickListCount() ? FPickList->Strings(I) : String();
            } else if (G->DrawMemoText() && IsMemoType(F)) {
                Text = CrLfLineBreaks(F->AsString());
            } else {
                Text = F->Text();
            }
        }
        const std::unique_ptr<TAxisColCellParamsKx> Params(G->NewColCellParams());
        Params->Text = Text;
        Params->Font = G->Canvas()->Font();
        GetColCellParams(true, Params.get());
        // Read back from Params, so a text changed inside GetColCellParams is the one the editor
        // gets.
        Text = Params->Text;
    }
    G->SetEditText(Text);
    return Text;
}

// The bar's own mask comes before the field's. A key list drops the field's mask, because the
// editor then holds a pick list text, which the mask for the stored key would not fit.
String TAxisBarKx::EffectiveEditMask() {
    TCustomDBAxisGridKx* G = Grid();
    if (G == nullptr || !G->DataLink()->Active()) {
        return String();
    }
    if (!FEditMask.empty()) {
        return FEditMask;
    }
    TField* F = Field();
    return F == nullptr || HasKeyList() ? String() : F->EditMask();
}

// Without a field, typing makes sense only if an OnUpdateData handler is there to take the text.
// With a key list each character passes, as the typed text is a list entry and not the field's own
// value.
bool TAxisBarKx::CanEditAcceptKey(Char Key) {
    TField* F = Field();
    if (F == nullptr) {
        return static_cast<bool>(OnUpdateData);
    }
    return HasKeyList() || F->IsValidChar(Key);
}

String TAxisBarKx::GetAcceptableEditText(const String& InputEditText) {
    String Result;
    for (size_t I = 0; I < InputEditText.size(); ++I) {
        if (CanEditAcceptKey(InputEditText[I])) {
            Result.push_back(InputEditText[I]);
        }
    }
    return Result;
}

// Takes the pasted text whole or not at all. Text is overwritten even when the result is false, so
// a caller must go by the result and not by Text.
bool TAxisBarKx::GetPastedEditText(const String& Pasted, String& Text) {
    Text = Pasted;
    if (TField* F = Field(); dynamic_cast<TNumericField*>(F) != nullptr) {
        const TNumberReadingKx Reading = ReadCellNumberText(*F, Pasted);
        if (!Reading.Read()) {
            return false;
        }
        Text = Reading.Text;
    }
    // The filter serves as a test here: if it drops a single character the texts differ and the
    // paste is refused, rather than storing a shortened value nobody pasted.
    return GetAcceptableEditText(Text) == Text && FieldHoldsCharsKx(Field(), Text);
}

bool TAxisBarKx::HoldsLineBreaks() {
    TField* F = Field();
    return F != nullptr && !StoresListKeys() && ShowsMemoText(F);
}

// Line breaks survive where the cell can hold or wrap them, made uniform; in other cells they are
// flattened into one line.
String TAxisBarKx::PastedCellText(const String& Clip, bool Wraps) {
    if (HoldsLineBreaks() || Wraps) {
        return UnifyLineBreaks(Clip);
    }
    return FlattenLineBreaks(Clip);
}

// Gathers the verdict from the grid, link, bar and fields, then lets GetColCellParams overrule it
// either way through Params->ReadOnly. With TryEdit a yes also puts the data set into edit mode
// and marks the link modified; without it the data is not touched.
bool TAxisBarKx::CanModify(bool TryEdit, bool Written) {
    TCustomDBAxisGridKx* G = Grid();
    bool Allowed = G == nullptr || (!G->ReadOnly() && G->DataLink()->Active() && !G->DataLink()->ReadOnly());
    Allowed = Allowed && !ReadOnly();
    TField* TestField = nullptr;
    if (FLookupParams->LookupActive()) {
        const String Names = FLookupParams->KeyFieldNames();
        TDataSet* DS = G != nullptr ? G->DataLink()->DataSet() : (Field() != nullptr ? Field()->DataSet() : nullptr);
        TFieldsArrKx Fields;
        if (DS != nullptr && !Names.empty()) {
            Fields = FieldsArrayByNames(*DS, G, Names);
        }
        // Every key field has to be writable, while the tests below look at the first one only. An
        // empty array refuses here, which keeps the null TestField from being used further down.
        Allowed = Allowed && !Fields.empty() && FieldsArrayCanModify(Fields);
        TestField = Fields.empty() ? nullptr : Fields[0];
    } else {
        TestField = Field();
        Allowed = Allowed && TestField != nullptr;
    }
    if (Allowed) {
        Allowed = TestField->CanModify();
        if (Allowed) {
            // A blob has no text form to type into, so it passes only with an OnSetText handler,
            // with Written set by the caller, or as a memo whose text the grid draws.
            const bool TextLike = !TestField->IsBlob() || static_cast<bool>(TestField->OnSetText) || Written;
            const bool Memo = G != nullptr && G->DrawMemoText() && IsMemoType(TestField);
            if (TextLike || Memo) {
                Allowed = G == nullptr || G->AllowsDataUpdate();
            } else {
                Allowed = false;
            }
        }
    }
    std::unique_ptr<TAxisColCellParamsKx> Own;
    TAxisColCellParamsKx* Params = FCheckModifyColCellParams.get();
    if (Params == nullptr) {
        Own = std::make_unique<TAxisColCellParamsKx>();
        Params = Own.get();
    }
    FillColCellParams(Params);
    // Has to follow FillColCellParams, which sets ReadOnly from the bar alone and would wipe out
    // the verdict worked out above.
    Params->ReadOnly = !Allowed;
    GetColCellParams(true, Params);
    bool Result = !Params->ReadOnly;
    if (TryEdit && Result && G != nullptr) {
        G->DataLink()->Edit();
        // Edit does not guarantee edit mode, so the link is asked again, and it is marked modified
        // only if the mode was really entered.
        Result = G->DataLink()->Editing();
        if (Result) {
            G->DataLink()->Modified();
        }
    }
    return Result;
}

bool TAxisBarKx::CellTextEditable() {
    std::unique_ptr<TAxisColCellParamsKx> Own;
    TAxisColCellParamsKx* Params = FCheckModifyColCellParams.get();
    if (Params == nullptr) {
        Own = std::make_unique<TAxisColCellParamsKx>();
        Params = Own.get();
    }
    FillColCellParams(Params);
    // While the grid is still loading, the plain bar settings decide and GetColCellParams is left
    // out.
    if (Grid() == nullptr || !Grid()->ComponentState().Contains(csLoading)) {
        GetColCellParams(false, Params);
    }
    return Params->TextEditing;
}

// A lighter test than CanModify: it neither consults GetColCellParams nor enters edit mode. An
// active lookup passes at once, without a look at its key fields.
bool TAxisBarKx::CanEditCell() {
    TCustomDBAxisGridKx* G = Grid();
    if (!FVisible || ReadOnly() || G == nullptr || !G->DataLink()->Active()) {
        return false;
    }
    if (FLookupParams->LookupActive()) {
        return true;
    }
    TField* F = Field();
    return F != nullptr && F->FieldKind() != fkCalculated && !IsFieldReadOnlyForEdit(F);
}

// The one way a value reaches the record. OnUpdateData may change the text, the value or which of
// them counts, or take over the write altogether; what is left goes to WriteFieldValue and then,
// if an editor is showing, to the MRU list. An exception from the write skips the MRU list.
void TAxisBarKx::StoreCellValue(const String& Text, const Variant& Value, bool UseText, bool Typed) {
    TCustomDBAxisGridKx* G = Grid();
    if (G == nullptr) {
        return;
    }
    TAxisGridDataLinkKx* Link = G->DataLink();
    // Only the outermost call sets the flag and clears it. A handler that stores another cell from
    // inside OnUpdateData therefore leaves the flag up for the rest of the outer write.
    const bool SetGuard = !Link->InUpdateData();
    if (SetGuard) {
        Link->SetInUpdateData(true);
    }
    const TScopeExit Restore([Link, SetGuard] {
        if (SetGuard) {
            Link->SetInUpdateData(false);
        }
    });
    String T = Text;
    Variant V = Value;
    bool UT = UseText;
    bool Handled = false;
    if (OnUpdateData) {
        OnUpdateData(this, T, V, UT, Handled);
    }
    // A handler that reports the write as done also keeps the text out of the MRU list.
    if (Handled) {
        return;
    }
    WriteFieldValue(T, V, UT, Typed);
    TInplaceEdit* Editor = G->InplaceEditor();
    // The visible editor is the condition that keeps values stored by a program, with no editor
    // open, out of the list. The text added is the one the handler left in T.
    if ((Field() != nullptr || FLookupParams->LookupActive()) && FMRUList->AutoAdd() && FMRUList->Active() &&
        Editor != nullptr && Editor->Visible() && Editor->Showing()) {
        FMRUList->Add(T);
    }
}

// UseText chooses the route: the Variant goes to all key fields of an active lookup or else to the
// field, the text goes to the field alone. The grid must exist, which StoreCellValue checks before
// it calls.
void TAxisBarKx::WriteFieldValue(const String& Text, const Variant& Value, bool UseText, bool Typed) {
    TCustomDBAxisGridKx* G = Grid();
    TField* F = Field();
    const bool Lookup = FLookupParams->LookupActive();
    if (F == nullptr && !Lookup) {
        return;
    }
    if (!UseText) {
        if (Lookup && G->DataLink()->DataSet() != nullptr) {
            std::vector<TField*> Keys;
            G->DataLink()->DataSet()->GetFieldList(Keys, FLookupParams->KeyFieldNames());
            WriteFieldsValueKx(Keys, Value);
        } else if (F != nullptr) {
            WriteFieldValueKx(F, Value);
        }
    } else if (F != nullptr) {
        // Every way into a cell ends here (typed, pasted, a pick list's item, a program's value):
        // the field stores the text as given, or the cell beeps and nothing is written.
        const String Given = EffectiveEditMask().empty() ? Text : MaskedTextForFieldKx(F, Text);
        // A field with OnSetText is left out, because its handler reads the text itself and has to
        // see it as typed.
        if (Typed && dynamic_cast<TNumericField*>(F) != nullptr && !F->OnSetText) {
            // A cell takes either decimal separator: its reading gives the number in the locale's.
            const TNumberReadingKx Reading = ReadCellNumberText(*F, Text);
            if (!Reading.Read()) {
                MessageBeep(0);
                // Abort leaves StoreCellValue by an exception, so the unreadable text does not get
                // into the MRU list, while the scope exit there still clears the update flag.
                Abort();
            }
            WriteFieldTextKx(F, Reading.Text);
        } else {
            WriteFieldTextKx(F, Given);
        }
    }
}

void TAxisBarKx::SetValueAsText(const String& Text) {
    StoreCellValue(Text, Variant(Text), true);
}

// The text is passed empty and UseText false, so an OnUpdateData handler has to look at the
// Variant.
void TAxisBarKx::SetValueAsVariant(const Variant& Value) {
    StoreCellValue(String(), Value, false);
}

void TAxisBarKx::BarValue(Variant& Value) {
    TField* F = Field();
    Value = F != nullptr ? F->AsVariant() : Null();
}

// Goes through the text and not the Variant that BarValue hands out, so the field's own text
// conversion applies.
void TAxisBarKx::PutBarValue(const Variant& Value) {
    SetValueAsText(VarToStr(Value));
}

void TAxisBarKx::DoCellDataLinkClick() {
    if (OnCellDataLinkClick) {
        OnCellDataLinkClick(Grid(), this);
    }
}

// Steps the cell by one entry, state or amount, whichever the bar type calls for. It runs its own
// permission checks, enters edit mode, and only then works out the new value, which is stored
// through StoreCellValue or SetCheckboxState so that OnUpdateData sees each step.
void TAxisBarKx::StepCellValue(long double Step) {
    // A box that can show only grey has no state to tick to: the text it would write is none.
    if (GetBarType() == ctCheckboxes && !CheckboxShowsStates()) {
        MessageBeep(0);
        return;
    }
    TCustomDBAxisGridKx* G = Grid();
    bool Allowed = G == nullptr || (!G->ReadOnly() && G->DataLink()->Active() && !G->DataLink()->ReadOnly());
    Allowed = Allowed && !ReadOnly();
    TField* F = Field();
    if (F == nullptr) {
        return;
    }
    // What a lookup field's step writes is its key fields, so these are tested in its place: all
    // of them for being modifiable, the first for the checks that follow.
    TField* TestField = F;
    if (F->FieldKind() == fkLookup) {
        // Without key fields there is nothing to write: refused like any other edit.
        if (F->KeyFields().empty() || F->DataSet() == nullptr) {
            return;
        }
        const TFieldsArrKx Keys = FieldsArrayByNames(*F->DataSet(), G, F->KeyFields());
        if (Keys.empty()) {
            return;
        }
        TestField = Keys[0];
        Allowed = Allowed && FieldsArrayCanModify(Keys);
    }
    if (Allowed) {
        Allowed = TestField->CanModify() && (!TestField->IsBlob() || static_cast<bool>(TestField->OnSetText)) &&
                  (G == nullptr || G->AllowsDataUpdate());
    }
    if (Allowed && G != nullptr) {
        TAxisColCellParamsKx* Params = G->CellParams();
        // Cleared beforehand because the grid's Params object is reused; a value left from another
        // cell would otherwise refuse the step.
        Params->ReadOnly = false;
        GetColCellParams(true, Params);
        Allowed = !Params->ReadOnly;
    }
    // Read before edit mode and the write, since the cleanup below needs to know what the editor
    // held before the step.
    const bool HeldTyped = G != nullptr && G->EditorHoldsTypedText();
    if (Allowed && G != nullptr) {
        G->DataLink()->Edit();
        Allowed = G->DataLink()->Editing();
        if (Allowed) {
            G->DataLink()->Modified();
        }
    }
    if (!Allowed) {
        return;
    }
    // A step that writes nothing (a sum the field cannot hold, a value it refuses, the end of its
    // range) leaves the cell unmarked, unless it holds a text typed into it: marked, the record's
    // post would write the cell's text, which a program may have changed under it since the cell
    // last showed it.
    const TScopeExit Unmark([G, HeldTyped] {
        if (G != nullptr && !HeldTyped && G->DataLink()->IsModified()) {
            G->DataLink()->Reset();
        }
    });
    // Lists only have a direction: a Step of exactly 1 goes forward and any other value goes back.
    // Number fields use Step itself as the amount.
    const bool Forward = Step == 1.0L;
    // Passed along as the text for OnUpdateData and the MRU list. The steps that use it store the
    // Variant, so this text is not written to the field by itself.
    const String Current = G != nullptr && G->InplaceEditor() != nullptr && G->InplaceEditor()->Visible()
                               ? G->InplaceEditor()->Text()
                               : F->Text();
    bool Wrapped = false;
    switch (GetBarType()) {
    case ctCheckboxes:
        // The direction plays no part here, and a grey box becomes checked.
        SetCheckboxState(CheckboxState() == cbChecked ? cbUnchecked : cbChecked);
        break;
    case ctKeyPickList:
    case ctKeyImageList:
        if (HasKeyList()) {
            const int I = SteppedIndex(ExactIndexOf(FKeyList.get(), F->Text()), FKeyList->Count(), Forward, Wrapped);
            StoreCellValue(Current, Variant(FKeyList->Strings(I)), false);
        }
        break;
    case ctPickList: {
        // Unlike the key list's exact comparison, this search follows the pick list's own IndexOf.
        const int I = SteppedIndex(FPickList->IndexOf(F->Text()), FPickList->Count(), Forward, Wrapped);
        // A wrap writes through the one writer too, so OnUpdateData and the MRU list see it.
        StoreCellValue(FPickList->Strings(I), Variant(FPickList->Strings(I)), true);
        break;
    }
    case ctLookupField: {
        TDataSet* List = ColumnLookupListDataSet();
        if (List == nullptr || F->FieldKind() != fkLookup) {
            break;
        }
        // An empty key starts at the first row in both directions.
        if (TestField->IsNull()) {
            List->First();
        } else {
            const Variant Key = FieldsArrayValue(*F->DataSet(), FieldsArrayByNames(*F->DataSet(), G, F->KeyFields()));
            if (!List->Locate(F->LookupKeyFields(), Key, {})) {
                List->First();
            } else if (Forward) {
                if (List->Eof()) {
                    List->First();
                } else {
                    List->Next();
                    // Next on the last row stays there and raises Eof, which is how the end is
                    // noticed. With rows A, B, C a step forward from C ends on A; Prior and Bof do
                    // the same backwards, from A to C.
                    if (List->Eof()) {
                        List->First();
                    }
                }
            } else if (List->Bof()) {
                List->Last();
            } else {
                List->Prior();
                if (List->Bof()) {
                    List->Last();
                }
            }
        }
        // The step is done by moving the list's cursor; the key is then read from the row it
        // stopped on.
        const Variant NewKey = FieldsArrayValue(*List, FieldsArrayByNames(*List, G, F->LookupKeyFields()));
        StoreCellValue(Current, NewKey, false);
        break;
    }
    default:
        // Every number field steps, its up-down buttons too, in the field's own arithmetic: through a
        // double a Currency cell's 900000000000000,1234 would become 900000000000001,125 and a
        // Largeint's 9007199254740993 would step down. A sum it cannot hold beeps.
        if (dynamic_cast<TNumericField*>(F) != nullptr) {
            // An empty number first becomes 0, whatever the Step: up from empty gives 0, and the
            // next step up gives 1.
            Variant New = Variant(0);
            if (!F->IsNull() && !StepFieldNumberKx(*F, F->AsVariant(), Step, New)) {
                MessageBeep(0);
                break;
            }
            try {
                StoreCellValue(Current, New, false);
            } catch (const EDatabaseError&) {
                // Past the field's range the value stays: up-down buttons simply stop there.
            }
        }
        break;
    }
}

// A key list comes before the field's type. Its first entry holds the texts for checked and its
// second those for unchecked: with "Y;Yes" and "N;No" the text "yes" is checked, "n" unchecked and
// "maybe" grey.
TCheckBoxState TAxisBarKx::CheckboxState() {
    TField* F = Field();
    if (F == nullptr) {
        return cbUnchecked;
    }
    const bool Keys = HasKeyList();
    if (F->DataType() == ftBoolean && !Keys) {
        return F->IsNull() ? cbGrayed : (F->AsBoolean() ? cbChecked : cbUnchecked);
    }
    if (IsCheckboxNumericType(F->DataType()) && !Keys) {
        // Only exactly 1 is checked; 0, 2 and -1 all show as unchecked, and null is grey.
        return F->IsNull() ? cbGrayed : (F->AsFloat() == 1.0 ? cbChecked : cbUnchecked);
    }
    // Without a key list no text can match: the field's text is not worked out for every cell
    // painted or exported.
    if (!Keys) {
        return cbGrayed;
    }
    const String Text = F->Text();
    if (MatchesKeyListEntry(FKeyList->Strings(0), Text)) {
        return cbChecked;
    }
    // With a single entry there is nothing to tell unchecked by, so any text that does not match
    // is grey.
    if (FKeyListCount() < 2) {
        return cbGrayed;
    }
    return MatchesKeyListEntry(FKeyList->Strings(1), Text) ? cbUnchecked : cbGrayed;
}

// Has to agree with CheckboxState: false where that could give no state but grey for an existing
// field, and false without a field.
bool TAxisBarKx::CheckboxShowsStates() {
    TField* F = Field();
    if (F == nullptr) {
        return false;
    }
    return HasKeyList() || F->DataType() == ftBoolean || IsCheckboxNumericType(F->DataType());
}

void TAxisBarKx::SetCheckboxState(TCheckBoxState Value) {
    TField* F = Field();
    if (F == nullptr) {
        return;
    }
    // Grey is let through for any field, because it is stored as null and needs no text or number
    // to stand for it.
    if (Value != cbGrayed && !CheckboxShowsStates()) {
        MessageBeep(0);
        return;
    }
    if (Value == cbGrayed) {
        StoreCellValue(String(), Null(), false);
    } else if (F->DataType() == ftBoolean) {
        StoreCellValue(String(), Variant(Value == cbChecked), false);
    } else if (IsCheckboxNumericType(F->DataType()) && !HasKeyList()) {
        StoreCellValue(String(), Variant(Value == cbChecked ? 1 : 0), false);
    } else {
        // The first text of the entry is the one written: checking with "Y;Yes" stores "Y". If the
        // list has no second entry, unchecking stores the empty text.
        const int I = Value == cbChecked ? 0 : 1;
        String Text = I < FKeyListCount() ? FKeyList->Strings(I) : String();
        const size_t Semi = Text.find(u';');
        if (Semi != String::npos) {
            Text = Text.substr(0, Semi);
        }
        Text = Trim(Text);
        StoreCellValue(Text, Variant(Text), true);
    }
}

// The index comes from the first source that applies: the position in the key list, the position
// in the pick list, or the number itself. Whatever ends at -1, a null number included, gives
// FNotInKeyListIndex.
int TAxisBarKx::GetImageIndex() {
    TField* F = Field();
    if (F == nullptr) {
        return -1;
    }
    int Result = -1;
    if (HasKeyList()) {
        Result = ExactIndexOf(FKeyList.get(), F->Text());
    } else if (HasPickList()) {
        Result = FPickList->IndexOf(F->Text());
    } else if (!F->IsNull() && FieldTypeCanBeImageIndex(F->DataType())) {
        Result = FieldAsIntegerDef(F, -1);
    }
    return Result == -1 ? FNotInKeyListIndex : Result;
}

// Resets the given Params to the bar's defaults for the current data cell, as callers pass reused
// objects. It must run before GetColCellParams, which works on these values. Without a grid Col,
// Row and Font are left as they were.
void TAxisBarKx::FillColCellParams(TAxisColCellParamsKx* Params) {
    TCustomDBAxisGridKx* G = Grid();
    if (G != nullptr) {
        const TGridCoord Cell = G->CurrentDataCell();
        Params->Col = Cell.X;
        Params->Row = Cell.Y;
        Params->Font = G->DummiFont();
    }
    Params->State = {};
    Params->Background = Color();
    Params->Alignment = Alignment();
    Params->ImageIndex = GetImageIndex();
    Params->Text = DisplayText();
    Params->CheckboxState = CheckboxState();
    Params->ReadOnly = ReadOnly();
    Params->TextEditing = TextEditing();
    Params->BlankCell = false;
    Params->TextIsLink = FCellDataIsLink;
    Params->ImageIsLink = FCellDataIsLink;
}

// Adds the underline to a link under the mouse. The style is set on the font object itself, so
// whatever else uses the font passed in, such as the grid's canvas, gets the underline too.
void TAxisBarKx::GetColCellParams(bool EditMode, TAxisColCellParamsKx* Params) {
    TCustomDBAxisGridKx* G = Grid();
    if (G != nullptr && Params->Font != nullptr && G->HotTrackCell().X == Params->Col &&
        G->HotTrackCell().Y == Params->Row && G->HotTextIsLink(Params->Col, Params->Row)) {
        Params->Font->SetStyle(Params->Font->Style() | fsUnderline);
    }
}

bool TAxisBarKx::GetCellDataIsLink() {
    TCustomDBAxisGridKx* G = Grid();
    if (G == nullptr) {
        return FCellDataIsLink;
    }
    TAxisColCellParamsKx* Params = G->LinkTestColCellParams();
    FillColCellParams(Params);
    // Replaces the font set by FillColCellParams, so that GetColCellParams works on the canvas
    // font here.
    Params->Font = G->Canvas()->Font();
    GetColCellParams(false, Params);
    return Params->TextIsLink;
}

bool TAxisBarKx::GetCellImageIsLink() {
    TCustomDBAxisGridKx* G = Grid();
    if (G == nullptr) {
        return FCellDataIsLink;
    }
    TAxisColCellParamsKx* Params = G->LinkTestColCellParams();
    FillColCellParams(Params);
    Params->Font = G->Canvas()->Font();
    GetColCellParams(false, Params);
    return Params->ImageIsLink;
}

int TAxisBarKx::LocatePickList(const String& Text, bool PartialKey) {
    if (FPickList == nullptr) {
        return -1;
    }
    TLocateOptions Options;
    if (PartialKey) {
        Options = {loPartialKey};
    }
    int I = FindInStrings(*FPickList, Text, Options);
    // The second search runs only if the first fails, so with "ABC" before "abc" in the list,
    // "abc" still finds its own entry.
    if (I < 0 && FCaseInsensitiveTextSearch) {
        I = FindInStrings(*FPickList, Text, Options | loCaseInsensitive);
    }
    return I;
}

// Key is set only when the result is One. OnNotInList is asked only if no entry shows the text; an
// ambiguous text is returned as Several without asking.
TListTextNamesKx TAxisBarKx::FindListKey(const String& Text, Variant& Key) {
    const TListTextNamesKx Names = LocateListKey(Text, Key);
    if (Names != TListTextNamesKx::None || !OnNotInList) {
        return Names;
    }
    bool Recheck = false;
    OnNotInList(this, Text, Recheck);
    // The list is searched again only if the handler asks for it, for instance after adding the
    // missing entry.
    if (!Recheck) {
        return TListTextNamesKx::None;
    }
    const TListTextNamesKx Added = LocateListKey(Text, Key);
    // The cache would show the added entry's key as no text until the list is read again.
    if (Added == TListTextNamesKx::One && FLookupParams->LookupActive()) {
        FLookupParams->RefreshLookupValue(Key);
    }
    return Added;
}

bool TAxisBarKx::StoresListKeys() {
    return FLookupParams->LookupActive() || GetBarType() == ctKeyPickList;
}

// Two entries showing one text leave the text no way to say which is meant; the record's own key
// among them is kept, as the text shows it unchanged.
TListTextNamesKx TAxisBarKx::LocateListKey(const String& Text, Variant& Key) {
    std::vector<Variant> Keys = ListKeysShowing(Text, false);
    // Case is ignored only if no entry matches exactly, so entries differing just in case do not
    // make an exactly typed text ambiguous.
    if (Keys.empty() && FCaseInsensitiveTextSearch) {
        Keys = ListKeysShowing(Text, true);
    }
    if (Keys.empty()) {
        return TListTextNamesKx::None;
    }
    if (Keys.size() == 1) {
        Key = Keys.front();
        return TListTextNamesKx::One;
    }
    // Say keys 3 and 8 both show "Smith": a record holding 8 keeps 8, while one holding 5, or no
    // key at all, gets Several.
    const Variant Held = RecordListKey();
    for (const Variant& Each : Keys) {
        if (!VarIsEmpty(Held) && VariantsEqual(Each, Held)) {
            Key = Each;
            return TListTextNamesKx::One;
        }
    }
    return TListTextNamesKx::Several;
}

// Collects the key of each entry that shows the text, not just the first, since LocateListKey has
// to tell one match from several. A bar that does not store list keys gives an empty result.
std::vector<Variant> TAxisBarKx::ListKeysShowing(const String& Text, bool IgnoreCase) {
    const TLocateOptions Options = IgnoreCase ? TLocateOptions{loCaseInsensitive} : TLocateOptions{};
    std::vector<Variant> Keys;
    if (FLookupParams->LookupActive()) {
        TDataSet* List = ColumnLookupListDataSet();
        if (List == nullptr || !List->Active()) {
            return Keys;
        }
        const String KeyNames = FLookupParams->LookupKeyFieldNames();
        TField* Shown = List->FieldByName(GetDropDownBoxListField());
        ForEachDataSetRow(*List, [&] {
            if (TextsMatch(Shown->AsString(), Text, Options)) {
                Keys.push_back(List->FieldValues(KeyNames));
            }
        });
        return Keys;
    }
    if (GetBarType() != ctKeyPickList) {
        return Keys;
    }
    // An entry counts only if it has both a text and a key: with five texts and three keys,
    // indexes 0 to 2 are considered.
    const int Count = std::min(FPickListCount(), FKeyListCount());
    for (int I = FindInStrings(*FPickList, Text, Options); I >= 0 && I < Count;
         I = FindInStrings(*FPickList, Text, Options, I + 1)) {
        Keys.push_back(Variant(FKeyList->Strings(I)));
    }
    return Keys;
}

Variant TAxisBarKx::RecordListKey() {
    TCustomDBAxisGridKx* G = Grid();
    TDataSet* DS = G != nullptr && G->DataLink()->Active() ? G->DataLink()->DataSet() : nullptr;
    if (DS == nullptr || DS->IsEmpty()) {
        return Variant();
    }
    if (FLookupParams->LookupActive()) {
        const Variant Key = FieldsArrayValue(*DS, FieldsArrayByNames(*DS, G, FLookupParams->KeyFieldNames()));
        // A null key is turned into an Empty one, so that LocateListKey needs a single test for
        // "no key held".
        return VarIsNull(Key) ? Variant() : Key;
    }
    TField* F = Field();
    // Given as text, the same form in which ListKeysShowing returns the entries of a key list, so
    // the two can be compared.
    return F == nullptr || F->IsNull() ? Variant() : Variant(F->Text());
}

// The drop-down box's own list source goes before the lookup's data set. The result may be null,
// and callers have to check for it.
TDataSet* TAxisBarKx::ColumnLookupListDataSet() {
    TDataSource* Src = FDropDownBox->ListSource();
    if (Src != nullptr && Src->DataSet() != nullptr) {
        return Src->DataSet();
    }
    return FLookupParams->LookupIsSetUp() ? FLookupParams->LookupDataSet() : nullptr;
}

String TAxisBarKx::GetDropDownBoxListField() {
    if (GetBarType() != ctDataList) {
        return FLookupParams->LookupDisplayFieldName();
    }
    const String Actual = FDropDownBox->GetActualListField();
    if (!Actual.empty()) {
        return Actual;
    }
    TDataSource* Src = FDropDownBox->ListSource();
    TDataSet* DS = Src != nullptr ? Src->DataSet() : nullptr;
    if (DS == nullptr) {
        return String();
    }
    // With no list field named, the list's field of the same name as the bar's is taken, and
    // failing that its first field.
    if (DS->FindField(FFieldName) != nullptr) {
        return FFieldName;
    }
    return DS->Fields().Count() > 0 ? DS->Fields()[0]->FieldName() : String();
}

void TAxisBarKx::DropDownBoxApplyTextFilter(TDataSet* DataSet, const String& FieldName, TLSAutoFilterTypeKx Operation,
                                            const String& FilterText) {
    DefaultDropDownBoxApplyTextFilter(DataSet, FieldName, Operation, FilterText);
}

// Builds a LIKE filter. With "%" as the wildcard, field City and the text O'Br, a "contains"
// search gives [City] like '%O''Br%'; any other operation leaves out the leading wildcard and so
// matches beginnings.
void TAxisBarKx::DefaultDropDownBoxApplyTextFilter(TDataSet* DataSet, const String& FieldName,
                                                   TLSAutoFilterTypeKx Operation, const String& FilterText) {
    const String W = FDropDownBox->GetLikeWildcardForSeveralCharacters();
    const String Prefix = Operation == lsftContainsKx ? W : String();
    if (DataSet == nullptr) {
        return;
    }
    if (FilterText.empty()) {
        DataSet->SetFilter(String());
        return;
    }
    TFilterOptions Options = DataSet->FilterOptions();
    if (FCaseInsensitiveTextSearch) {
        Options = Options | foCaseInsensitive;
    } else {
        Options = Options - foCaseInsensitive;
    }
    // Set before the filter text, so that a data set which is already filtering applies the new
    // text under the right case rule. The other options are kept.
    DataSet->SetFilterOptions(Options);
    // A quote in the text is doubled, as it would otherwise end the literal early.
    DataSet->SetFilter(u"[" + FieldName + u"] like '" + Prefix +
                       StringReplace(FilterText, u"'", u"''", {TReplaceFlag::rfReplaceAll}) + W + u"'");
    DataSet->SetFiltered(true);
}

// Tells whether the row is taller than one line of text in the bar's font; only then is wrapping
// of use. If the spacing, leading and height add up to 21, a row of 21 does not wrap and one of 22
// does.
bool TAxisBarKx::CurLineWordWrap(int RowHeight) {
    TCustomDBAxisGridKx* G = Grid();
    if (!WordWrap() || G == nullptr) {
        return false;
    }
    TCanvas* Canvas = G->Canvas();
    const std::unique_ptr<TFont> Saved(New<TFont>());
    // The text metrics come from the font selected in the canvas, so the bar's font is put there
    // for the measurement and the grid's own is restored on leaving.
    const bool Swap = !Canvas->Font()->Equals(*Font());
    if (Swap) {
        Saved->Assign(Canvas->Font());
        Canvas->Font()->Assign(Font());
    }
    const TScopeExit Restore([Canvas, &Saved, Swap] {
        if (Swap) {
            Canvas->Font()->Assign(Saved.get());
        }
    });
    TTextMetric TM;
    GetTextMetrics(Canvas, TM);
    return G->Interlinear() + TM.tmExternalLeading + TM.tmHeight + TM.tmInternalLeading < RowHeight;
}

bool TAxisBarKx::UseRightToLeftReading() {
    return BiDiMode() != bdLeftToRight;
}

bool TAxisBarKx::UseRightToLeftScrollBar() {
    return BiDiMode() == bdRightToLeft || BiDiMode() == bdRightToLeftNoAlign;
}

bool TAxisBarKx::UseRightToLeftAlignment() {
    // Mirroring takes the full right-to-left mode, not the variants for reading or without
    // alignment, and the field's alignment may still rule it out. A bar without a field is
    // mirrored.
    return BiDiMode() == bdRightToLeft && (Field() == nullptr || FieldAlignmentMayMirror(Field()));
}

int TAxisBarKx::GetCellHeight(int Row) const {
    TCustomDBAxisGridKx* G = Grid();
    return G != nullptr ? G->VertAxis()->GetCelLens(Row) : 0;
}

} // namespace kx
