/*
 * Compares identifiers, answers questions about a class by walking its parent links, frees objects
 * and keeps the list of classes that can be found by name. Class references are told apart by
 * address, and the registry holds plain pointers to them, so a registered reference must outlive
 * its entry.
 */
#include "platform/classes/Object.h"

#include "platform/classes/TypInfo.h"
#include "platform/rtl/Exceptions.h"

#include <algorithm>
#include <vector>

namespace kx {

bool SameIdentText(const String& A, const String& B) {
    if (A.size() != B.size()) {
        return false;
    }
    for (size_t I = 0; I < A.size(); ++I) {
        char16_t X = A[I], Y = B[I];
        // Only a to z are folded: 'a' (97) becomes 'A' (65), while accented letters must match
        // exactly.
        if (X >= u'a' && X <= u'z') {
            X = static_cast<char16_t>(X - 32);
        }
        if (Y >= u'a' && Y <= u'z') {
            Y = static_cast<char16_t>(Y - 32);
        }
        if (X != Y) {
            return false;
        }
    }
    return true;
}

namespace {

std::vector<const TClassRef*>& Registry() {
    // Built on first use, so static initialisers in other source files can already register
    // classes.
    static std::vector<const TClassRef*> Classes;
    return Classes;
}

} // namespace

TClassRef::TClassRef(const char16_t* Name, const TClassRef* Parent, TFactory Factory)
    : FName(Name), FParent(Parent), FFactory(Factory), FProps(std::make_unique<std::vector<TPropInfo>>()) {}

TClassRef::TClassRef(const char16_t* Name, const TClassRef* Parent, TFactory Factory, std::vector<TPropInfo>&& Props)
    : FName(Name), FParent(Parent), FFactory(Factory),
      FProps(std::make_unique<std::vector<TPropInfo>>(std::move(Props))) {}

TClassRef::~TClassRef() = default;

std::vector<const TPropInfo*> TClassRef::Properties() const {
    std::vector<const TPropInfo*> Result = FParent ? FParent->Properties() : std::vector<const TPropInfo*>();
    for (const TPropInfo& Prop : *FProps) {
        auto Same = [&Prop](const TPropInfo* P) { return SameIdentText(P->Name, Prop.Name); };
        auto It = std::find_if(Result.begin(), Result.end(), Same);
        // A redeclared property takes over its ancestor's slot: parent Left, Top and child Top,
        // Width give Left, the child's Top, Width.
        if (It != Result.end()) {
            *It = &Prop;
            continue;
        }
        Result.push_back(&Prop);
    }
    return Result;
}

const TPropInfo* TClassRef::FindProperty(const String& Name) const {
    // Searching from the class upwards meets a redeclared property before the one it replaces, in
    // line with Properties().
    for (const TClassRef* C = this; C; C = C->FParent) {
        for (const TPropInfo& Prop : *C->FProps) {
            if (SameIdentText(Prop.Name, Name)) {
                return &Prop;
            }
        }
    }
    return nullptr;
}

bool TClassRef::InheritsFrom(const TClassRef& Ancestor) const {
    for (const TClassRef* C = this; C; C = C->FParent) {
        if (C == &Ancestor) {
            return true;
        }
    }
    return false;
}

TObject::~TObject() = default;

const TClassRef& TObject::StaticClass() {
    static const TClassRef Ref = MakeClassRef<TObject>(u"TObject", nullptr);
    return Ref;
}

void TObject::Free() {
    // When this throws, as for an interfaced object that still has references, neither Destroy()
    // nor the delete runs.
    BeforeDestruction();
    Destroy();
    delete this;
}

void RegisterClass(const TClassRef& Class) {
    // Only the current holder of the name is skipped. If A and then B register one name,
    // registering A again appends it a second time and A wins once more.
    if (GetClass(Class.ClassName()) == &Class) {
        return;
    }
    Registry().push_back(&Class);
}

void UnRegisterClass(const TClassRef& Class) {
    auto& Classes = Registry();
    // Removes each entry of this class; an older class of the same name can then be found again.
    std::erase(Classes, &Class);
}

std::vector<const TClassRef*> RegisteredClassRefs() {
    return Registry();
}

const TClassRef* GetClass(const String& Name) {
    const auto& Classes = Registry();
    // The latest registration of a name wins, as a re-registered class replaces the older one.
    for (auto It = Classes.rbegin(); It != Classes.rend(); ++It) {
        if (SameIdentText((*It)->ClassName(), Name)) {
            return *It;
        }
    }
    return nullptr;
}

const TClassRef& FindClass(const String& Name) {
    if (const TClassRef* Class = GetClass(Name)) {
        return *Class;
    }
    throw EClassNotFound(u"Class " + Name + u" not found");
}

} // namespace kx
