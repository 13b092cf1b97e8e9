// DynVarsKx.h: the parameter bag, a collection of named Variant values handed to drop-down forms,
// edit boxes, grids and the SQL driver's macros.
//
// Names compare without regard to the case of ASCII letters and occur once in a bag. Asking for an
// absent name never fails: it yields the bag's hidden dummy variable, renamed to the name asked
// for, which joins the bag (and is replaced by a fresh dummy) the moment anything is written to it.
// Reading never changes the bag.
// Ownership: the bag owns its members (as a collection) and its current dummy. Every change of the
// bag fires OnChange through the collection's Update, unless an update bracket is open.
// Invariant: the dummy is never a member; no two members share a name.
// Call InitDynVarsKxUnit() at start-up: it registers the duplicate-name message.
#pragma once

#include "gridbase/Forward.h"
#include "platform/classes/Collection.h"
#include "platform/rtl/Event.h"
#include "platform/rtl/Variant.h"

namespace kx {

class TCustomDynVarsKx;

// Message-table identifier of "a variable of that name is already in the bag" (one %s: the name).
constexpr int SDynVarDuplicateNameKx = 64999;

void InitDynVarsKxUnit();

// Through it a caller hands a parameter bag to a form and gets it back.
class IDynParamsInteractableKx {
public:
    virtual void SetDynParams(TDynVarsKx* DynParams) = 0;
    virtual TDynVarsKx* GetDynParams() = 0;

protected:
    ~IDynParamsInteractableKx() = default;
};

class TCustomDynVarKx : public TCollectionItem {
public:
    static const TClassRef& StaticClass();
    const TClassRef& ClassType() const override { return StaticClass(); }

    void Create(TCollection* Collection) override;
    // Makes a variable that belongs to no collection and stands in for absent names of the bag.
    virtual void CreateAsDummy(TCustomDynVarsKx* AOwnerWhenDummy);

    const String& Name() const { return FName; }
    // Raises the duplicate-name message when another member of the bag has the name.
    void SetName(const String& Value);
    const Variant& Value() const { return FData; }
    void SetValue(const Variant& Value);
    bool IsDummy() const { return FIsDummy; }
    // The bag the variable is a member of; nullptr for a dummy.
    TCustomDynVarsKx* VarCollection() const;

protected:
    friend class TCustomDynVarsKx;

    void AssignTo(TPersistent* Dest) const override;
    String GetDisplayName() const override;

    // Makes a dummy a member of its bag before it is written; nothing for a member.
    void PromoteIfDummy();
    // Stores the value without reporting a change.
    void StoreValue(const Variant& Value);

private:
    // The bag whose names this variable must not clash with: its collection or, for a dummy, the
    // bag it stands in for.
    TCustomDynVarsKx* NameScope() const;
    void CheckPromotable(const String& AsName) const;

    Variant FData;
    bool FIsDummy = false;
    String FName;
    TCustomDynVarsKx* FOwnerWhenDummy = nullptr; // set only while a dummy
};

class TDynVarKx : public TCustomDynVarKx {
public:
    static const TClassRef& StaticClass();
    const TClassRef& ClassType() const override { return StaticClass(); }

    // Reads of a null value give false, 0 or nullptr; other values convert by the Variant rules.
    bool AsBoolean() const;
    void SetAsBoolean(bool Value);
    Currency AsCurrency() const;
    void SetAsCurrency(Currency Value);
    TDateTime AsDateTime() const;
    void SetAsDateTime(TDateTime Value);
    double AsFloat() const;
    void SetAsFloat(double Value);
    Integer AsInteger() const;
    void SetAsInteger(Integer Value);
    TObject* AsRefObject() const;
    void SetAsRefObject(TObject* Value);
    String AsString() const;
    // Stores the text without a change report (no OnChange).
    void SetAsString(const String& Value);
    // Unassigned, Null, clear, or equal to Unassigned by the Variant rules (so 0 and "" count too).
    bool IsNull() const;
};

// A variable whose value reads and writes as text.
class TStringVarKx : public TCustomDynVarKx {
public:
    static const TClassRef& StaticClass();
    const TClassRef& ClassType() const override { return StaticClass(); }

    String Value() const;
    void SetValue(const String& Value);
};

class TCustomDynVarsKx : public TCollection {
public:
    static const TClassRef& StaticClass();
    const TClassRef& ClassType() const override { return StaticClass(); }

    virtual void Create(TPersistent* AOwner);

    TCustomDynVarKx* GetItem(int Index) const;
    // The member of that name (ASCII case ignored), or nullptr; the first match wins.
    TCustomDynVarKx* FindDynVar(const String& VarName) const;
    // The member of that name, else the dummy renamed to it; never nullptr.
    TCustomDynVarKx* GetDynVar(const String& VarName);
    TCustomDynVarKx* CreateDynVar(const String& VarName, const Variant& AValue);
    // Makes Value a member (out of any other collection); refuses a name already present.
    void AddDynVar(TCustomDynVarKx* Value);
    TCustomDynVarKx* DummyVar() const { return FDummyVar.get(); }

    TPersistent* GetOwner() const override { return FOwner; }

    TNotifyEvent OnChange;

protected:
    friend class TCustomDynVarKx;

    void AssignTo(TPersistent* Dest) const override;
    void Update(TCollectionItem* Item) override;
    virtual const TClassRef& GetDynVarClass() const;

    // Raises the duplicate-name message when a member other than Except has the name.
    void CheckNameFree(const String& VarName, const TCustomDynVarKx* Except) const;

private:
    TCustomDynVarKx* NewDummy();
    void PromoteDummy(TCustomDynVarKx* Dummy);

    TOwnedPtr<TCustomDynVarKx> FDummyVar; // never a member of the collection
    TPersistent* FOwner = nullptr;
};

class TDynVarsKx : public TCustomDynVarsKx {
public:
    static const TClassRef& StaticClass();
    const TClassRef& ClassType() const override { return StaticClass(); }

    TDynVarKx* GetItem(int Index) const;
    TDynVarKx* GetDynVar(const String& VarName);
    TDynVarKx* CreateDynVar(const String& VarName, const Variant& AValue);

protected:
    const TClassRef& GetDynVarClass() const override;
};

class TStringVarsKx : public TCustomDynVarsKx {
public:
    static const TClassRef& StaticClass();
    const TClassRef& ClassType() const override { return StaticClass(); }

    TStringVarKx* GetItem(int Index) const;
    TStringVarKx* GetDynVar(const String& VarName);
    TStringVarKx* CreateDynVar(const String& VarName, const Variant& AValue);

protected:
    const TClassRef& GetDynVarClass() const override;
};

} // namespace kx
