// STColumnFilterKx.h: a column's simple filter (the column's STFilter): the filter text typed or
// built for the column, its parsed expression, the translation between the texts a lookup or
// key/pick-list column shows and the key values a filter holds, and the ticked values of the
// column's filter value list.
//
// Owned by its column (made by the column's NewSTFilter, freed with it). The list source is
// reached through a field data link; a freed data source lets go of its links itself.
// Invariant: Expression() is the parse of ExpressionStr() (with the column's value type and the
// center's default operator, recoded to keys), or, after SetExpression, the record whose canonical
// text ExpressionStr() holds. A text that does not parse changes neither.
#pragma once

#include "dbgrid/DbUtilsKx.h"
#include "gridbase/Forward.h"
#include "platform/classes/Interface.h"
#include "platform/classes/Object.h"
#include "platform/classes/Persistent.h"

#include <vector>

namespace kx {

class TColumnKx;
class TCustomDBGridKx;
class TDataSet;
class TDataSource;
class TField;
class TFieldDataLink;
class TStrings;

class TSTColumnFilterKx : public TPersistent {
public:
    static const TClassRef& StaticClass();
    const TClassRef& ClassType() const override { return StaticClass(); }

    TSTColumnFilterKx();
    ~TSTColumnFilterKx() override;
    virtual void Create(TColumnKx* AColumn);
    void Destroy() override;
    // DataField, Visible, KeyField, ListField and ListSource; not the expression.
    void Assign(const TPersistent* Source) override;

    TColumnKx* Column() const { return FColumn; }
    TCustomDBGridKx* Grid() const;

    const String& DataField() const { return FDataField; }
    void SetDataField(const String& Value) { FDataField = Value; }
    int DropDownListRows() const { return FDropDownListRows; }
    void SetDropDownListRows(int Value) { FDropDownListRows = Value; }
    int DropDownListWidth() const { return FDropDownListWidth; }
    void SetDropDownListWidth(int Value) { FDropDownListWidth = Value; }
    const String& KeyCommaText() const { return FKeyCommaText; }
    void SetKeyCommaText(const String& Value) { FKeyCommaText = Value; }
    const String& KeyField() const { return FKeyField; }
    void SetKeyField(const String& Value) { FKeyField = Value; }
    const Variant& KeyValues() const { return FKeyValues; }
    void SetKeyValues(const Variant& Value) { FKeyValues = Value; }
    const String& ListField() const { return FListField; }
    void SetListField(const String& Value) { FListField = Value; }
    TDataSource* ListSource() const;
    void SetListSource(TDataSource* Value);
    bool Visible() const { return FVisible; }
    void SetVisible(bool Value);
    bool FilterOnKeyPress() const { return FFilterOnKeyPress; }
    void SetFilterOnKeyPress(bool Value) { FFilterOnKeyPress = Value; }
    bool FilterOnContains() const { return FFilterOnContains; }
    void SetFilterOnContains(bool Value) { FFilterOnContains = Value; }
    bool MultiValues() const { return FMultiValues; }
    void SetMultiValues(bool Value) { FMultiValues = Value; }
    bool EqualString() const { return FEqualString; }
    void SetEqualString(bool Value) { FEqualString = Value; }
    TDropDownFormCallParamsKx* DropDownFormParams() const { return FDropDownFormParams.get(); }
    // The texts and keys the list source held when its link last became active.
    TStrings* List() const { return FList.get(); }
    TStrings* Keys() const { return FKeys.get(); }
    std::vector<bool>& ListValuesCheckingState() { return FListValuesCheckingState; }

    // ---- the value list's state while it is shown (the filter row's list items keep it)
    int PopupListboxDownIndex() const { return FPopupListboxDownIndex; }
    void SetPopupListboxDownIndex(int Value) { FPopupListboxDownIndex = Value; }
    int PopupListboxDragHoverIndex() const { return FPopupListboxDragHoverIndex; }
    void SetPopupListboxDragHoverIndex(int Value) { FPopupListboxDragHoverIndex = Value; }
    // The ticked values stay when the next value is executed.
    bool EnterNotClearData() const { return FEnterNotClearData; }
    void SetEnterNotClearData(bool Value) { FEnterNotClearData = Value; }
    // A value row is being executed.
    bool InFilterListBox() const { return FInFilterListBox; }
    void SetInFilterListBox(bool Value) { FInFilterListBox = Value; }

