// MTDataStructKx.h: the field structure of a record store: TMTDataStructKx, an ordered list of
// field definitions, and TMTDataFieldKx with its nine kinds (string, numeric, date-time, blob,
// boolean, interface, variant, object reference, SQL time stamp).
//
// Ownership: the store owns its structure (component owner); the structure owns its definitions
// (component owner) and frees them itself in Clear and Destroy. A definition knows the structure
// that lists it (DataStruct) and reports every change of a reporting property to it; the structure
// runs StructChanged (the store's listeners, then OnStructChanged) unless an update bracket is open.
// Invariants: FVarDataType always equals GetVarDataType() for the current data type; field identity
// and identity text (GUID) never change after creation; a listed definition's DataStruct() is the
// structure listing it. What makes a definition take auto-increment values (its data type, its
// AutoIncrement flag) changes only through reporting setters, so the structure can remember that
// none does until a definition joins or reports a change.
// Definitions are also the published-property carriers of the component stream (the kinds declare
// their properties in stream order through TypInfo, with the "stored" rules of each kind).
#pragma once

#include "memtable/Forward.h"
#include "platform/classes/Component.h"
#include "platform/db/DBTypes.h"
#include "platform/db/Forward.h"
#include "platform/rtl/Event.h"
#include "platform/rtl/Variant.h"

#include <vector>

namespace kx {

enum class TStringDataFieldTypesKx : Byte {
    fdtStringKx,
    fdtFixedCharKx,
    fdtWideStringKx,
    fdtGuidKx,
    fdtFixedWideCharKx,
    fdtOraIntervalKx
};
using enum TStringDataFieldTypesKx;

enum class TNumericDataFieldTypesKx : Byte {
    fdtSmallintKx,
    fdtIntegerKx,
    fdtWordKx,
    fdtFloatKx,
    fdtCurrencyKx,
    fdtBCDKx,
    fdtAutoIncKx,
    fdtLargeintKx,
    fdtFMTBcdKx,
    fdtLongWordKx,
    fdtShortintKx,
    fdtByteKx,
    fdtExtendedKx,
    fdtSingleKx
};
using enum TNumericDataFieldTypesKx;

enum class TDateTimeDataFieldTypesKx : Byte { fdtDateKx, fdtTimeKx, fdtDateTimeKx };
using enum TDateTimeDataFieldTypesKx;

enum class TInterfaceDataFieldTypesKx : Byte { fdtInterfaceKx, fdtIDispatchKx };
using enum TInterfaceDataFieldTypesKx;

enum class TVariantDataFieldTypesKx : Byte { fdtVariant, fdtBytes, fdtVarBytes };
using enum TVariantDataFieldTypesKx;

enum class TSQLTimeStampDataFieldTypesKx : Byte { fdtTimeStampKx, fdtOraTimeStampKx, fdtTimeStampOffsetKx };
using enum TSQLTimeStampDataFieldTypesKx;

// The Variant type in which records hold values of a platform field type.
TVarType FieldTypeToVarType(TFieldType DataType);
// The definition class for a platform field type; nullptr for the types no kind stands for
// (cursor, ADT, array, reference, dataset, connection, params, stream, object).
const TClassRef* DataFieldClassForType(TFieldType DataType);

class TMTDataStructKx : public TComponent {
public:
    static const TClassRef& StaticClass();
    const TClassRef& ClassType() const override { return StaticClass(); }

    // AOwner becomes MemTableData when it is a record store.
    void Create(TComponent* AOwner) override;
    void Destroy() override;

    int Count() const { return static_cast<int>(FList.size()); }
    TMemTableDataKx* MemTableData() const { return FMemTableData; }
    // Raises the platform's list error for a bad index.
    TMTDataFieldKx* GetDataField(int Index) const;
    TMTDataFieldKx* operator[](int Index) const { return GetDataField(Index); }

