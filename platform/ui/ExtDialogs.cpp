// ExtDialogs.cpp: the save, picture, font and print dialogs and the PDF printer.
#include "platform/ui/ExtDialogs.h"

#include "platform/classes/Strings.h"
#include "platform/graphics/Bitmap.h"
#include "platform/graphics/Canvas.h"
#include "platform/graphics/Graphic.h"
#include "platform/graphics/GraphicsObjects.h"
#include "platform/rtl/SysUtils.h"
#include "platform/rtl/Unicode.h"
#include "platform/ui/ComboBox.h"
#include "platform/ui/Forms.h"
#include "platform/ui/StdCtrls.h"
#include "platform/ui/StdEdit.h"
#include "platform/ui/UpDown.h"

#include <cairo-pdf.h>
#include <cairo.h>

#include <cstring>
#include <filesystem>
#include <system_error>

namespace kx {
namespace {

namespace fs = std::filesystem;

// Runs the save, picture, font and print dialogs and turns drawn pages into a PDF. The font and
// print dialogs ask a process-wide hook when one is set and otherwise build a modal form from
// NewDialogForm, Put and PutLabel, whose answers are copied back only on OK. TPrintDialog hands
// its file name and copies to the one TPrinter behind Printer(). Printing runs BeginDoc, drawing
// on Canvas() with NewPage between pages, then EndDoc, which writes the file and passes it to the
// print job hook, or Abort, which drops the pages.
TFontDialogHook& FontHook() {
    static TFontDialogHook Hook;
    return Hook;
}

TPrintDialogHook& PrintHook() {
    static TPrintDialogHook Hook;
    return Hook;
}

TPrintJobHook& PrintJobHook() {
    static TPrintJobHook Hook;
    return Hook;
}

// A modal dialog form of the usual look with OK and Cancel at the bottom right.
TForm* NewDialogForm(const String& Caption, int W, int H) {
    TForm* Form = New<TForm>(Application());
    Form->SetFormBorderStyle(bsDialog);
    Form->SetPosition(poScreenCenter);
    Form->SetCaption(Caption);
    Form->Font()->SetName(u"Tahoma");
    Form->Font()->SetHeight(-11);
    Form->SetColor(clBtnFace);
    Form->HandleNeeded();
    Form->SetClientWidth(W);
    Form->SetClientHeight(H);
    auto* Ok = New<TButton>(Form);
    Ok->SetName(u"OK");
    Ok->SetCaption(u"OK");
    Ok->SetDefault(true);
    Ok->SetModalResult(mrOk);
    Ok->SetBounds(W - 2 * 80 - 14, H - 31, 80, 23);
    Ok->SetParent(Form);
    auto* Cancel = New<TButton>(Form);
    Cancel->SetName(u"Cancel");
    Cancel->SetCaption(u"Cancel");
    Cancel->SetCancel(true);
    Cancel->SetModalResult(mrCancel);
    Cancel->SetBounds(W - 80 - 8, H - 31, 80, 23);
    Cancel->SetParent(Form);
    return Form;
}

template <class T> T* Put(TForm* Form, const char16_t* Name, int X, int Y, int W, int H) {
    T* C = New<T>(Form);
    C->SetName(Name);
    C->SetBounds(X, Y, W, H);
    C->SetParent(Form);
    return C;
}

TLabel* PutLabel(TForm* Form, const char16_t* Caption, int X, int Y, TWinControl* Focus) {
    auto* Label = New<TLabel>(Form);
    Label->SetCaption(Caption);
    Label->SetBounds(X, Y, 120, 13);
    Label->SetParent(Form);
    Label->SetFocusControl(Focus);
    return Label;
}

// The Sample label holds the choice while the form is open; Font is read for the start values and
// written only after OK.
bool RunOwnFontForm(TFont& Font) {
    TOwnedPtr<TForm> Form(NewDialogForm(u"Font", 330, 190));
    auto* Names = Put<TComboBox>(Form.get(), u"FontNameBox", 8, 24, 180, 21);
    PutLabel(Form.get(), u"&Font:", 8, 8, Names);
    Names->Items()->Assign(Screen()->Fonts());
    Names->SetText(Font.Name());
    auto* Size = Put<TComboBox>(Form.get(), u"FontSizeBox", 196, 24, 60, 21);
    PutLabel(Form.get(), u"&Size:", 196, 8, Size);
    for (const char16_t* S : {u"8", u"9", u"10", u"11", u"12", u"14", u"16", u"18", u"20", u"24", u"28", u"36"}) {
        Size->Items()->Add(S);
    }
    Size->SetText(IntToStr(Font.Size()));
    auto* Bold = Put<TCheckBox>(Form.get(), u"BoldBox", 8, 56, 90, 17);
    Bold->SetCaption(u"&Bold");
    Bold->SetChecked(Font.Style().Contains(fsBold));
    auto* Italic = Put<TCheckBox>(Form.get(), u"ItalicBox", 100, 56, 90, 17);
    Italic->SetCaption(u"&Italic");
    Italic->SetChecked(Font.Style().Contains(fsItalic));
    auto* Underline = Put<TCheckBox>(Form.get(), u"UnderlineBox", 196, 56, 90, 17);
    Underline->SetCaption(u"&Underline");
    Underline->SetChecked(Font.Style().Contains(fsUnderline));
    auto* Sample = Put<TLabel>(Form.get(), u"Sample", 8, 84, 314, 66);
    // With autosizing off the label keeps the full box, which the centred alignment and layout
    // need; the bounds are set again in case it had already shrunk.
    Sample->SetAutoSize(false);
    Sample->SetBounds(8, 84, 314, 66);
    Sample->SetCaption(u"AaBbYyZz АаБбЯя");
    Sample->SetAlignment(taCenter);
    Sample->SetLayout(tlCenter);
    Sample->SetParentFont(false);
    auto Update = [&] {
        Sample->Font()->SetName(Names->Text());
        // A size that is not a number, such as an empty or half-typed one, falls back to the size
        // Font came in with, as Font itself is not changed until OK.
        Sample->Font()->SetSize(StrToIntDef(Size->Text(), Font.Size()));
        TFontStyles Styles;
        if (Bold->Checked()) {
            Styles.Include(fsBold);
        }
        if (Italic->Checked()) {
            Styles.Include(fsItalic);
        }
        if (Underline->Checked()) {
            Styles.Include(fsUnderline);
        }
        Sample->Font()->SetStyle(Styles);
    };
    Update();
    for (TComboBox* Box : {Names, Size}) {
        Box->OnChange = [&](TObject*) { Update(); };
    }
    for (TCheckBox* Box : {Bold, Italic, Underline}) {
        Box->OnClick = [&](TObject*) { Update(); };
    }
    // The focus waits for OnShow because SetActiveControl throws for a control that cannot take
    // it, as in a form not yet shown.
    Form->OnShow = [&](TObject*) { Form->SetActiveControl(Names); };
    if (Form->ShowModal() != mrOk) {
        return false;
    }
    Update();
    Font.SetName(Sample->Font()->Name());
    Font.SetSize(Sample->Font()->Size());
    Font.SetStyle(Sample->Font()->Style());
    return true;
}

bool RunOwnPrintForm(TPrintDialog& Dialog) {
    TOwnedPtr<TForm> Form(NewDialogForm(u"Print", 360, 150));
    auto* Printer = New<TLabel>(Form.get());
    Printer->SetCaption(u"Printer: PDF file (no printer is configured)");
    Printer->SetBounds(8, 8, 340, 13);
    Printer->SetParent(Form.get());
    auto* File = Put<TEdit>(Form.get(), u"FileNameBox", 80, 30, 272, 21);
    PutLabel(Form.get(), u"&File name:", 8, 34, File);
    File->SetText(Dialog.FileName());
    auto* Copies = Put<TEdit>(Form.get(), u"CopiesBox", 80, 62, 50, 21);
    PutLabel(Form.get(), u"&Copies:", 8, 66, Copies);
    auto* Spin = New<TUpDown>(Form.get());
    Spin->SetMin(1);
    Spin->SetMax(999);
    Spin->SetAssociate(Copies);
    // The range and the associate are set first, so the position is checked against 1 to 999 and
    // shows up in the Copies box, which gets no text of its own here.
    Spin->SetPosition(Dialog.Copies());
    Form->OnShow = [&](TObject*) { Form->SetActiveControl(File); };
    if (Form->ShowModal() != mrOk) {
        return false;
    }
    Dialog.SetFileName(File->Text());
    // Text that is no number keeps the old count, and SetCopies lifts anything below 1, so a typed
    // 0 gives 1 copy.
    Dialog.SetCopies(StrToIntDef(Copies->Text(), Dialog.Copies()));
    return true;
}

} // namespace

// --- save and picture dialogs ---

const TClassRef& TSaveDialog::StaticClass() {
    static const TClassRef Ref = MakeClassRef<TSaveDialog>(u"TSaveDialog", &TOpenDialog::StaticClass());
    return Ref;
}

bool TSaveDialog::ValidateFileName(String& Name) {
    if (!TOpenDialog::ValidateFileName(Name)) {
        return false;
    }
    std::error_code Error;
    // The error_code form of exists does not throw; a path that cannot be checked counts as absent
    // and is accepted without a question.
    if (!Options().Contains(ofOverwritePrompt) || !fs::exists(fs::path(Utf16ToUtf8(Name)), Error)) {
        return true;
    }
    const int Answer = MessageBox(Name + u" already exists.\nDo you want to replace it?",
                                  Title().empty() ? DefaultTitle() : Title(), MB_YESNOCANCEL | MB_ICONWARNING);
    if (Answer == IDYES) {
        return true;
    }
    // FRefusal tells the dialog what the false means: No leads to another try, while Cancel or any
    // other answer gives the dialog up.
    FRefusal = Answer == IDNO ? TRefusal::AskAgain : TRefusal::Abandon;
    return false;
}

String PictureDialogFilter() {
    return TPicture::GraphicFilter(TGraphic::StaticClass());
}

String PictureDialogDefaultExt() {
    const String Mask = TPicture::GraphicFileMask(TGraphic::StaticClass());
    const auto End = Mask.find(u';');
    // Cuts the first pattern without its star and dot: *.bmp;*.png has its semicolon at 5, so 3
    // characters from 2 give bmp. A single pattern runs to the end, and a mask of 2 characters or
    // fewer gives an empty extension.
    return Mask.size() > 2 ? Mask.substr(2, End == String::npos ? String::npos : End - 2) : String();
}

const TClassRef& TOpenPictureDialog::StaticClass() {
    static const TClassRef Ref = MakeClassRef<TOpenPictureDialog>(u"TOpenPictureDialog", &TOpenDialog::StaticClass());
    return Ref;
}

void TOpenPictureDialog::Create(TComponent* AOwner) {
    TOpenDialog::Create(AOwner);
    SetFilter(PictureDialogFilter());
}

bool TOpenPictureDialog::Execute() {
    // Formats registered after the dialog was made count too.
    if (Filter().empty()) {
        SetFilter(PictureDialogFilter());
    }
    return TOpenDialog::Execute();
}

const TClassRef& TSavePictureDialog::StaticClass() {
    static const TClassRef Ref = MakeClassRef<TSavePictureDialog>(u"TSavePictureDialog", &TSaveDialog::StaticClass());
    return Ref;
}

void TSavePictureDialog::Create(TComponent* AOwner) {
    TSaveDialog::Create(AOwner);
    SetFilter(PictureDialogFilter());
    SetDefaultExt(PictureDialogDefaultExt());
}

// Filter and extension are filled separately and only when empty, so what the program set on
// either stays.
bool TSavePictureDialog::Execute() {
    if (Filter().empty()) {
        SetFilter(PictureDialogFilter());
    }
    if (DefaultExt().empty()) {
        SetDefaultExt(PictureDialogDefaultExt());
    }
    return TSaveDialog::Execute();
}

// --- font dialog ---

TFontDialogHook SetFontDialogHook(TFontDialogHook Hook) {
    TFontDialogHook Previous = FontHook();
    FontHook() = std::move(Hook);
    return Previous;
}

const TClassRef& TFontDialog::StaticClass() {
    static const TClassRef Ref = MakeClassRef<TFontDialog>(u"TFontDialog", &TComponent::StaticClass());
    return Ref;
}

TFontDialog::TFontDialog() = default;
// Defined here, where TFont is a complete type; the header only declares it, which is not enough
// to delete FFont.
TFontDialog::~TFontDialog() = default;

void TFontDialog::Create(TComponent* AOwner) {
    TComponent::Create(AOwner);
    FFont.reset(New<TFont>());
}

void TFontDialog::SetFont(TFont* Value) {
    FFont->Assign(Value);
}

bool TFontDialog::Execute() {
    if (!FontHook()) {
        return RunOwnFontForm(*FFont);
    }
    // The hook works on a copy, so a Cancel leaves the font as it was.
    TOwnedPtr<TFont> Saved(New<TFont>());
    Saved->Assign(FFont.get());
    if (FontHook()(*this)) {
        return true;
    }
    FFont->Assign(Saved.get());
    return false;
}

// --- print dialog ---

TPrintDialogHook SetPrintDialogHook(TPrintDialogHook Hook) {
    TPrintDialogHook Previous = PrintHook();
    PrintHook() = std::move(Hook);
    return Previous;
}

TPrintJobHook SetPrintJobHook(TPrintJobHook Hook) {
    TPrintJobHook Previous = PrintJobHook();
    PrintJobHook() = std::move(Hook);
    return Previous;
}

void SubmitPrintJob(const String& PdfFileName, const String& Title) {
    if (PrintJobHook()) {
        PrintJobHook()(PdfFileName, Title);
    }
}

const TClassRef& TPrintDialog::StaticClass() {
    static const TClassRef Ref = MakeClassRef<TPrintDialog>(u"TPrintDialog", &TComponent::StaticClass());
    return Ref;
}

bool TPrintDialog::Execute() {
    // Filled before the dialog opens, so the hook or the form starts from the path EndDoc would
    // write to.
    if (FFileName.empty()) {
        FFileName = Printer()->TargetFileName();
    }
    const bool Ok = PrintHook() ? PrintHook()(*this) : RunOwnPrintForm(*this);
    if (Ok) {
        Printer()->SetFileName(FFileName);
        Printer()->SetCopies(FCopies);
    }
    return Ok;
}

// --- printer ---

TPrinter::TPrinter() = default;
TPrinter::~TPrinter() = default;

int TPrinter::PageWidth() const {
    // Millimetres to dots in whole numbers: the 25.4 mm of an inch are written as 10 / 254,
    // multiplied first to keep precision. 210 * 150 * 10 / 254 gives 1240 and the height comes to
    // 1753, both rounded down.
    return 210 * DotsPerInch * 10 / 254; // A4
}

int TPrinter::PageHeight() const {
    return 297 * DotsPerInch * 10 / 254;
}

TCanvas* TPrinter::Canvas() const {
    if (!FPrinting || FPages.empty()) {
        throw EPrinter(u"Printer is not currently printing");
    }
    // The last page is the current one. Fetch the canvas again after NewPage, since an older
    // pointer still belongs to the earlier page, and drop it after EndDoc or Abort, which free the
    // bitmaps.
    return FPages.back()->Canvas();
}

String TPrinter::TargetFileName() const {
    if (!FFileName.empty()) {
        return FFileName;
    }
    std::error_code Error;
    // On failure the folder is empty and the name stays relative. The suffix is appended, so the
    // title v1.2 gives v1.2.pdf.
    const fs::path Folder = fs::current_path(Error);
    const String Stem = FTitle.empty() ? String(u"document") : FTitle;
    return Utf8ToUtf16((Folder / (Utf16ToUtf8(Stem) + ".pdf")).string());
}

void TPrinter::BeginDoc() {
    if (FPrinting) {
        throw EPrinter(u"Printing in progress");
    }
    FPages.clear();
    FPrinting = true;
    NewPage();
}

void TPrinter::NewPage() {
    if (!FPrinting) {
        throw EPrinter(u"Printer is not currently printing");
    }
    TOwnedPtr<TBitmap> Page(New<TBitmap>());
    Page->SetPixelFormat(pf24bit);
    Page->SetSize(PageWidth(), PageHeight());
    FPages.push_back(std::move(Page));
}

void TPrinter::Abort() {
    FPages.clear();
    FPrinting = false;
}

void TPrinter::EndDoc() {
    if (!FPrinting) {
        throw EPrinter(u"Printer is not currently printing");
    }
    // Ended first, so a failed write still leaves the printer ready for another BeginDoc.
    FPrinting = false;
    const String Target = TargetFileName();
    constexpr double PointsPerDot = 72.0 / DotsPerInch;
    cairo_surface_t* Pdf =
        cairo_pdf_surface_create(Utf16ToUtf8(Target).c_str(), PageWidth() * PointsPerDot, PageHeight() * PointsPerDot);
    cairo_t* Cr = cairo_create(Pdf);
    // One unit is now one dot: 150 dots become 72 points, and a page of 1240 by 1753 dots about
    // 595 by 841 points.
    cairo_scale(Cr, PointsPerDot, PointsPerDot);
    // The copies are written into the file itself, in collated order: 2 copies of 2 pages give 1,
    // 2, 1, 2.
    for (int Copy = 0; Copy < FCopies; ++Copy) {
        for (const TOwnedPtr<TBitmap>& Page : FPages) {
            cairo_surface_t* Image = cairo_image_surface_create(CAIRO_FORMAT_RGB24, Page->Width(), Page->Height());
            cairo_surface_flush(Image);
            unsigned char* Data = cairo_image_surface_get_data(Image);
            const int Stride = cairo_image_surface_get_stride(Image);
            for (int Y = 0; Y < Page->Height(); ++Y) {
                // ScanLine yields 32-bit pixels even for a pf24bit page, so a row is 1240 * 4 =
                // 4960 bytes. Rows are copied one by one because Cairo chooses its own stride.
                std::memcpy(Data + Y * Stride, Page->ScanLine(Y), static_cast<std::size_t>(Page->Width()) * 4);
            }
            cairo_surface_mark_dirty(Image);
            cairo_set_source_surface(Cr, Image, 0, 0);
            cairo_paint(Cr);
            cairo_surface_destroy(Image);
            cairo_show_page(Cr);
        }
    }
    cairo_destroy(Cr);
    // Finishing writes out the rest of the file, so only now does the status cover write errors;
    // it must be read before the surface is destroyed. Cairo keeps the first error, so the drawing
    // calls above need no checks of their own.
    cairo_surface_finish(Pdf);
    const cairo_status_t Status = cairo_surface_status(Pdf);
    cairo_surface_destroy(Pdf);
    FPages.clear();
    if (Status != CAIRO_STATUS_SUCCESS) {
        throw EPrinter(u"Cannot write " + Target + u": " + Utf8ToUtf16(cairo_status_to_string(Status)));
    }
    SubmitPrintJob(Target, FTitle);
}

TPrinter* Printer() {
    static TPrinter Instance;
    return &Instance;
}

} // namespace kx
