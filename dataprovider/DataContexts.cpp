/*
 * Keeps a provider's contexts in lists, looks them up by name or path, and tells the provider
 * about single adds and deletes. The manager extension is a thin front: it finds the list that
 * owns it and passes each call on. A context is first created against a list, which checks its
 * name, and joins that list only through a later AppendContext. Notices come in pairs around the
 * change, so the provider hears of it both before and after the list is altered.
 */
#include "dataprovider/DataContexts.h"

#include "dataprovider/PxDataProviderInternal.h"
#include "platform/rtl/SysUtils.h"

namespace kx {

using namespace pxdp;

// TPxBaseDataContexts

const TClassRef& TPxBaseDataContexts::StaticClass() {
    // The class reference is built on the first call and shared from then on; naming the parent's
    // StaticClass() here makes sure the parent's reference exists first.
    static const TClassRef Ref =
        MakeClassRef<TPxBaseDataContexts>(u"TPxBaseDataContexts", &TExtensibleInterfacedPersistent::StaticClass());
    return Ref;
}

void TPxBaseDataContexts::Create(IPxDataProvider* AProvider, IPxDataContext* AAncestor,
                                 TPxDataContextsManagerClass ManagerClass) {
    TExtensibleInterfacedPersistent::Create();
    FProvider = AProvider;
    FAncestor = AAncestor;
    if (ManagerClass) {
        NewExtension(*ManagerClass, this);
    }
}

// Cuts the path at its first separator and handles one part per call, leaving the rest to a
// further call. For "..\Draft" Part is ".." and Rest is "Draft", so the list that holds the
// ancestor context is asked for "Draft". Without a separator, Rest is empty and Part is the whole
// path. A path that leads nowhere gives nullptr, not an exception.
IPxDataContext* TPxBaseDataContexts::ContextByName(const String& Path) {
    const size_t Sep = Path.find_first_of(u"\\/");
    const String Part = Path.substr(0, Sep);
    const String Rest = Sep == String::npos ? String() : Path.substr(Sep + 1);
    if (Part == u"..") {
        IPxDataContexts* Above = FAncestor ? FAncestor->OwnerContexts() : nullptr;
        return Above ? Above->ContextByName(Rest) : nullptr;
    }
    // An empty first part below the top level restarts the search at the provider: "\Draft"
    // becomes a lookup of "Draft" in the provider's own context list.
    if (Part.empty() && FAncestor) {
        auto* Top = Supports<IPxDataContexts>(FProvider.Get());
        return Top ? Top->ContextByName(Rest) : nullptr;
    }
    for (int I = ContextCount() - 1; I >= 0; --I) {
        IPxDataContext* Context = ContextAt(I);
        if (!SameText(Context->ContextName(), Part)) {
            continue;
        }
        if (Sep == String::npos) {
            return Context;
        }
        IPxDataContexts* Owner = Context->OwnerContexts();
        return Owner ? Owner->ContextByName(Rest) : nullptr;
    }
    return nullptr;
}

int TPxBaseDataContexts::IndexOfContext(IPxDataContext* Context) const {
    for (int I = ContextCount() - 1; I >= 0; --I) {
        if (ContextAt(I) == Context) {
            return I;
        }
    }
    return -1;
}

// TPxDataContexts

const TClassRef& TPxDataContexts::StaticClass() {
    static const TClassRef Ref = MakeClassRef<TPxDataContexts>(u"TPxDataContexts", &TPxBaseDataContexts::StaticClass());
    return Ref;
}

void TPxDataContexts::Destroy() {
    // This must run before the clear: the clear may free contexts, and Forget has to call into
    // them.
    for (const TIntfPtr<IPxDataContext>& Context : FContexts) {
        Forget(Context.Get());
    }
    FContexts.clear();
    TPxBaseDataContexts::Destroy();
}

void TPxDataContexts::Forget(IPxDataContext* Context) {
    auto* Obj = dynamic_cast<TPxBaseDataContext*>(Context->Implementer());
    // The link is cut only if it still points to this list, so a context that belongs to another
    // list keeps its owner.
    if (Obj && Obj->FContexts == this) {
        Obj->FContexts = nullptr;
    }
}

void TPxDataContexts::AppendContext(IPxDataContext* Context) {
    // The name is looked up as a path, with the same case-insensitive comparison, so "draft"
    // collides with an existing "Draft".
    IPxDataContext* Found = ContextByName(Context->ContextName());
    if (Found == Context) {
        return;
    }
    if (Found) {
        throw EPxDataContexts(SContextNameExists);
    }
    IPxDataProvider* Provider = ContextsProvider();
    if (Provider) {
        // The new context is not in the list yet, so the first notice carries the ancestor, which
        // is null at the top level; the second carries the context itself.
        Provider->NotifyChanging(pcrContextAdd, AncestorContext());
    }
    FContexts.emplace_back(Context);
    if (Provider) {
        Provider->NotifyChanged(pcrContextAdd, Context);
    }
}

void TPxDataContexts::DeleteContextAt(int Index) {
    if (Index < 0 || Index >= ContextCount() || !FContexts[Index]->CanDelete()) {
        return;
    }
    // Held counted so that the ancestor is still valid for the closing notice, whatever the erase
    // or the provider's listeners release.
    TIntfPtr<IPxDataContext> Ancestor(AncestorContext());
    IPxDataProvider* Provider = ContextsProvider();
    if (Provider) {
        // Sent while the list still holds the context, so listeners can use it; after the erase
        // only the ancestor is passed on.
        Provider->NotifyChanging(pcrContextDelete, FContexts[Index].Get());
    }
    FContexts.erase(FContexts.begin() + Index);
    if (Provider) {
        Provider->NotifyChanged(pcrContextDelete, Ancestor.Get());
    }
}

void TPxDataContexts::DropContext(IPxDataContext* Context) {
    // A context that is not in this list gives index -1, which DeleteContextAt ignores.
    DeleteContextAt(IndexOfContext(Context));
}

void TPxDataContexts::DropAllContexts() {
    std::vector<TIntfPtr<IPxDataContext>> Old;
    // The swap empties the list before any context is released, so code run by a release already
    // sees it empty. The contexts are let go when Old leaves scope.
    Old.swap(FContexts);
}

IPxDataContext* TPxDataContexts::ContextAt(int Index) const {
    if (Index < 0 || Index >= ContextCount()) {
        throw EListError(Format(SListIndexOutOfBounds, {Index}));
    }
    return FContexts[Index].Get();
}

// TPxBaseDataContextsManager

const TClassRef& TPxBaseDataContextsManager::StaticClass() {
    static const TClassRef Ref = MakeClassRef<TPxBaseDataContextsManager>(u"TPxBaseDataContextsManager",
                                                                          &TAggregatedPersistentEx::StaticClass());
    return Ref;
}

bool TPxBaseDataContextsManager::AcceptsOwner(const TExtensibleInterfacedPersistent* AOwner) const {
    return dynamic_cast<const TPxBaseDataContexts*>(AOwner) != nullptr;
}

TPxBaseDataContexts* TPxBaseDataContextsManager::Contexts() const {
    auto* List = dynamic_cast<TPxBaseDataContexts*>(Owner());
    if (!List) {
        throw EInvalidCast(u"Invalid class typecast");
    }
    return List;
}

IPxDataContext* TPxBaseDataContextsManager::AddContext(IPxDataContext* Context) {
    Contexts()->AppendContext(Context);
    return Context;
}

void TPxBaseDataContextsManager::DeleteContext(IPxDataContext* Context) {
    Contexts()->DropContext(Context);
}

void TPxBaseDataContextsManager::ClearContexts() {
    Contexts()->DropAllContexts();
}

// Contexts

const TClassRef& TPxBaseDataContext::StaticClass() {
    static const TClassRef Ref =
        MakeClassRef<TPxBaseDataContext>(u"TPxBaseDataContext", &TExtensibleInterfacedPersistent::StaticClass());
    return Ref;
}

void TPxBaseDataContext::Create(TPxBaseDataContexts* AContexts, const TPxDataContextID& AName) {
    TExtensibleInterfacedPersistent::Create();
    if (!AContexts) {
        throw EPxDataContexts(SContextWithoutOwner);
    }
    // Set before the name is applied, because ApplyName needs the list to check for duplicates.
    FContexts = AContexts;
    ApplyName(AName);
}

void TPxBaseDataContext::ApplyName(const TPxDataContextID& Value) {
    if (Value == ContextName()) {
        return;
    }
    IPxDataContext* Found = FContexts ? FContexts->ContextByName(Value) : nullptr;
    // Finding itself is allowed: renaming "draft" to "Draft" passes the exact comparison above,
    // and the case-insensitive lookup then returns this very context.
    if (Found && Found != static_cast<IPxDataContext*>(this)) {
        throw EPxDataContexts(SContextNameExists);
    }
    StoreName(Value);
}

const TClassRef& TPxDataContext::StaticClass() {
    static const TClassRef Ref = MakeClassRef<TPxDataContext>(u"TPxDataContext", &TPxBaseDataContext::StaticClass());
    return Ref;
}

const TClassRef& TPxManagedDataContext::StaticClass() {
    static const TClassRef Ref =
        MakeClassRef<TPxManagedDataContext>(u"TPxManagedDataContext", &TPxDataContext::StaticClass());
    return Ref;
}

const TClassRef& TPxFixedDataContext::StaticClass() {
    static const TClassRef Ref =
        MakeClassRef<TPxFixedDataContext>(u"TPxFixedDataContext", &TPxDataContext::StaticClass());
    return Ref;
}

} // namespace kx