    // Refuses a change of the structure, before it is made, while a view over the store is being
    // built or a driver reads a record into it (TMemTableDataKx::CheckViewsSteady): the tables over
    // the store could not reopen on it then, and would keep a structure their fields do not follow.
    void CheckChangeAllowed() const;
    void Clear();
    TMTDataFieldKx* CreateField(const TClassRef& FieldClass);
    template <class T> T* CreateField() { return static_cast<T*>(CreateField(T::StaticClass())); }
    void InsertField(TMTDataFieldKx* Field);
    void RemoveField(TMTDataFieldKx* Field);
    void CheckFieldName(const String& FieldName) const;
    // Locale case-insensitive; nullptr when absent.
    TMTDataFieldKx* FindField(const String& FieldName) const;
    TMTDataFieldKx* FindFieldByGIUD(const String& GUID) const;
    TMTDataFieldKx* FieldByName(const String& FieldName) const;
    // ASCII case-insensitive; -1 when absent.
    int FieldIndex(const String& FieldName) const;
    std::vector<int> FieldsIndex(const String& FieldNames) const;
    // Resolves every ";"-separated name (raising for a missing one); appends to List when given.
    void GetFieldList(std::vector<TMTDataFieldKx*>* List, const String& FieldNames) const;

    TMTDataFieldKx* BuildDataFieldForField(TField* AField);
    TMTDataFieldKx* BuildAndCopyDataFieldForField(TField* AField);
    void BuildStructFromFields(const TFields& Fields);
    void BuildFieldDefsFromStruct(TFieldDefs& FieldDefs) const;

    void Assign(const TPersistent* Source) override;

    // Whether a definition takes auto-increment values (ftAutoInc or AutoIncrement); a new record
    // asks it, so the answer "none" is kept until a definition joins or reports a change.
    bool HasAutoIncFields() const;

    void BeginUpdate() { ++FUpdateCount; }
    void EndUpdate(bool AStructChanged);
    bool Updating() const { return FUpdateCount > 0; }
    void StructChanged();

    TNotifyEvent OnStructChanged;

    void GetChildren(const TGetChildProc& Proc, TComponent* Root) override;
    TComponent* GetChildOwner() override { return this; }

protected:
    friend class TMTDataFieldKx;

    // A definition's reporting property changed.
    void FieldChanged();
    // A definition moved to NewIndex (Index write).
    void MoveField(TMTDataFieldKx* Field, int NewIndex);
    // A definition is being destroyed while listed.
    void ForgetField(TMTDataFieldKx* Field);

private:
    void ConvertRecords(const TMTDataStructKx& NewStruct);
    // Keeps the store's records one value per definition when a definition at Index comes
    // (Null there) or goes (its values go); records already of the new width are left alone.
    void ReshapeRecords(int Index, bool Inserted);
    [[noreturn]] void FieldNotFound(const String& FieldName) const;

    std::vector<TMTDataFieldKx*> FList;       // column order; freed by Clear and Destroy
    TMemTableDataKx* FMemTableData = nullptr; // the owning store; none for a structure made alone
    Int64 FNextFieldId = 0;
    int FUpdateCount = 0;
    mutable bool FNoAutoIncKnown = false; // no definition takes auto-increment values, as last looked
};

class TMTDataFieldKx : public TComponent {
public:
    static const TClassRef& StaticClass();
    const TClassRef& ClassType() const override { return StaticClass(); }

    void Create(TComponent* AOwner) override;
    // A listed definition freed is a structure change, refused as any (CheckChangeAllowed).
    void BeforeDestruction() override;
    void Destroy() override;

    virtual TAlignment Alignment() const { return FAlignment; }
    virtual void SetAlignment(TAlignment Value);
    virtual bool AutoIncrement() const { return FAutoIncrement; }
    virtual void SetAutoIncrement(bool Value);
    bool Calculated() const { return FCalculated; }
    void SetCalculated(bool Value);
    TMTDataStructKx* DataStruct() const { return FDataStruct; }
    void SetDataStruct(TMTDataStructKx* Value);
    virtual TFieldType DataType() const { return ftUnknown; }
    virtual const String& DefaultExpression() const { return FDefaultExpression; }
    virtual void SetDefaultExpression(const String& Value);
    virtual String DisplayLabel() const { return FDisplayLabel; }
    virtual void SetDisplayLabel(const String& Value);
    // The kind's default width when none is set (0 or less).
    virtual int DisplayWidth() const { return FDisplayWidth > 0 ? FDisplayWidth : GetDefaultWidth(); }
    virtual void SetDisplayWidth(int Value);
    // Whether a width of its own is set (the stream writes only such a width).
    bool DisplayWidthStored() const { return FDisplayWidth > 0; }
    virtual const String& EditMask() const { return FEditMask; }
    virtual void SetEditMask(const String& Value);
    Int64 FieldId() const { return FFieldId; }
    virtual const String& FieldName() const { return FFieldName; }
    virtual void SetFieldName(const String& Value);
    const String& GUID() const { return FGUID; }
    // Position in its structure; -1 when not listed.
    int Index() const;
    void SetIndex(int Value);
    virtual bool ReadOnly() const { return FReadOnly; }
    virtual void SetReadOnly(bool Value);
    virtual bool Required() const { return FRequired; }
    virtual void SetRequired(bool Value);
    virtual int Size() const { return FSize; }
    // Raises "Invalid field size" when the kind has no variable size, even for an unchanged value.
    virtual void SetSize(int Value);
    virtual bool Visible() const { return FVisible; }
    virtual void SetVisible(bool Value);
    TVarType VarDataType() const { return FVarDataType; }

