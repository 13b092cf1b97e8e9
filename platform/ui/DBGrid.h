// DBGrid.h: TDBGrid, the platform's plain data grid, with its column collection.
//
// The grid shows the rows of its data link's window (DataLink.h): link row i is painted by making
// it the active record for the moment, and the current row is the dataset's active record, so
// navigation is dataset navigation and the grid keeps no copy of the data. Columns come from the
// Columns collection when it has items, otherwise one per visible field of the dataset; either
// way they are resolved into FCols on every layout change, which is the only list painting, keys
// and mouse use. In-place editing uses a TCustomEdit child: its text marks the link modified and
// goes to the field when the dataset asks for pending edits (posting, scrolling) or the user moves
// to another column; leaving the row posts, and a refused post leaves the row in edit with the
// editor's text. Boolean fields show as check boxes and toggle by click or space. The editor holds
// at most the field's size, and it is read-only until the dataset edits: every key or clipboard
// operation that changes its text first puts the dataset in edit state.
#pragma once

#include "platform/classes/Collection.h"
#include "platform/rtl/Set.h"
#include "platform/ui/Controls.h"

#include <memory>
#include <vector>

namespace kx {

class TDataSet;
class TDataSource;
class TField;
class TDBGrid;
class TGridDataLink;
class TDBGridPlainInplaceEdit;

enum class TDBGridOption {
    dgEditing,
    dgAlwaysShowEditor,
    dgTitles,
    dgIndicator,
    dgColumnResize,
    dgColLines,
    dgRowLines,
    dgTabs,
    dgRowSelect,
    dgAlwaysShowSelection,
    dgConfirmDelete,
    dgCancelOnExit,
    dgMultiSelect
};
using enum TDBGridOption;
using TDBGridOptions = TSet<TDBGridOption, 16>;

// What editing in the grid may do to the dataset. Editing a cell of an empty dataset would insert a
// row, so a grid without alopInsert and alopAppend leaves an empty dataset alone.
enum class TDBGridAllowedOperation { alopInsert, alopUpdate, alopAppend };
using enum TDBGridAllowedOperation;
using TDBGridAllowedOperations = TSet<TDBGridAllowedOperation, 8>;

class TColumn;

class TColumnTitle : public TPersistent {
public:
    static const TClassRef& StaticClass();
    const TClassRef& ClassType() const override { return StaticClass(); }

    const String& Caption() const { return FCaption; } // empty: the field's display label
    void SetCaption(const String& Value);

private:
    friend class TColumn;

    TColumn* FColumn = nullptr;
    String FCaption;
};

// A column of the Columns collection; the title caption and the width fall back to the field's
// display label and width while not set.
class TColumn : public TCollectionItem {
public:
    static const TClassRef& StaticClass();
    const TClassRef& ClassType() const override { return StaticClass(); }

    TColumn();
    ~TColumn() override;
    void Create(TCollection* Collection) override;

    const String& FieldName() const { return FFieldName; }
    void SetFieldName(const String& Value);
    TColumnTitle* Title() const { return FTitle.get(); }
    int Width() const { return FWidth; } // 0: from the field
    void SetWidth(int Value);
    bool ReadOnly() const { return FReadOnly; }
    void SetReadOnly(bool Value);
    bool Visible() const { return FVisible; }
    void SetVisible(bool Value);

protected:
    String GetDisplayName() const override { return FFieldName.empty() ? ClassName() : FFieldName; }

private:
    friend class TColumnTitle;

    String FFieldName;
    TOwnedPtr<TColumnTitle> FTitle;
    int FWidth = 0;
    bool FReadOnly = false;
    bool FVisible = true;
};

class TDBGridColumns : public TOwnedCollection {
public:
    static const TClassRef& StaticClass();
    const TClassRef& ClassType() const override { return StaticClass(); }

    TColumn* Add() { return static_cast<TColumn*>(TCollection::Add()); }
    TColumn* Items(int Index) const { return static_cast<TColumn*>(TCollection::Items(Index)); }

protected:
    void Update(TCollectionItem* Item) override;
};

class TDBGrid : public TCustomControl {
public:
    static const TClassRef& StaticClass();
    const TClassRef& ClassType() const override { return StaticClass(); }

    TDBGrid();
    ~TDBGrid() override;
    void Create(TComponent* AOwner) override;
    void Destroy() override;

