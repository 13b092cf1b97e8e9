// Field.h: TField, typed access to one column of a dataset's current record, with its list
// classes TFields and TFieldList and the lookup cache TLookupList.
//
// A field holds no value: reads go through its dataset's GetFieldData and writes through
// StoreFieldData, so a field always shows the buffer the dataset's state selects (the active row,
// the calc buffer while calculating, a scratch buffer while filtering). Typed setters check and
// convert first (range, parse) and only then write, so a refused value leaves the record as it was.
// The typed kinds (TIntegerField, TStringField...) live in FieldTypes.h.
// A field joins a dataset's Fields with SetDataSet, only while the dataset is closed; names are
// unique in a dataset without regard to case. Calculated, lookup and aggregate fields have
// FieldNo 0 or less; data fields get their definition's FieldNo when the dataset binds its fields.
#pragma once

#include "platform/classes/Component.h"
#include "platform/db/DBTypes.h"
#include "platform/db/Forward.h"
#include "platform/rtl/Event.h"
#include "platform/rtl/Variant.h"

#include <memory>
#include <utility>
#include <vector>

namespace kx {

class TStream;

using TFieldNotifyEvent = TEvent<void(TField* Sender)>;
using TFieldGetTextEvent = TEvent<void(TField* Sender, String& Text, bool DisplayText)>;
using TFieldSetTextEvent = TEvent<void(TField* Sender, const String& Text)>;

// Key-to-value pairs of a lookup field with LookupCache on; keys compare as Variants (element by
// element for the arrays of several key fields).
class TLookupList {
public:
    void Add(const Variant& AKey, const Variant& AValue);
    void Clear() { FList.clear(); }
    int Count() const { return static_cast<int>(FList.size()); }
    // Null when the key is not in the list.
    Variant ValueOfKey(const Variant& AKey) const;

private:
    std::vector<std::pair<Variant, Variant>> FList;
};

class TField : public TComponent {
public:
    static const TClassRef& StaticClass();
    const TClassRef& ClassType() const override { return StaticClass(); }

    void Create(TComponent* AOwner) override;
    void Destroy() override;

    TDataSet* DataSet() const { return FDataSet; }
    void SetDataSet(TDataSet* ADataSet);
    const String& FieldName() const { return FFieldName; }
    void SetFieldName(const String& Value);
    int FieldNo() const { return FFieldNo; }
    // Position in the dataset's Fields; -1 without a dataset.
    int Index() const;
    void SetIndex(int Value);
    TFieldType DataType() const { return FDataType; }
    TFieldKind FieldKind() const { return FFieldKind; }
    void SetFieldKind(TFieldKind Value);
    bool Calculated() const { return FFieldKind == fkCalculated; }
    bool Lookup() const { return FFieldKind == fkLookup; }
    int Size() const { return FSize; }
    void SetSize(int Value);
    bool Required() const { return FRequired; }
    void SetRequired(bool Value) { FRequired = Value; }
    bool ReadOnly() const { return FReadOnly; }
    void SetReadOnly(bool Value);
    bool Visible() const { return FVisible; }
    void SetVisible(bool Value);
    TAlignment Alignment() const { return FAlignment; }
    void SetAlignment(TAlignment Value);
    // The label shown in titles and messages: DisplayLabel, else FieldName.
    String DisplayName() const { return FDisplayLabel.empty() ? FFieldName : FDisplayLabel; }
    String DisplayLabel() const { return DisplayName(); }
    void SetDisplayLabel(const String& Value);
    // The width in characters; 0 stored means the kind's default.
    int DisplayWidth() const { return FDisplayWidth > 0 ? FDisplayWidth : DefaultWidth(); }
    void SetDisplayWidth(int Value);
    const String& EditMask() const { return FEditMask; }
    void SetEditMask(const String& Value);
    const String& DefaultExpression() const { return FDefaultExpression; }
    void SetDefaultExpression(const String& Value) { FDefaultExpression = Value; }
    TAutoRefreshFlag AutoGenerateValue() const { return FAutoGenerateValue; }
    void SetAutoGenerateValue(TAutoRefreshFlag Value) { FAutoGenerateValue = Value; }
    TProviderFlags ProviderFlags() const { return FProviderFlags; }
    void SetProviderFlags(TProviderFlags Value) { FProviderFlags = Value; }
    const String& Origin() const { return FOrigin; }
    void SetOrigin(const String& Value) { FOrigin = Value; }
    virtual bool IsBlob() const { return false; }

    // Lookup settings: KeyFields of this dataset find LookupKeyFields in LookupDataSet, whose
    // LookupResultField is the value.
    TDataSet* LookupDataSet() const { return FLookupDataSet; }
    void SetLookupDataSet(TDataSet* Value);
    const String& LookupKeyFields() const { return FLookupKeyFields; }
    void SetLookupKeyFields(const String& Value);
    const String& KeyFields() const { return FKeyFields; }
    void SetKeyFields(const String& Value);
    const String& LookupResultField() const { return FLookupResultField; }
    void SetLookupResultField(const String& Value);
    bool LookupCache() const { return FLookupCache; }
    void SetLookupCache(bool Value);
    TLookupList& LookupList();
    void RefreshLookupList();
    // The value of a lookup field for the current row of its dataset, written into the field.
    void CalcLookupValue();