    virtual int GetDefaultSize() const { return 0; }
    virtual int GetDefaultWidth() const { return 10; }
    virtual bool CanDinaSize() const { return false; }
    virtual TVarType GetVarDataType() const { return FieldTypeToVarType(DataType()); }
    // Picks the subtype that stands for a platform field type.
    virtual void AssignDataType(TFieldType FieldType);
    // Display properties from and to a platform field.
    virtual void AssignProps(TField* Field);
    virtual void AssignPropsTo(TField* Field) const;
    void Assign(const TPersistent* Source) override;
    // One value of this column in the records' "Data" stream: byte-block types as vaBinary (Null
    // as no bytes), others as the writer's Variant with Null as vaNil and SQL time stamps as text.
    virtual void WriteDataToWriter(const Variant& Value, TWriter& Writer) const;
    // Value is left as it was for a byte block that this column's Variant type cannot hold.
    virtual void ReadDataFromReader(Variant& Value, TReader& Reader) const;

    TComponent* GetParentComponent() const override;
    bool HasParent() const override { return true; }
    void SetParentComponent(TComponent* Value) override;
    void ReadState(TReader& Reader) override;

protected:
    friend class TMTDataStructKx;

    // Reports a change of a reporting property to the structure.
    void Changed();
    // Asked by a reporting setter before it changes anything.
    void CheckCanChange() const;
    void RefreshVarDataType() { FVarDataType = GetVarDataType(); }
    // Kinds copy their subtype first, so that the size that depends on it can follow.
    virtual void AssignSubtype(const TMTDataFieldKx& Source) {}
    // Kinds copy their own properties from a definition of the same kind.
    virtual void AssignKindProps(const TMTDataFieldKx& Source) {}

    bool FReadOnly = false;
    int FSize = 0;

private:
    void UpdateComponentName();
    String MakeComponentName() const;
    bool ComponentNameTaken(const String& Candidate) const;
    TMTDataStructKx* NamingStruct() const;

    String FDefaultExpression;
    String FDisplayLabel;
    String FEditMask;
    String FFieldName;
    String FGUID; // made at creation; matches definitions across two structures
    TMTDataStructKx* FDataStruct = nullptr;
    Int64 FFieldId = 0;
    int FDisplayWidth = 0;
    TVarType FVarDataType = varError;
    TAlignment FAlignment = taLeftJustify;
    bool FAutoIncrement = false;
    bool FRequired = false;
    bool FVisible = true;
    bool FCalculated = false;
};

class TMTStringDataFieldKx : public TMTDataFieldKx {
public:
    static const TClassRef& StaticClass();
    const TClassRef& ClassType() const override { return StaticClass(); }
    void Create(TComponent* AOwner) override;

    TStringDataFieldTypesKx StringDataType() const { return FStringDataType; }
    void SetStringDataType(TStringDataFieldTypesKx Value);
    bool FixedChar() const { return FFixedChar; }
    void SetFixedChar(bool Value) { FFixedChar = Value; }
    bool Transliterate() const { return FTransliterate; }
    void SetTransliterate(bool Value) { FTransliterate = Value; }

