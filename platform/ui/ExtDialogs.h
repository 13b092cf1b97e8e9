// ExtDialogs.h: the save dialog, the picture dialogs, the font dialog, the print dialog and the
// printer they print on.
//
// Each dialog asks its hook when one is set (tests script answers, the GTK backend plugs in its
// native dialog) and otherwise shows a modal form of our own. TSaveDialog with ofOverwritePrompt
// asks before it takes an existing file: Yes takes it, No asks for another name (the hook again,
// or the own form stays open) and Cancel ends the dialog with false. The picture dialogs take
// their filter and default extension from the picture-format registry when Execute runs.
// The printer renders its pages into a PDF file through Cairo, the print dialog's FileName (by
// default "<Title>.pdf" in the current folder). Without a printer that file is the print; where the
// desktop's print dialog chose a printer, the print job hook sends the finished file to it.
#pragma once

#include "platform/rtl/Exceptions.h"
#include "platform/ui/Dialogs.h"

#include <functional>
#include <memory>
#include <vector>

namespace kx {

class TBitmap;
class TCanvas;
class TFont;

class TSaveDialog : public TOpenDialog {
public:
    static const TClassRef& StaticClass();
    const TClassRef& ClassType() const override { return StaticClass(); }

    bool ValidateFileName(String& Name) override;
    String DefaultTitle() const override { return u"Save As"; }
    String OkCaption() const override { return u"&Save"; }
};

class TOpenPictureDialog : public TOpenDialog {
public:
    static const TClassRef& StaticClass();
    const TClassRef& ClassType() const override { return StaticClass(); }

    void Create(TComponent* AOwner) override;
    bool Execute() override;
};

class TSavePictureDialog : public TSaveDialog {
public:
    static const TClassRef& StaticClass();
    const TClassRef& ClassType() const override { return StaticClass(); }

    void Create(TComponent* AOwner) override;
    bool Execute() override;
};

// The registered picture formats as a dialog filter, and the first one's extension.
String PictureDialogFilter();
String PictureDialogDefaultExt();

class TFontDialog;
// Reads and writes the dialog's Font; true for OK.
using TFontDialogHook = std::function<bool(TFontDialog& Dialog)>;
TFontDialogHook SetFontDialogHook(TFontDialogHook Hook);

class TFontDialog : public TComponent {
public:
    static const TClassRef& StaticClass();
    const TClassRef& ClassType() const override { return StaticClass(); }

    TFontDialog();
    ~TFontDialog() override;
    void Create(TComponent* AOwner) override;

    TFont* Font() const { return FFont.get(); }
    void SetFont(TFont* Value);
    // Changes the font only on OK.
    virtual bool Execute();

private:
    TOwnedPtr<TFont> FFont;
};

enum TPrintRange { prAllPages, prSelection, prPageNums };

// Hands a finished PDF to a printer; none by default, as the file is the print then.
using TPrintJobHook = std::function<void(const String& PdfFileName, const String& Title)>;
TPrintJobHook SetPrintJobHook(TPrintJobHook Hook);
// What every print does with the PDF it wrote.
void SubmitPrintJob(const String& PdfFileName, const String& Title);

class TPrintDialog;
// Reads and writes Copies, PrintRange, FromPage, ToPage and FileName; true for OK.
using TPrintDialogHook = std::function<bool(TPrintDialog& Dialog)>;
TPrintDialogHook SetPrintDialogHook(TPrintDialogHook Hook);

class TPrintDialog : public TComponent {
public:
    static const TClassRef& StaticClass();
    const TClassRef& ClassType() const override { return StaticClass(); }

    int Copies() const { return FCopies; }
    void SetCopies(int Value) { FCopies = Value < 1 ? 1 : Value; }
    TPrintRange PrintRange() const { return FPrintRange; }
    void SetPrintRange(TPrintRange Value) { FPrintRange = Value; }
    int FromPage() const { return FFromPage; }
    void SetFromPage(int Value) { FFromPage = Value; }
    int ToPage() const { return FToPage; }
    void SetToPage(int Value) { FToPage = Value; }
    int MinPage() const { return FMinPage; }
    void SetMinPage(int Value) { FMinPage = Value; }
    int MaxPage() const { return FMaxPage; }
    void SetMaxPage(int Value) { FMaxPage = Value; }
    // The PDF file printing goes to; OK hands it to the Printer().
    const String& FileName() const { return FFileName; }
    void SetFileName(const String& Value) { FFileName = Value; }
    virtual bool Execute();

private:
    int FCopies = 1;
    TPrintRange FPrintRange = prAllPages;
    int FFromPage = 0;
    int FToPage = 0;
    int FMinPage = 0;
    int FMaxPage = 0;
    String FFileName;
};

// Pages drawn on Canvas() between BeginDoc and EndDoc, one bitmap per page at 150 dots per inch
// (A4), written to FileName as a PDF by EndDoc. EPrinter for a file that cannot be written.
class EPrinter : public Exception {
public:
    using Exception::Exception;
};

class TPrinter {
public:
    TPrinter();
    ~TPrinter();
    TPrinter(const TPrinter&) = delete;
    TPrinter& operator=(const TPrinter&) = delete;

    static constexpr int DotsPerInch = 150;

    const String& Title() const { return FTitle; }
    void SetTitle(const String& Value) { FTitle = Value; }
    // Empty: "<Title>.pdf" ("document.pdf" without a title) in the current folder.
    const String& FileName() const { return FFileName; }
    void SetFileName(const String& Value) { FFileName = Value; }
    int Copies() const { return FCopies; }
    void SetCopies(int Value) { FCopies = Value < 1 ? 1 : Value; }
    int PageWidth() const;
    int PageHeight() const;
    bool Printing() const { return FPrinting; }
    int PageNumber() const { return static_cast<int>(FPages.size()); }
    // The current page's canvas; EPrinter outside BeginDoc/EndDoc.
    TCanvas* Canvas() const;

    void BeginDoc();
    void NewPage();
    void EndDoc();
    void Abort();
    // Where EndDoc writes.
    String TargetFileName() const;

private:
    String FTitle;
    String FFileName;
    int FCopies = 1;
    bool FPrinting = false;
    std::vector<TOwnedPtr<TBitmap>> FPages;
};

// The process's printer.
TPrinter* Printer();

} // namespace kx
