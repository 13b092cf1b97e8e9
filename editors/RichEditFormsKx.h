// RichEditFormsKx.h: TRichEditWinKx, the drop-down window that edits formatted text (RTF): a tool
// bar, a menu, an indent ruler, the rich edit, a status bar and OK/Cancel.
//
// The text travels in item 0 of the parameter bag: a string that starts with "{\rtf" or "{urtf"
// loads as RTF, any other as plain text; accepting always writes RTF back (into an item it adds
// when the bag has none). While the tool bar follows the selection (FUpdating) its own change
// handlers do nothing, so synchronising never writes formats back. The ruler converts at 4/3
// pixels per point, truncating each conversion. One window serves the whole process.
#pragma once

#include "editors/DropDownFormKx.h"
#include "platform/graphics/GraphicsObjects.h"
#include "platform/ui/ToolBar.h"

#include <vector>

namespace kx {

class TBevel;
class TButton;
class TComboBox;
class TEdit;
class TFontDialog;
class TImageList;
class TMainMenu;
class TMenuItem;
class TOpenDialog;
class TPanel;
class TPrintDialog;
class TRichEdit;
class TSaveDialog;
class TStatusBar;
class TUpDown;

enum class TRulerHandleKindKx : Byte { rhFirstIndentKx, rhLeftIndentKx, rhRightIndentKx };

// A handle of the indent ruler, drawn as the classic ruler's marks: a downward triangle for the
// first line, an upward one over a small box for the left indent, an upward one for the right.
class TRulerHandleKx : public TGraphicControl {
public:
    static const TClassRef& StaticClass();
    const TClassRef& ClassType() const override { return StaticClass(); }

    TRulerHandleKindKx Kind() const { return FKind; }
    void SetKind(TRulerHandleKindKx Value);

protected:
    void Paint() override;

private:
    TRulerHandleKindKx FKind = TRulerHandleKindKx::rhFirstIndentKx;
};

class TRichEditWinKx : public TCustomDropDownFormKx {
public:
    static const TClassRef& StaticClass();
    const TClassRef& ClassType() const override { return StaticClass(); }

    void CreateNew(TComponent* AOwner) override;
    void Destroy() override;

    // Stores the bag and loads item 0 into the editor.
    void SetDynParams(TDynVarsKx* Value) override;
    // Writes the editor's RTF into item 0 first.
    TDynVarsKx* GetDynParams() override;

    // The editor's document as RTF.
    String RtfText() const;
    // "{\rtf..." or "{urtf..." as RTF, anything else as plain text.
    void SetRtfText(const String& Value);

    TRichEdit* Editor() const { return FEditor; }
    TButton* OKButton() const { return FOKButton; }
    TButton* CancelButton() const { return FCancelButton; }
    TStatusBar* StatusBar() const { return FStatusBar; }
    TPanel* Ruler() const { return FRuler; }
    TRulerHandleKx* FirstInd() const { return FFirstInd; }
    TRulerHandleKx* LeftInd() const { return FLeftInd; }
    TRulerHandleKx* RightInd() const { return FRightInd; }
    TBevel* RulerLine() const { return FRulerLine; }
    TToolBar* StandardToolBar() const { return FStandardToolBar; }
    TComboBox* FontName() const { return FFontName; }
    TComboBox* FontSize() const { return FFontSize; }
    TToolButton* BoldButton() const { return FBoldButton; }
    TToolButton* ItalicButton() const { return FItalicButton; }
    TToolButton* UnderlineButton() const { return FUnderlineButton; }
    TToolButton* LeftAlign() const { return FLeftAlign; }
    TToolButton* CenterAlign() const { return FCenterAlign; }
    TToolButton* RightAlign() const { return FRightAlign; }
    TToolButton* BulletsButton() const { return FBulletsButton; }
    TToolButton* CutButton() const { return FCutButton; }
    TToolButton* CopyButton() const { return FCopyButton; }
    TOpenDialog* OpenDialog() const { return FOpenDialog; }
    TSaveDialog* SaveDialog() const { return FSaveDialog; }
    TFontDialog* FontDialog() const { return FFontDialog1; }
    TPrintDialog* PrintDialog() const { return FPrintDialog; }

    // The tool bar, the ruler and the status bar follow the selection.
    void SelectionChange(TObject* Sender);
    void FileOpen(TObject* Sender);
    void FileSave(TObject* Sender);
    void FileSaveAs(TObject* Sender);
    void FilePrint(TObject* Sender);
    void FileExit(TObject* Sender);
    void EditUndo(TObject* Sender);
    void EditCut(TObject* Sender);
    void EditCopy(TObject* Sender);
    void EditPaste(TObject* Sender);
    void SelectFont(TObject* Sender);
    // Loads a file into the editor (RTF or text, as the rich edit's loader decides).
    void PerformFileOpen(const String& AFileName);

