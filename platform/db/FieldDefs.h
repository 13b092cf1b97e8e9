// FieldDefs.h: field definitions (TFieldDef, TFieldDefs and the flat TFieldDefList) and index
// definitions (TIndexDef, TIndexDefs) of a dataset.
// Definitions describe what a dataset's store holds; field objects are made from them when a
// dataset opens without persistent fields. A definitions collection belongs to its dataset; any
// change of it outside an update bracket marks it stale (Updated false) and tells the dataset
// (DefinitionsChanged). Update() refreshes stale definitions from the dataset.
#pragma once

#include "platform/classes/Collection.h"
#include "platform/db/DBTypes.h"
#include "platform/db/Forward.h"

#include <vector>

namespace kx {

class TComponent;

class TFieldDef : public TCollectionItem {
public:
    static const TClassRef& StaticClass();
    const TClassRef& ClassType() const override { return StaticClass(); }

    void Create(TCollection* Collection) override;
    void Assign(const TPersistent* Source) override;

    const String& Name() const { return FName; }
    void SetName(const String& Value);
    TFieldType DataType() const { return FDataType; }
    void SetDataType(TFieldType Value);
    int Size() const { return FSize; }
    void SetSize(int Value);
    int Precision() const { return FPrecision; }
    void SetPrecision(int Value);
    TFieldAttributes Attributes() const { return FAttributes; }
    void SetAttributes(TFieldAttributes Value);
    bool Required() const { return FAttributes.Contains(faRequired); }
    void SetRequired(bool Value);
    bool InternalCalcField() const { return FInternalCalcField; }
    void SetInternalCalcField(bool Value);
    // 1-based position unless set explicitly.
    int FieldNo() const { return FFieldNo > 0 ? FFieldNo : Index() + 1; }
    void SetFieldNo(int Value) { FFieldNo = Value; }
    TFieldDefs* FieldDefs() const;
    // A field object of the dataset's class for this type, owned by AOwner and joined to the
    // dataset, named FieldName (the definition's name when empty).
    TField* CreateField(TComponent* AOwner, const String& FieldName = String());

protected:
    String GetDisplayName() const override { return FName; }

private:
    String FName;
    TFieldType FDataType = ftUnknown;
    TFieldAttributes FAttributes;
    int FSize = 0;
    int FPrecision = 0;
    int FFieldNo = 0;
    bool FInternalCalcField = false;
};

class TFieldDefs : public TOwnedCollection {
public:
    static const TClassRef& StaticClass();
    const TClassRef& ClassType() const override { return StaticClass(); }

    virtual void Create(TDataSet* ADataSet);

    TDataSet* DataSet() const { return FDataSet; }
    TFieldDef* Items(int Index) const;
    TFieldDef* AddFieldDef();
    void Add(const String& Name, TFieldType DataType, int Size = 0, bool Required = false);
    // -1 when no definition has the name (case ignored).
    int IndexOf(const String& Name) const;
    // Raises "Field '%s' not found" for the dataset.
    TFieldDef* Find(const String& Name) const;
    bool Updated() const { return FUpdated; }
    void SetUpdated(bool Value) { FUpdated = Value; }
    bool HiddenFields() const { return FHiddenFields; }
    void SetHiddenFields(bool Value) { FHiddenFields = Value; }
    // Refreshes stale definitions from the dataset.
    void Update();

protected:
    void Update(TCollectionItem* Item) override;

private:
    TDataSet* FDataSet = nullptr;
    bool FUpdated = false;
    bool FHiddenFields = false;
};

// The definitions as one flat list by full name; without object types it mirrors FieldDefs.
class TFieldDefList {
public:
    explicit TFieldDefList(TDataSet* ADataSet) : FDataSet(ADataSet) {}
    int Count() const;
    TFieldDef* FieldDefs(int Index) const;
    const String& Names(int Index) const;
    TFieldDef* Find(const String& Name) const;
    TFieldDef* FieldByName(const String& Name) const;
    void Update() const;

private:
    TDataSet* FDataSet;
    mutable std::vector<TFieldDef*> FList; // refreshed by Update()
};

class TIndexDef : public TCollectionItem {
public:
    static const TClassRef& StaticClass();
    const TClassRef& ClassType() const override { return StaticClass(); }

    void Assign(const TPersistent* Source) override;

    const String& Name() const { return FName; }
    void SetName(const String& Value);
    // ";"-separated field names.
    const String& Fields() const { return FFields; }
    void SetFields(const String& Value);
    TIndexOptions Options() const { return FOptions; }
    void SetOptions(TIndexOptions Value);
    const String& DescFields() const { return FDescFields; }
    void SetDescFields(const String& Value);
    const String& CaseInsFields() const { return FCaseInsFields; }
    void SetCaseInsFields(const String& Value);
    const String& Expression() const { return FExpression; }
    void SetExpression(const String& Value);
    const String& Source() const { return FSource; }
    void SetSource(const String& Value) { FSource = Value; }
    int GroupingLevel() const { return FGroupingLevel; }
    void SetGroupingLevel(int Value);

protected:
    String GetDisplayName() const override { return FName; }

private:
    String FName;
    String FFields;
    String FDescFields;
    String FCaseInsFields;
    String FExpression;
    String FSource;
    TIndexOptions FOptions;
    int FGroupingLevel = 0;
};

class TIndexDefs : public TOwnedCollection {
public:
    static const TClassRef& StaticClass();
    const TClassRef& ClassType() const override { return StaticClass(); }

    virtual void Create(TDataSet* ADataSet);

    TDataSet* DataSet() const { return FDataSet; }
    TIndexDef* Items(int Index) const;
    TIndexDef* AddIndexDef();
    void Add(const String& Name, const String& Fields, TIndexOptions Options);
    int IndexOf(const String& Name) const;
    // Raises "Index '%s' not found".
    TIndexDef* Find(const String& Name) const;
    // The first index whose leading fields are Fields (an exact match preferred); nullptr for none.
    TIndexDef* GetIndexForFields(const String& Fields, bool CaseInsensitive) const;
    // As GetIndexForFields, but raises "No index for fields '%s'".
    TIndexDef* FindIndexForFields(const String& Fields) const;
    bool Updated() const { return FUpdated; }
    void SetUpdated(bool Value) { FUpdated = Value; }
    void Update();

protected:
    void Update(TCollectionItem* Item) override;

private:
    TDataSet* FDataSet = nullptr;
    bool FUpdated = false;
};

} // namespace kx