    TFieldType DataType() const override;
    int GetDefaultSize() const override { return FStringDataType == fdtGuidKx ? 38 : 20; }
    int GetDefaultWidth() const override;
    bool CanDinaSize() const override { return true; }
    void AssignDataType(TFieldType FieldType) override;
    void AssignProps(TField* Field) override;
    void AssignPropsTo(TField* Field) const override;

protected:
    void AssignSubtype(const TMTDataFieldKx& Source) override;
    void AssignKindProps(const TMTDataFieldKx& Source) override;

private:
    TStringDataFieldTypesKx FStringDataType = fdtStringKx;
    bool FFixedChar = false;
    bool FTransliterate = false;
};

class TMTNumericDataFieldKx : public TMTDataFieldKx {
public:
    static const TClassRef& StaticClass();
    const TClassRef& ClassType() const override { return StaticClass(); }
    void Create(TComponent* AOwner) override;

    TNumericDataFieldTypesKx NumericDataType() const { return FNumericDataType; }
    void SetNumericDataType(TNumericDataFieldTypesKx Value);
    const String& DisplayFormat() const { return FDisplayFormat; }
    void SetDisplayFormat(const String& Value);
    const String& EditFormat() const { return FEditFormat; }
    void SetEditFormat(const String& Value);
    bool IsCurrency() const { return FCurrency; }
    void SetCurrency(bool Value);
    double MaxValue() const { return FMaxValue; }
    void SetMaxValue(double Value);
    double MinValue() const { return FMinValue; }
    void SetMinValue(double Value);
    int Precision() const { return FPrecision; }
    void SetPrecision(int Value);
    // The size under another name.
    int Scale() const { return Size(); }
    void SetScale(int Value) { SetSize(Value); }

    TFieldType DataType() const override;
    int GetDefaultSize() const override { return CanDinaSize() ? 4 : 0; }
    int GetDefaultWidth() const override;
    bool CanDinaSize() const override { return FNumericDataType == fdtBCDKx || FNumericDataType == fdtFMTBcdKx; }
    void AssignDataType(TFieldType FieldType) override;
    void AssignProps(TField* Field) override;
    void AssignPropsTo(TField* Field) const override;

protected:
    void AssignSubtype(const TMTDataFieldKx& Source) override;
    void AssignKindProps(const TMTDataFieldKx& Source) override;

private:
    String FDisplayFormat;
    String FEditFormat;
    double FMaxValue = 0;
    double FMinValue = 0;
    int FPrecision = 15;
    TNumericDataFieldTypesKx FNumericDataType = fdtSmallintKx;
    bool FCurrency = false;
};

class TMTDateTimeDataFieldKx : public TMTDataFieldKx {
public:
    static const TClassRef& StaticClass();
    const TClassRef& ClassType() const override { return StaticClass(); }
    void Create(TComponent* AOwner) override;

    TDateTimeDataFieldTypesKx DateTimeDataType() const { return FDateTimeDataType; }
    void SetDateTimeDataType(TDateTimeDataFieldTypesKx Value);
    const String& DisplayFormat() const { return FDisplayFormat; }
    void SetDisplayFormat(const String& Value) { FDisplayFormat = Value; }

    TFieldType DataType() const override;
    int GetDefaultWidth() const override { return 18; }
    void AssignDataType(TFieldType FieldType) override;
    void AssignProps(TField* Field) override;
    void AssignPropsTo(TField* Field) const override;

protected:
    void AssignSubtype(const TMTDataFieldKx& Source) override;
    void AssignKindProps(const TMTDataFieldKx& Source) override;

private:
    String FDisplayFormat;
    TDateTimeDataFieldTypesKx FDateTimeDataType = fdtDateKx;
};

class TMTBlobDataFieldKx : public TMTDataFieldKx {
public:
    static const TClassRef& StaticClass();
    const TClassRef& ClassType() const override { return StaticClass(); }
    void Create(TComponent* AOwner) override;

    // One of the platform's ftBlob..ftWideMemo.
    TFieldType BlobType() const { return FBlobType; }
    void SetBlobType(TFieldType Value);
    bool GraphicHeader() const { return FGraphicHeader; }
    void SetGraphicHeader(bool Value);
    bool Transliterate() const { return FTransliterate; }
    void SetTransliterate(bool Value);

