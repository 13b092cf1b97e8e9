// TreeListSettingsKx.h: TMemTableTreeListKx, the TreeList settings of a table: it switches the
// table's records view into tree mode and carries the key field, the parent-reference field and the
// tree's defaults into the view and its record tree; it also collapses or expands the whole tree and
// locates a record while opening the path to it.
// The object stores nothing of its own but the Active value read while the table loads from a form;
// every other property reads and writes the view or its record tree, so the two never disagree.
// Owned by the table (TCustomMemTableKx::TreeList()), which outlives it.
#pragma once

#include "memtable/Forward.h"
#include "platform/classes/Persistent.h"
#include "platform/db/DBTypes.h"

namespace kx {

class TMemoryTreeListKx;
class Variant;

class TMemTableTreeListKx : public TPersistent {
public:
    static const TClassRef& StaticClass();
    const TClassRef& ClassType() const override { return StaticClass(); }

    using TPersistent::Create;
    virtual void Create(TCustomMemTableKx* AMemTable);

    TCustomMemTableKx* MemTable() const { return FMemTable; }
    bool Active() const;
    // While the table loads, kept until loading ends; otherwise applied at once and the cursor
    // stays on its record when the view still holds it.
    void SetActive(bool Value);
    // The value read while loading; the table applies it when loading ends.
    bool LoadingActive() const { return FLoadingActive; }
    const String& KeyFieldName() const;
    void SetKeyFieldName(const String& Value);
    const String& RefParentFieldName() const;
    void SetRefParentFieldName(const String& Value);
    bool DefaultNodeExpanded() const;
    void SetDefaultNodeExpanded(bool Value);
    bool DefaultNodeHasChildren() const;
    void SetDefaultNodeHasChildren(bool Value);
    bool FullBuildCheck() const;
    void SetFullBuildCheck(bool Value);
    bool FilterNodeIfParentVisible() const;
    void SetFilterNodeIfParentVisible(bool Value);

    // Finds the first node in tree order (collapsed branches included) whose record matches,
    // expands the path to it and makes it current; false when none matches.
    virtual bool Locate(const String& KeyFields, const Variant& KeyValues, TLocateOptions Options);
    virtual void FullCollapse();
    virtual void FullExpand();

    TPersistent* GetOwner() const override;

private:
    TMemoryTreeListKx* Tree() const;
    void SetAllExpanded(bool Expanded);
    TMemRecViewKx* FindNode(const String& KeyFields, const Variant& KeyValues, TLocateOptions Options);

    TCustomMemTableKx* FMemTable = nullptr; // the owner; outlives this object
    bool FLoadingActive = false;
};

} // namespace kx
