// Params.h: TParam and TParams, the parameters a dataset or a command hands to a data driver.
//
// A parameter is a named Variant with a field type, a direction (ParamType) and size information.
// The typed setters (SetAsInteger, SetAsString...) also fix DataType; SetValue fixes it only while
// it is ftUnknown, from the Variant's type. Setting any value but Empty marks the parameter Bound.
// Clear makes it null (Value Empty) without touching Bound. Changing DataType converts the value
// held to the new type, and drops it when it does not convert, as the platform does.
// Names compare without regard to case (locale rules), and a list may hold one name several times:
// ParseSQL makes one parameter per ":name" in the order they appear, for positional "?" marks.
// TParams is owned by whatever gave it its owner (a dataset, a command); ParamByName reports a
// missing name through the dataset error routine, prefixed with the owning dataset's name.
#pragma once

#include "platform/classes/Collection.h"
#include "platform/db/DBTypes.h"
#include "platform/db/Forward.h"
#include "platform/rtl/Variant.h"

#include <vector>

namespace kx {

class TParam : public TCollectionItem {
public:
    static const TClassRef& StaticClass();
    const TClassRef& ClassType() const override { return StaticClass(); }

    void Create(TCollection* Collection) override;
    // From a TParam, a TField (AssignField) or a TStrings (its text as a memo).
    void Assign(const TPersistent* Source) override;

    const String& Name() const { return FName; }
    void SetName(const String& Value) { FName = Value; }
    TFieldType DataType() const { return FDataType; }
    void SetDataType(TFieldType Value);
    TParamType ParamType() const { return FParamType; }
    void SetParamType(TParamType Value) { FParamType = Value; }
    bool Bound() const { return FBound; }
    void SetBound(bool Value) { FBound = Value; }
    int Size() const { return FSize; }
    void SetSize(int Value) { FSize = Value; }
    int Precision() const { return FPrecision; }
    void SetPrecision(int Value) { FPrecision = Value; }
    int NumericScale() const { return FNumericScale; }
    void SetNumericScale(int Value) { FNumericScale = Value; }
    TParams* Params() const;
    // The dataset owning the parameter list; nullptr for a list owned by anything else.
    TDataSet* DataSet() const;

    const Variant& Value() const { return FData; }
    void SetValue(const Variant& Value);
    bool IsNull() const;
    void Clear();

    // Readers give 0, false or "" for a null parameter and raise the Variant conversion errors for
    // a value that does not convert.
    String AsString() const;
    void SetAsString(const String& Value);
    String AsWideString() const { return AsString(); }
    void SetAsWideString(const String& Value);
    String AsMemo() const { return AsString(); }
    void SetAsMemo(const String& Value);
    Integer AsInteger() const;
    void SetAsInteger(Integer Value);
    Int64 AsLargeInt() const;
    void SetAsLargeInt(Int64 Value);
    double AsFloat() const;
    void SetAsFloat(double Value);
    Currency AsCurrency() const;
    void SetAsCurrency(Currency Value);
    bool AsBoolean() const;
    void SetAsBoolean(bool Value);
    TDateTime AsDateTime() const;
    void SetAsDateTime(TDateTime Value);
    // A text value gives its 8-bit bytes.
    TBytes AsBlob() const;
    void SetAsBlob(const TBytes& Value);

    // Takes the field's name, type, size and current value.
    void AssignField(const TField* Field);
    // Takes the field's type and size with Value as the value (Null clears).
    void AssignFieldValue(const TField* Field, const Variant& Value);
    // Writes the value into the field; a null parameter clears it.
    void AssignToField(TField* Field) const;
    // Same value, name, type, nullness, binding and direction.
    bool IsEqual(const TParam* Value) const;

protected:
    void AssignTo(TPersistent* Dest) const override;
    String GetDisplayName() const override;

private:
    void AssignParam(const TParam* Param);
    // Keeps a fixed-width text type when the new value is text too.
    void SetTextValue(TFieldType TextType, TFieldType FixedType, const String& Value);

    Variant FData; // Empty until a value is set, and again after Clear
    String FName;
    TFieldType FDataType = ftUnknown;
    TParamType FParamType = ptUnknown;
    int FSize = 0;
    int FPrecision = 0;
    int FNumericScale = 0;
    bool FNull = true;
    bool FBound = false;
};

class TParams : public TOwnedCollection {
public:
    static const TClassRef& StaticClass();
    const TClassRef& ClassType() const override { return StaticClass(); }

    // AOwner names the list's owner: a dataset's name prefixes the errors of ParamByName.
    virtual void Create(TPersistent* AOwner = nullptr);

    TParam* Items(int Index) const;
    TParam* Add();
    // Moves Value into this list (out of any other).
    void AddParam(TParam* Value);
    void RemoveParam(TParam* Value);
    TParam* CreateParam(TFieldType FldType, const String& ParamName, TParamType ParamType);
    // The first parameter of that name, case ignored; nullptr when none has it.
    TParam* FindParam(const String& Value) const;
    // As FindParam, but raises EDatabaseError "Parameter '%s' not found".
    TParam* ParamByName(const String& Value) const;
    // The parameters of a ";"-separated name list, in its order; every name must exist.
    void GetParamList(std::vector<TParam*>& List, const String& ParamNames) const;
    // One name: that parameter's value. Several (";"-separated): a Variant array of their values.
    Variant ParamValues(const String& ParamName) const;
    // Several names take the elements of a Variant array in order, or all the same single value.
    // Every name and element is checked before any parameter changes.
    void SetParamValues(const String& ParamName, const Variant& Value);
    // Same count and pairwise TParam::IsEqual.
    bool IsEqual(const TParams* Value) const;
    // Each parameter of Value assigns itself to this list's parameter of the same name, if any.
    void AssignValues(const TParams* Value);
    // SQL with every ":name" outside quoted text replaced by "?", and "::" by a plain ":". A name
    // runs up to a blank or an operator character, or is quoted (:"my name"). With DoCreate the
    // list is emptied and gets one parameter per mark, in order.
    String ParseSQL(const String& SQL, bool DoCreate);
    // The owner when it is a dataset.
    TDataSet* DataSet() const;
};

} // namespace kx
