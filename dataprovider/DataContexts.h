// DataContexts.h: data contexts, named variants of a provider's data (an item text may differ per
// context). Contexts form a tree: a context list belongs to a provider and, below the top level,
// to an ancestor context; names are unique within a list (compared without regard to case) and
// reached by name paths ("..", a leading separator for the top level, "\" or "/" between names).
//
// A context list holds its contexts counted and keeps its provider and ancestor counted; a context
// refers to its list weakly, and a list that goes away tells its contexts, so a context kept by a
// consumer never reaches a freed list.
#pragma once

#include "dataprovider/ExtensiblePersistent.h"

#include <vector>

namespace kx {

class TPxBaseDataContexts : public TExtensibleInterfacedPersistent, public IPxDataContexts {
public:
    static const TClassRef& StaticClass();
    const TClassRef& ClassType() const override { return StaticClass(); }

    // ManagerClass (may be nullptr) names the manager extension made for the list.
    virtual void Create(IPxDataProvider* AProvider, IPxDataContext* AAncestor,
                        TPxDataContextsManagerClass ManagerClass);

    virtual void AppendContext(IPxDataContext* Context) = 0;
    virtual void DeleteContextAt(int Index) = 0;
    virtual void DropContext(IPxDataContext* Context) = 0;
    virtual void DropAllContexts() = 0;

    IPxDataProvider* ContextsProvider() const override { return FProvider.Get(); }
    IPxDataContext* AncestorContext() const override { return FAncestor.Get(); }
    IPxDataContext* ContextByName(const String& Path) override;
    int IndexOfContext(IPxDataContext* Context) const override;

private:
    TIntfPtr<IPxDataProvider> FProvider;
    TIntfPtr<IPxDataContext> FAncestor;
};

class TPxDataContexts : public TPxBaseDataContexts {
public:
    static const TClassRef& StaticClass();
    const TClassRef& ClassType() const override { return StaticClass(); }

    void Destroy() override;

    // Raises EPxDataContexts "A context with that name already exists" for a different context of
    // that name; the same context again does nothing.
    void AppendContext(IPxDataContext* Context) override;
    // A context that cannot be deleted stays, silently.
    void DeleteContextAt(int Index) override;
    void DropContext(IPxDataContext* Context) override;
    // Without notices.
    void DropAllContexts() override;
    int ContextCount() const override { return static_cast<int>(FContexts.size()); }
    IPxDataContext* ContextAt(int Index) const override;

private:
    void Forget(IPxDataContext* Context);

    std::vector<TIntfPtr<IPxDataContext>> FContexts;
};

class TPxBaseDataContextsManager : public TAggregatedPersistentEx, public IPxDataContextsManager {
public:
    static const TClassRef& StaticClass();
    const TClassRef& ClassType() const override { return StaticClass(); }

    bool AcceptsOwner(const TExtensibleInterfacedPersistent* AOwner) const override;

    IPxDataContext* AddContext(IPxDataContext* Context) override;
    void DeleteContext(IPxDataContext* Context) override;
    void ClearContexts() override;

private:
    TPxBaseDataContexts* Contexts() const;
};

class TPxBaseDataContext : public TExtensibleInterfacedPersistent, public IPxDataContext {
public:
    static const TClassRef& StaticClass();
    const TClassRef& ClassType() const override { return StaticClass(); }

    // Raises EPxDataContexts "Cannot create a context without a context list owner" without
    // AContexts; the context is not added to the list.
    virtual void Create(TPxBaseDataContexts* AContexts, const TPxDataContextID& AName);

    virtual void StoreName(const TPxDataContextID& Name) = 0;
    // Raises "A context with that name already exists" when another context of the list has it.
    virtual void ApplyName(const TPxDataContextID& Value);
    virtual bool IsContextStreamable() { return !CanDelete(); }

    TObject* Implementer() override { return this; }
    IPxDataContexts* OwnerContexts() const override { return FContexts; }
    bool CanDelete() override { return true; }

private:
    friend class TPxDataContexts;

    TPxBaseDataContexts* FContexts = nullptr; // weak; cleared when the list goes
};

class TPxDataContext : public TPxBaseDataContext {
public:
    static const TClassRef& StaticClass();
    const TClassRef& ClassType() const override { return StaticClass(); }

    void StoreName(const TPxDataContextID& Name) override { FName = Name; }
    TPxDataContextID ContextName() const override { return FName; }

private:
    String FName;
};

class TPxManagedDataContext : public TPxDataContext, public IPxDataContextManager {
public:
    static const TClassRef& StaticClass();
    const TClassRef& ClassType() const override { return StaticClass(); }

    void RenameContext(const TPxDataContextID& Name) override { ApplyName(Name); }
};

class TPxFixedDataContext : public TPxDataContext {
public:
    static const TClassRef& StaticClass();
    const TClassRef& ClassType() const override { return StaticClass(); }

    bool CanDelete() override { return false; }
};

} // namespace kx