    TFieldType DataType() const override { return FBlobType; }
    void AssignDataType(TFieldType FieldType) override;
    void AssignProps(TField* Field) override;
    void AssignPropsTo(TField* Field) const override;

protected:
    void AssignKindProps(const TMTDataFieldKx& Source) override;

private:
    TFieldType FBlobType = ftBlob;
    bool FGraphicHeader = true;
    bool FTransliterate = false;
};

class TMTBooleanDataFieldKx : public TMTDataFieldKx {
public:
    static const TClassRef& StaticClass();
    const TClassRef& ClassType() const override { return StaticClass(); }
    void Create(TComponent* AOwner) override;

    const String& DisplayValues() const { return FDisplayValues; }
    void SetDisplayValues(const String& Value) { FDisplayValues = Value; }

    TFieldType DataType() const override { return ftBoolean; }
    int GetDefaultWidth() const override;
    void AssignDataType(TFieldType FieldType) override;
    void AssignProps(TField* Field) override;
    void AssignPropsTo(TField* Field) const override;

protected:
    void AssignKindProps(const TMTDataFieldKx& Source) override;

private:
    String FDisplayValues;
};

class TMTInterfaceDataFieldKx : public TMTDataFieldKx {
public:
    static const TClassRef& StaticClass();
    const TClassRef& ClassType() const override { return StaticClass(); }
    void Create(TComponent* AOwner) override;

    TInterfaceDataFieldTypesKx InterfaceDataType() const { return FInterfaceDataType; }
    void SetInterfaceDataType(TInterfaceDataFieldTypesKx Value);

    TFieldType DataType() const override { return FInterfaceDataType == fdtIDispatchKx ? ftIDispatch : ftInterface; }
    void AssignDataType(TFieldType FieldType) override;

protected:
    void AssignSubtype(const TMTDataFieldKx& Source) override;

private:
    TInterfaceDataFieldTypesKx FInterfaceDataType = fdtInterfaceKx;
};

class TMTVariantDataFieldKx : public TMTDataFieldKx {
public:
    static const TClassRef& StaticClass();
    const TClassRef& ClassType() const override { return StaticClass(); }
    void Create(TComponent* AOwner) override;

    TVariantDataFieldTypesKx VariantDataType() const { return FVariantDataType; }
    void SetVariantDataType(TVariantDataFieldTypesKx Value);

    TFieldType DataType() const override;
    int GetDefaultWidth() const override { return 15; }
    bool CanDinaSize() const override { return FVariantDataType != fdtVariant; }
    void AssignDataType(TFieldType FieldType) override;

protected:
    void AssignSubtype(const TMTDataFieldKx& Source) override;

private:
    TVariantDataFieldTypesKx FVariantDataType = fdtVariant;
};

// A column holding object references; values travel as pointer-sized integers.
class TMTRefObjectFieldKx : public TMTDataFieldKx {
public:
    static const TClassRef& StaticClass();
    const TClassRef& ClassType() const override { return StaticClass(); }
    void Create(TComponent* AOwner) override;

    bool CanDinaSize() const override { return true; }
    TVarType GetVarDataType() const override { return varInteger; }
    void AssignDataType(TFieldType FieldType) override;
};

class TMTSQLTimeStampDataFieldKx : public TMTDataFieldKx {
public:
    static const TClassRef& StaticClass();
    const TClassRef& ClassType() const override { return StaticClass(); }
    void Create(TComponent* AOwner) override;

    TSQLTimeStampDataFieldTypesKx SQLTimeStampDataFieldType() const { return FSQLTimeStampDataFieldType; }
    void SetSQLTimeStampDataFieldType(TSQLTimeStampDataFieldTypesKx Value);
    const String& DisplayFormat() const { return FDisplayFormat; }
    void SetDisplayFormat(const String& Value) { FDisplayFormat = Value; }

    TFieldType DataType() const override;
    void AssignDataType(TFieldType FieldType) override;
    void AssignProps(TField* Field) override;
    void AssignPropsTo(TField* Field) const override;

protected:
    void AssignSubtype(const TMTDataFieldKx& Source) override;
    void AssignKindProps(const TMTDataFieldKx& Source) override;

private:
    String FDisplayFormat;
    TSQLTimeStampDataFieldTypesKx FSQLTimeStampDataFieldType = fdtTimeStampKx;
};

} // namespace kx
