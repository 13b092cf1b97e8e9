// DynVarsKx.cpp: the parameter bag. Every write first checks that it may happen (the dummy is the
// bag's current one, the name is free) and only then changes the bag, so a refused write leaves
// the bag and the variable as they were.
#include "gridbase/DynVarsKx.h"

#include "gridbase/KxLibVCL.h"

#include "platform/classes/TypInfo.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/ResStrings.h"
#include "platform/rtl/SysUtils.h"

namespace kx {

namespace {

// The single %s takes the clashing name. The same text is registered as the message and kept as
// the fallback below, so both routes word the error alike.
constexpr const char16_t* DuplicateNameText = u"Переменная с именем '%s' уже присутствует в Коллекции";

[[noreturn]] void DuplicateNameError(const String& VarName) {
    String Fmt = LoadResString(SDynVarDuplicateNameKx);
    // The message table may hold nothing for this identifier before InitDynVarsKxUnit has run; the
    // built-in text keeps the error readable then.
    if (Fmt.empty()) {
        Fmt = DuplicateNameText;
    }
    throw Exception(Format(Fmt, {VarName}));
}

// Only scalar values can equal Unassigned under the Variant rules; the rest refuse to compare.
bool ComparesWithEmpty(const Variant& Value) {
    // An array is not compared as a whole, whatever its elements are, so it is ruled out before
    // the scalar types are tried.
    if (Value.IsArray()) {
        return false;
    }
    return VarIsNumeric(Value) || VarIsStr(Value) || VarIsType(Value, {varDate, varBoolean});
}

} // namespace

void InitDynVarsKxUnit() {
    RegisterResStrings({{SDynVarDuplicateNameKx, DuplicateNameText}});
}

// TCustomDynVarKx

const TClassRef& TCustomDynVarKx::StaticClass() {
    static const TClassRef Ref = TClassBuilder<TCustomDynVarKx>(u"TCustomDynVarKx", &TCollectionItem::StaticClass())
                                     .StrProp(u"Name", &TCustomDynVarKx::Name, &TCustomDynVarKx::SetName)
                                     .VariantProp(u"Value", &TCustomDynVarKx::Value, &TCustomDynVarKx::SetValue)
                                     .Build();
    return Ref;
}

void TCustomDynVarKx::Create(TCollection* Collection) {
    TCollectionItem::Create(Collection);
}

void TCustomDynVarKx::CreateAsDummy(TCustomDynVarsKx* AOwnerWhenDummy) {
    TCollectionItem::Create(nullptr);
    FIsDummy = true;
    FOwnerWhenDummy = AOwnerWhenDummy;
}

void TCustomDynVarKx::SetName(const String& Value) {
    if (FIsDummy) {
        // The dummy joins the bag under the new name, so that is the name to check.
        CheckPromotable(Value);
        // The name must be stored before the promotion, because PromoteIfDummy checks FName again
        // and not the argument.
        FName = Value;
        PromoteIfDummy();
        Changed(false);
        return;
    }
    // A variable outside a bag has no names to clash with and takes any name. Passing this as the
    // exception lets a member keep its own name or change only its case, such as "Id" to "ID".
    if (TCustomDynVarsKx* Bag = NameScope()) {
        Bag->CheckNameFree(Value, this);
    }
    FName = Value;
    Changed(false);
}

void TCustomDynVarKx::SetValue(const Variant& Value) {
    PromoteIfDummy();
    FData = Value;
    Changed(false);
}

TCustomDynVarsKx* TCustomDynVarKx::VarCollection() const {
    return dynamic_cast<TCustomDynVarsKx*>(Collection());
}

void TCustomDynVarKx::AssignTo(TPersistent* Dest) const {
    auto* Var = dynamic_cast<TCustomDynVarKx*>(Dest);
    if (!Var) {
        TCollectionItem::AssignTo(Dest);
        return;
    }
    // The setters are used instead of the fields so that the rules of the destination's bag apply:
    // a dummy joins it here, and a name already taken there throws before the value is copied.
    Var->SetName(FName);
    Var->SetValue(FData);
}

String TCustomDynVarKx::GetDisplayName() const {
    if (FName.empty() && FData.IsEmpty()) {
        return TCollectionItem::GetDisplayName();
    }
    // A variable "Id" holding 5 shows as "Id=5"; a nameless one holding Null shows as
    // "(EmptyName)=(Null)".
    String Result = (FName.empty() ? String(u"(EmptyName)") : FName) + u"=";
    if (FData.IsEmpty()) {
        return Result + u"(Empty)";
    }
    if (FData.IsNull()) {
        return Result + u"(Null)";
    }
    // Some values, such as arrays, have no text form and make the conversion throw. A display name
    // should still come out, so "?" stands for the value.
    try {
        return Result + VarToStr(FData);
    } catch (const EVariantError&) {
        return Result + u"?";
    }
}

void TCustomDynVarKx::PromoteIfDummy() {
    if (!FIsDummy) {
        return;
    }
    // The name was free when GetDynVar returned the dummy, but a member may have taken it since.
    // For example, after GetDynVar("A") and then CreateDynVar("A"), a write through the first
    // pointer is refused here.
    CheckPromotable(FName);
    FOwnerWhenDummy->PromoteDummy(this);
}

void TCustomDynVarKx::StoreValue(const Variant& Value) {
    PromoteIfDummy();
    FData = Value;
}

TCustomDynVarsKx* TCustomDynVarKx::NameScope() const {
    return FIsDummy ? FOwnerWhenDummy : VarCollection();
}

void TCustomDynVarKx::CheckPromotable(const String& AsName) const {
    if (!FOwnerWhenDummy || FOwnerWhenDummy->FDummyVar.get() != this) {
        throw Exception(u"DummyVar must be same as collection DummyVar");
    }
    // A dummy is not among the members, so there is nobody to exempt from the comparison.
    FOwnerWhenDummy->CheckNameFree(AsName, nullptr);
}

// TDynVarKx

const TClassRef& TDynVarKx::StaticClass() {
    static const TClassRef Ref = MakeClassRef<TDynVarKx>(u"TDynVarKx", &TCustomDynVarKx::StaticClass());
    return Ref;
}

bool TDynVarKx::AsBoolean() const {
    return IsNull() ? false : Value().AsBoolean();
}

void TDynVarKx::SetAsBoolean(bool Value) {
    SetValue(Variant(Value));
}

Currency TDynVarKx::AsCurrency() const {
    return IsNull() ? Currency{} : Value().AsCurrency();
}

void TDynVarKx::SetAsCurrency(Currency Value) {
    SetValue(Variant(Value));
}

TDateTime TDynVarKx::AsDateTime() const {
    return IsNull() ? 0 : Value().AsDateTime();
}

void TDynVarKx::SetAsDateTime(TDateTime Value) {
    SetValue(VarFromDateTime(Value));
}

double TDynVarKx::AsFloat() const {
    return IsNull() ? 0 : Value().AsDouble();
}

void TDynVarKx::SetAsFloat(double Value) {
    SetValue(Variant(Value));
}

Integer TDynVarKx::AsInteger() const {
    return IsNull() ? 0 : Value().AsInteger();
}

void TDynVarKx::SetAsInteger(Integer Value) {
    SetValue(Variant(Value));
}

TObject* TDynVarKx::AsRefObject() const {
    return IsNull() ? nullptr : VariantToObjectRef(Value());
}

// Object references travel pointer-sized, never truncated to 32 bits.
void TDynVarKx::SetAsRefObject(TObject* Value) {
    SetValue(ObjectRefToVariant(Value));
}

String TDynVarKx::AsString() const {
    // IsNull is not asked here because it counts 0 as null: the number 0 has to read as "0", not
    // as empty text.
    return VarToStr(Value());
}

void TDynVarKx::SetAsString(const String& Value) {
    StoreValue(Variant(Value));
}

bool TDynVarKx::IsNull() const {
    const Variant& Data = Value();
    // These states are settled without a comparison. What is left is compared only if
    // ComparesWithEmpty allows it: 0 equals Unassigned and counts as null, 5 does not and goes on
    // to the conversion, and an array skips the comparison, which would throw.
    if (Data.IsNull() || Data.IsEmpty() || VarIsClear(Data)) {
        return true;
    }
    return ComparesWithEmpty(Data) && Data == Unassigned();
}

// TStringVarKx

const TClassRef& TStringVarKx::StaticClass() {
    static const TClassRef Ref = TClassBuilder<TStringVarKx>(u"TStringVarKx", &TCustomDynVarKx::StaticClass())
                                     .StrProp(u"Value", &TStringVarKx::Value, &TStringVarKx::SetValue)
                                     .Build();
    return Ref;
}

String TStringVarKx::Value() const {
    return VarToStr(TCustomDynVarKx::Value());
}

void TStringVarKx::SetValue(const String& Value) {
    TCustomDynVarKx::SetValue(Variant(Value));
}

// TCustomDynVarsKx

const TClassRef& TCustomDynVarsKx::StaticClass() {
    static const TClassRef Ref = MakeClassRef<TCustomDynVarsKx>(u"TCustomDynVarsKx", &TCollection::StaticClass());
    return Ref;
}

void TCustomDynVarsKx::Create(TPersistent* AOwner) {
    FOwner = AOwner;
    // GetDynVarClass is virtual and is called from Create, not from a constructor, so the actual
    // bag class answers: the items and the dummy of a TDynVarsKx are TDynVarKx objects. The static
    // casts in the typed GetItem, GetDynVar and CreateDynVar rest on this, so a new bag class must
    // override it together with them.
    TCollection::Create(GetDynVarClass());
    FDummyVar.reset(NewDummy());
}

TCustomDynVarKx* TCustomDynVarsKx::GetItem(int Index) const {
    return static_cast<TCustomDynVarKx*>(Items(Index));
}

TCustomDynVarKx* TCustomDynVarsKx::FindDynVar(const String& VarName) const {
    for (int I = 0; I < Count(); ++I) {
        TCustomDynVarKx* Var = GetItem(I);
        if (SameIdentText(Var->FName, VarName)) {
            return Var;
        }
    }
    return nullptr;
}

TCustomDynVarKx* TCustomDynVarsKx::GetDynVar(const String& VarName) {
    if (TCustomDynVarKx* Var = FindDynVar(VarName)) {
        return Var;
    }
    // The name is set directly, because SetName would make the dummy a member. All absent names
    // share this one object: after GetDynVar("A") and GetDynVar("B") both pointers are the same
    // variable, now named "B". Finish with one result before asking for the next.
    FDummyVar->FName = VarName;
    return FDummyVar.get();
}

TCustomDynVarKx* TCustomDynVarsKx::CreateDynVar(const String& VarName, const Variant& AValue) {
    // Checking before Add keeps a refused name from leaving a nameless item behind. Adding, naming
    // and setting the value are separate changes, so a caller who wants a single OnChange should
    // open an update bracket.
    CheckNameFree(VarName, nullptr);
    auto* Var = static_cast<TCustomDynVarKx*>(Add());
    Var->SetName(VarName);
    Var->SetValue(AValue);
    return Var;
}

void TCustomDynVarsKx::AddDynVar(TCustomDynVarKx* Value) {
    // A dummy must not go straight to SetCollection: FDummyVar would still own it along with the
    // collection, and it would be freed twice. PromoteDummy gives up that ownership first.
    if (Value->FIsDummy) {
        Assert(Value->FOwnerWhenDummy == this, "a dummy joins only the bag it stands in for");
        Value->PromoteIfDummy();
        return;
    }
    CheckNameFree(Value->FName, Value);
    Value->SetCollection(this);
}

void TCustomDynVarsKx::AssignTo(TPersistent* Dest) const {
    if (auto* Bag = dynamic_cast<TCustomDynVarsKx*>(Dest)) {
        Bag->Assign(this);
        return;
    }
    TCollection::AssignTo(Dest);
}

void TCustomDynVarsKx::Update(TCollectionItem* Item) {
    if (OnChange) {
        // The sender is the bag, not the item, so a handler is not told which variable changed.
        OnChange(this);
    }
}

const TClassRef& TCustomDynVarsKx::GetDynVarClass() const {
    return TCustomDynVarKx::StaticClass();
}

void TCustomDynVarsKx::CheckNameFree(const String& VarName, const TCustomDynVarKx* Except) const {
    for (int I = 0; I < Count(); ++I) {
        const TCustomDynVarKx* Var = GetItem(I);
        if (Var != Except && SameIdentText(Var->FName, VarName)) {
            DuplicateNameError(VarName);
        }
    }
}

TCustomDynVarKx* TCustomDynVarsKx::NewDummy() {
    auto* Var = static_cast<TCustomDynVarKx*>(GetDynVarClass().NewInstance());
    try {
        Var->CreateAsDummy(this);
        Var->AfterConstruction();
    } catch (...) {
        // Nobody else holds the half-made variable yet, so it is torn down and freed here before
        // the error goes on to the caller.
        Var->Destroy();
        delete Var;
        throw;
    }
    return Var;
}

void TCustomDynVarsKx::PromoteDummy(TCustomDynVarKx* Dummy) {
    Assert(Dummy == FDummyVar.get(), "only the collection's own dummy is promoted");
    // The replacement is made first because this step can throw; the old dummy is then still in
    // place and the bag is unchanged.
    TCustomDynVarKx* Fresh = NewDummy();
    Dummy->FIsDummy = false;
    Dummy->FOwnerWhenDummy = nullptr;
    // The promoted dummy now belongs to the collection, which frees it with its items.
    static_cast<void>(FDummyVar.release());
    FDummyVar.reset(Fresh);
    // Joining comes last because it can fire OnChange. A handler may then write this variable or
    // ask the bag for absent names, so the variable must already be an ordinary member and the new
    // dummy must be in place.
    Dummy->SetCollection(this);
}

// TDynVarsKx

const TClassRef& TDynVarsKx::StaticClass() {
    static const TClassRef Ref = MakeClassRef<TDynVarsKx>(u"TDynVarsKx", &TCustomDynVarsKx::StaticClass());
    return Ref;
}

TDynVarKx* TDynVarsKx::GetItem(int Index) const {
    return static_cast<TDynVarKx*>(TCustomDynVarsKx::GetItem(Index));
}

TDynVarKx* TDynVarsKx::GetDynVar(const String& VarName) {
    return static_cast<TDynVarKx*>(TCustomDynVarsKx::GetDynVar(VarName));
}

TDynVarKx* TDynVarsKx::CreateDynVar(const String& VarName, const Variant& AValue) {
    return static_cast<TDynVarKx*>(TCustomDynVarsKx::CreateDynVar(VarName, AValue));
}

const TClassRef& TDynVarsKx::GetDynVarClass() const {
    return TDynVarKx::StaticClass();
}

// TStringVarsKx

const TClassRef& TStringVarsKx::StaticClass() {
    static const TClassRef Ref = MakeClassRef<TStringVarsKx>(u"TStringVarsKx", &TCustomDynVarsKx::StaticClass());
    return Ref;
}

TStringVarKx* TStringVarsKx::GetItem(int Index) const {
    return static_cast<TStringVarKx*>(TCustomDynVarsKx::GetItem(Index));
}

TStringVarKx* TStringVarsKx::GetDynVar(const String& VarName) {
    return static_cast<TStringVarKx*>(TCustomDynVarsKx::GetDynVar(VarName));
}

TStringVarKx* TStringVarsKx::CreateDynVar(const String& VarName, const Variant& AValue) {
    return static_cast<TStringVarKx*>(TCustomDynVarsKx::CreateDynVar(VarName, AValue));
}

const TClassRef& TStringVarsKx::GetDynVarClass() const {
    return TStringVarKx::StaticClass();
}

} // namespace kx