    const TSTFilterExpressionKx& Expression() const { return FExpression; }
    // Takes the record as it is and writes its canonical text (not parsed again).
    void SetExpression(const TSTFilterExpressionKx& Value);
    const String& ExpressionStr() const { return FExpressionStr; }
    // Only the expression's first operator and relation, the text untouched: for a moment in which
    // the filter must count as empty (a value list of the other columns' records).
    void SetExpressionOperators(TSTFilterOperatorKx Operator1, TSTFilterOperatorKx Relation);
    // Parses and stores; a bad text throws and leaves text and expression as they were.
    void SetExpressionStr(const String& Value);
    // No filter: KeyValues Null and an empty text.
    void Clear();
    // The filter in force: the grid keeps each column's filter when it applied them, and takes it
    // back when an application fails, so that a filter the dataset refuses does not stay and fail
    // every later application. Before any application no filter is in force.
    void KeepAsApplied();
    void RestoreApplied();

    // KeyField, ListField and the list dataset all known: the filter holds keys of a list.
    bool ListIsLookup() const;
    String CurrentDataField() const;
    String CurrentKeyField() const;
    String CurrentListField() const;
    TDataSet* CurrentListDataSet() const;
    // The distinct values of the list source's ListField (or the column's field), while both the
    // grid's link and the list source are active; else nullptr.
    TIntfPtr<IMemTableDataFieldValueListKx> GetFieldValueList();

    // The operand as the simple filter dialog shows it: keys turned into their list texts, list
    // elements joined by ",", quoted where the text would not read back as one value.
    String GetOperandAsString(TSTFilterOperatorKx Operator, const Variant& Operand);
    // The ticked data rows of a value list become the filter «='a'» or «in ('a','b')».
    void SetExpressionFromCheckedItems(TStrings* Items, const std::vector<bool>& States);
    // Ticks the data rows whose values the filter selects; other rows keep their state.
    void CheckListValuesFromExpression(TStrings* Items, std::vector<bool>& States);

    // The filter language's text of Expression; with a list source only the first operand.
    virtual String ExpressionToStr() const;
    virtual bool HasListSource() const;
    virtual void InternalSetExpressionStr(const String& Text);
    virtual String GetFilterFieldName() const;
    // With a key field, the first operand as recoded to keys.
    virtual Variant GetOperand1() const;
    virtual Variant GetOperand2() const;
    // Between the pick list's texts and the key list's values, for a column that has both.
    virtual void CheckRecodeKeyList(TSTFilterExpressionKx& Expression, bool DisplayToData);

private:
    void ListLinkActiveChanged(TObject* Sender);
    void RepaintTitles();
    void UpdateTitleBold();
    TSTOperandTypeKx ColumnOperandType() const;
    TSTFilterDefaultOperatorKx DefaultOperator(const TSTFilterExpressionKx& Expression) const;
    // The active lookup field of the grid's dataset named like the column, if any.
    TField* DataSetLookupField() const;
    void RecodeToKeys(TSTFilterExpressionKx& Expression) const;
    Variant ListValueToKey(const Variant& Value) const;
    Variant KeyToListValue(const Variant& Value) const;
    String ElementText(TSTFilterOperatorKx Operator, const Variant& Element) const;

    TColumnKx* FColumn = nullptr;
    String FDataField;
    int FDropDownListRows = 15;
    int FDropDownListWidth = 0;
    String FKeyCommaText;
    String FKeyField;
    TOwnedPtr<TStrings> FKeys;
    Variant FKeyValues = Null();
    TOwnedPtr<TStrings> FList;
    String FListField;
    TOwnedPtr<TFieldDataLink> FListLink;
    TOwnedPtr<TStrings> FPopupFilterItems;
    int FPopupListboxDownIndex = -1;
    int FPopupListboxDragHoverIndex = -1;
    bool FVisible = true;
    bool FFilterOnKeyPress = false;
    bool FFilterOnContains = false;
    bool FMultiValues = false;
    bool FEqualString = false;
    TOwnedPtr<TDropDownFormCallParamsKx> FDropDownFormParams;
    bool FEnterNotClearData = false;
    TSTFilterExpressionKx FExpression;
    String FExpressionStr;
    TSTFilterExpressionKx FAppliedExpression; // the filter in force, and its text
    String FAppliedExpressionStr;
    bool FInFilterListBox = false;
    std::vector<bool> FListValuesCheckingState;
};

} // namespace kx