    // The process-wide window, made on first use with the application as owner.
    static TRichEditWinKx* GetGlobalRef();

protected:
    void Dispatch(TMessage& Message) override;
    void Resize() override;
    void DoShow() override;

private:
    void BuildToolBar();
    void LayoutToolBar();
    void BuildMenu();
    void BuildRuler();
    TToolButton* AddToolButton(const String& Hint, int ImageIndex, void (TRichEditWinKx::*Click)(TObject*),
                               TToolButtonStyle Style = tbsButton);
    void AddSeparator();
    TMenuItem* AddMenuItem(TMenuItem* Parent, const String& Caption, Word ShortCut,
                           void (TRichEditWinKx::*Click)(TObject*));
    void CustomDropDownFormKxInitForm(TCustomDropDownFormKx* Sender, TDynVarsKx* DynParams);
    void CustomDropDownFormKxReturnParams(TCustomDropDownFormKx* Sender, TDynVarsKx* DynParams);
    void OKButtonClick(TObject* Sender);
    void CancelButtonClick(TObject* Sender);
    void RichEditChange(TObject* Sender);
    void EditorKeyDown(TObject* Sender, Word& Key, TShiftState Shift);
    void BoldButtonClick(TObject* Sender);
    void ItalicButtonClick(TObject* Sender);
    void UnderlineButtonClick(TObject* Sender);
    void FontNameChange(TObject* Sender);
    void FontSizeChange(TObject* Sender);
    void FontSizeOldChange(TObject* Sender);
    void AlignButtonClick(TObject* Sender);
    void BulletsButtonClick(TObject* Sender);
    void RulerResize(TObject* Sender);
    void RulerItemMouseDown(TObject* Sender, TMouseButton Button, TShiftState Shift, int X, int Y);
    void RulerItemMouseMove(TObject* Sender, TShiftState Shift, int X, int Y);
    void FirstIndMouseUp(TObject* Sender, TMouseButton Button, TShiftState Shift, int X, int Y);
    void LeftIndMouseUp(TObject* Sender, TMouseButton Button, TShiftState Shift, int X, int Y);
    void RightIndMouseUp(TObject* Sender, TMouseButton Button, TShiftState Shift, int X, int Y);
    void SetFontStyle(TFontStyle Style, bool On);
    void ApplySize(const String& Text);
    void SetEditRect();
    void UpdateCursorPos();
    void SetModified(bool Value);
    void UseDefaultFont(bool FromSelection);
    void WMDropFiles(TMessage& Message);

    String FFileName; // the print title; nothing sets it
    bool FUpdating = false;
    int FDragOfs = 0;
    bool FDragging = false;

    TToolBar* FStandardToolBar = nullptr;
    TImageList* FToolbarImages = nullptr;
    TToolButton* FOpenButton = nullptr;
    TToolButton* FSaveButton = nullptr;
    TToolButton* FPrintButton = nullptr;
    TToolButton* FCutButton = nullptr;
    TToolButton* FCopyButton = nullptr;
    TToolButton* FPasteButton = nullptr;
    TToolButton* FUndoButton = nullptr;
    TComboBox* FFontName = nullptr;
    TComboBox* FFontSize = nullptr;
    TToolButton* FBoldButton = nullptr;
    TToolButton* FItalicButton = nullptr;
    TToolButton* FUnderlineButton = nullptr;
    TToolButton* FLeftAlign = nullptr;
    TToolButton* FCenterAlign = nullptr;
    TToolButton* FRightAlign = nullptr;
    TToolButton* FBulletsButton = nullptr;
    TEdit* FFontSizeOld = nullptr;
    TUpDown* FUpDown1 = nullptr;
    TToolButton* FtbSelectFont = nullptr;
    std::vector<TControl*> FToolOrder; // the bar's items left to right, combos included
    TMainMenu* FMainMenu = nullptr;
    TMenuItem* FEditCutItem = nullptr;
    TMenuItem* FEditCopyItem = nullptr;
    TPanel* FRuler = nullptr;
    TRulerHandleKx* FFirstInd = nullptr;
    TRulerHandleKx* FLeftInd = nullptr;
    TRulerHandleKx* FRightInd = nullptr;
    TBevel* FRulerLine = nullptr;
    TBevel* FBevel1 = nullptr;
    TRichEdit* FEditor = nullptr;
    TStatusBar* FStatusBar = nullptr;
    TPanel* FPanel1 = nullptr;
    TPanel* FPanel2 = nullptr;
    TButton* FOKButton = nullptr;
    TButton* FCancelButton = nullptr;
    TOpenDialog* FOpenDialog = nullptr;
    TSaveDialog* FSaveDialog = nullptr;
    TPrintDialog* FPrintDialog = nullptr;
    TFontDialog* FFontDialog1 = nullptr;
};

// Registers the window class and its shared-instance answer; runs once.
void InitRichEditFormsKxUnit();
void DoneRichEditFormsKxUnit();

} // namespace kx