    TDataSource* DataSource() const;
    void SetDataSource(TDataSource* Value);
    TDBGridColumns* Columns() const { return FColumns.get(); }
    TDBGridOptions Options() const { return FOptions; }
    void SetOptions(TDBGridOptions Value);
    bool ReadOnly() const { return FReadOnly; }
    void SetReadOnly(bool Value);
    TDBGridAllowedOperations AllowedOperations() const { return FAllowedOperations; }
    void SetAllowedOperations(TDBGridAllowedOperations Value);
    int DefaultRowHeight() const;

    // The column that holds the current cell (0 = first shown column), and its field.
    int SelectedIndex() const { return FCol; }
    void SetSelectedIndex(int Value);
    TField* SelectedField() const;
    int ColumnCount() const { return static_cast<int>(FCols.size()); }
    bool EditorMode() const { return FEditorMode; }
    void SetEditorMode(bool Value);
    // The in-place editor; nullptr until the first edit.
    TCustomEdit* InplaceEditor() const;
    // The rectangle of a cell of link row Row (-1: the title row) and shown column Col.
    TRect CellRect(int Col, int Row) const;
    // The link row and column under a client point; false outside the data cells.
    bool MouseCell(int X, int Y, int& Col, int& Row) const;

protected:
    friend class TGridDataLink;
    friend class TDBGridColumns;
    friend class TDBGridPlainInplaceEdit;

    void CreateParams(TCreateParams& Params) override;
    void CreateWnd() override;
    void Paint() override;
    void KeyDown(Word& Key, TShiftState Shift) override;
    void KeyPress(Char& Key) override;
    void MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y) override;
    bool DoMouseWheelDown(TShiftState Shift, const TPoint& MousePos) override;
    bool DoMouseWheelUp(TShiftState Shift, const TPoint& MousePos) override;
    void Notification(TComponent* AComponent, TOperation Operation) override;
    void WMSize(TMessage& Message) override;
    void WMVScroll(TMessage& Message) override;
    void WMHScroll(TMessage& Message) override;
    void WMGetDlgCode(TMessage& Message) override;
    void WMSetFocus(TMessage& Message) override;
    void WMKillFocus(TMessage& Message) override;
    void CMExit(TMessage& Message) override;
    void CMFontChanged(TMessage& Message) override;

    // Data link events.
    void LinkActive();
    void DataChanged();
    void EditingChanged();
    void LayoutChanged();
    void UpdateData();

private:
    struct TColInfo {
        TField* Field = nullptr;
        String Title;
        int Width = 64;
        bool ReadOnly = false;
    };

    void BuildColumns();
    void UpdateRowCount();
    void UpdateScrollBars();
    void MoveBy(int Distance);
    void MoveCol(int Col);
    bool CanEditCell() const;
    bool CanEditRow() const;
    bool BeginEditorEdit();
    bool IsBooleanCol(int Col) const;
    void ToggleBoolean();
    void ShowEditor(const String* FirstChar);
    void HideEditor();
    void PlaceEditor();
    void EditorChanged(TObject* Sender);
    bool EditorKeyDown(Word Key, TShiftState Shift);
    int DataLeft() const;
    int TitleHeight() const;
    int VisibleRows() const;
    void PaintTitles(TCanvas& C);
    void PaintRow(TCanvas& C, int Row, bool Current);
    void PaintCell(TCanvas& C, const TRect& R, int Col, bool Selected);
    void PaintIndicator(TCanvas& C, const TRect& R, bool Current);

    TOwnedPtr<TGridDataLink> FDataLink;
    TOwnedPtr<TDBGridColumns> FColumns;
    std::vector<TColInfo> FCols;                // resolved columns; fields belong to the dataset
    TDBGridPlainInplaceEdit* FEditor = nullptr; // the grid's component, freed as one; cleared on notification
    TDBGridOptions FOptions;
    TDBGridAllowedOperations FAllowedOperations{alopInsert, alopUpdate, alopAppend};
    int FCol = 0;     // current shown column
    int FLeftCol = 0; // first column scrolled into view
    bool FReadOnly = false;
    bool FEditorMode = false;
    bool FEditModified = false; // the editor's text differs from the field's
    bool FLoadingEditor = false;
};

} // namespace kx