    // --- Values ---
    Variant Value() const { return AsVariant(); }
    void SetValue(const Variant& Value) { SetAsVariant(Value); }
    virtual Variant AsVariant() const;
    virtual void SetAsVariant(const Variant& Value);
    virtual String AsString() const;
    virtual void SetAsString(const String& Value);
    virtual Integer AsInteger() const;
    virtual void SetAsInteger(Integer Value);
    virtual Int64 AsLargeInt() const;
    virtual void SetAsLargeInt(Int64 Value);
    virtual double AsFloat() const;
    virtual void SetAsFloat(double Value);
    virtual bool AsBoolean() const;
    virtual void SetAsBoolean(bool Value);
    virtual TDateTime AsDateTime() const;
    virtual void SetAsDateTime(TDateTime Value);
    virtual Currency AsCurrency() const;
    virtual void SetAsCurrency(Currency Value);
    virtual TBytes AsBytes() const;
    virtual void SetAsBytes(const TBytes& Value);
    // The text for editing (OnGetText with DisplayText false) and for display.
    String Text() const;
    void SetText(const String& Value);
    String DisplayText() const;
    Variant OldValue() const;
    bool IsNull() const;
    // Sets the value to Null (aggregate fields have none to clear).
    virtual void Clear();
    bool CanModify() const;
    virtual bool IsValidChar(Char InputChar) const;
    // Asks the data links to focus the control that shows this field.
    void FocusControl();
    // OnValidate with Value as the field's value while it runs; the dataset calls it before a write.
    virtual void Validate(const Variant& Value);

    TFieldNotifyEvent OnChange;
    TFieldNotifyEvent OnValidate;
    TFieldGetTextEvent OnGetText;
    TFieldSetTextEvent OnSetText;

protected:
    friend class TDataSet;
    friend class TFields;

    void Notification(TComponent* AComponent, TOperation Operation) override;
    virtual void GetTextValue(String& Text, bool DisplayText) const;
    virtual void SetTextValue(const String& Value);
    virtual int DefaultWidth() const { return 10; }
    // Raises "Invalid field size" for a size the kind cannot have; most kinds have none.
    virtual void CheckTypeSize(int Value) const;
    virtual void Bind(bool Binding);
    virtual void Change();
    // The field's value through its dataset; false when it has none.
    bool GetData(Variant& Value) const;
    // The value read in place (TDataSet::PeekFieldData); false when only GetData can read it.
    bool PeekData(TFieldDataPeek& Peek) const;
    void SetData(const Variant& Value);
    // As above, handing the value on without a copy.
    void SetData(Variant&& Value);
    void SetDataType(TFieldType Value) { FDataType = Value; }
    // Layout-affecting changes repaint grids' columns; others only their data.
    void PropertyChanged(bool LayoutAffected);
    [[noreturn]] void AccessError(const String& TypeName) const;
    void CheckInactive() const;
    void ValidateLookupInfo(bool All);
    void SetFieldNo(int Value) { FFieldNo = Value; }

private:
    TDataSet* FDataSet = nullptr;             // the dataset whose Fields list this field
    TDataSet* FLookupDataSet = nullptr;       // free-notified
    std::unique_ptr<TLookupList> FLookupList; // made on first use
    String FFieldName;
    String FDisplayLabel;
    String FEditMask;
    String FDefaultExpression;
    String FOrigin;
    String FLookupKeyFields;
    String FKeyFields;
    String FLookupResultField;
    Variant FValidateValue; // the value OnValidate sees while FValidating
    TFieldType FDataType = ftUnknown;
    TFieldKind FFieldKind = fkData;
    TAlignment FAlignment = taLeftJustify;
    TAutoRefreshFlag FAutoGenerateValue = arNone;
    TProviderFlags FProviderFlags{pfInWhere, pfInUpdate};
    int FFieldNo = 0;
    int FSize = 0;
    int FDisplayWidth = 0;
    bool FRequired = false;
    bool FReadOnly = false;
    bool FVisible = true;
    bool FLookupCache = false;
    bool FValidating = false;
};

// The field objects of a dataset, in order; does not own them (their owner component does).
class TFields {
public:
    explicit TFields(TDataSet* ADataSet) : FDataSet(ADataSet) {}

    TDataSet* DataSet() const { return FDataSet; }
    int Count() const { return static_cast<int>(FList.size()); }
    TField* Fields(int Index) const;
    TField* operator[](int Index) const { return Fields(Index); }
    void Add(TField* Field);
    void Remove(TField* Field);
    void Clear() { FList.clear(); }
    int IndexOf(const TField* Field) const;
    // Names compare without regard to case (locale rules).
    TField* FindField(const String& FieldName) const;
    TField* FieldByName(const String& FieldName) const;
    TField* FieldByNumber(int FieldNo) const;
    // Raises "Field name missing" and "Duplicate field name '%s'" for the dataset.
    void CheckFieldName(const String& FieldName) const;
    void SetFieldIndex(TField* Field, int Value);
    const std::vector<TField*>& Items() const { return FList; }

private:
    TDataSet* FDataSet;
    std::vector<TField*> FList;
};

// The flat list of a dataset's fields by full name. Without object fields it is Fields itself,
// so it is rebuilt from Fields whenever it is read after a change.
class TFieldList {
public:
    explicit TFieldList(TDataSet* ADataSet) : FDataSet(ADataSet) {}
    int Count() const;
    TField* Fields(int Index) const;
    TField* Find(const String& Name) const;
    TField* FieldByName(const String& Name) const;
    bool Updated() const { return FUpdated; }
    void SetUpdated(bool Value) { FUpdated = Value; }
    void Update() const;

private:
    TDataSet* FDataSet;
    mutable std::vector<TField*> FList; // cache of Fields, refreshed by Update()
    mutable bool FUpdated = false;
};

// Makes a field of Class owned by AOwner (New<> for a class known only by reference).
TField* CreateFieldOfClass(const TClassRef& Class, TComponent* AOwner);

} // namespace kx
