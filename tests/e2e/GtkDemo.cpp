// GtkDemo.cpp: a small program on the desktop backend that the end-to-end tests drive: a form
// with an edit box, four buttons (one opens the file dialog, one a message box) and a
// pop-up menu. It writes what happens, one line each, to the
// log named with --log (UTF-8, flushed at once), which run-e2e.sh waits for and checks. Controls
// sit at fixed client positions, which it also logs ("layout ..."), so the script can aim at them
// relative to the window. The first close request is refused by CloseQuery, the second accepted,
// so the log shows that a close request really goes through CloseQuery. The "Key" button shows a
// layered pop-up over the Press and Copy buttons whose left half is its colour key: clicks there
// must reach the Press button below, clicks on the right half the pop-up.
// The "Cursor" panel shows a cursor made from a picture, in a custom slot; a click on it logs what
// the desktop window shows. The "Picture" button copies a picture of a registered clipboard format
// and writes the bytes it put there to picture.bin in the --dir folder for the script to compare.
#include "platform/backend/gtk/GtkBackend.h"
#include "platform/backend/gtk/GtkBackendInternal.h"
#include "platform/classes/Stream.h"
#include "platform/graphics/Bitmap.h"
#include "platform/graphics/Canvas.h"
#include "platform/graphics/GraphicsObjects.h"
#include "platform/ui/Clipboard.h"
#include "platform/ui/Cursors.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/ExtCtrls.h"
#include "platform/ui/Forms.h"
#include "platform/ui/Menus.h"
#include "platform/ui/PlatformInit.h"
#include "platform/ui/StdCtrls.h"
#include "platform/ui/StdEdit.h"

#include "platform/rtl/Encoding.h"
#include "platform/rtl/Unicode.h"

#include <cstdio>
#include <cstring>
#include <fstream>
#include <memory>
#include <string>

namespace kx {

namespace {

FILE* GLog = stdout;
String GOpenDir; // --dir: where the open dialog starts

void Log(const std::string& Line) {
    std::fprintf(GLog, "%s\n", Line.c_str());
    std::fflush(GLog);
}

void LogLayout(const char* Name, const TControl* C) {
    Log(std::string("layout ") + Name + " " + std::to_string(C->Left()) + " " + std::to_string(C->Top()) + " " +
        std::to_string(C->Width()) + " " + std::to_string(C->Height()));
}

template <class T> T* AddControl(TForm* Form, int Left, int Top, int Width, int Height) {
    T* Control = New<T>(Form);
    Control->SetParent(Form);
    Control->SetBounds(Left, Top, Width, Height);
    return Control;
}

// Puts the edit box's text on the clipboard as text and as "Csv" (8-bit text with a trailing zero,
// as the grids' copy writes it), so the script can read both from the desktop.
void CopyToDesktop(const String& Text) {
    const AnsiString Ansi = StringToAnsi(u"\"" + Text + u"\";1\r\n");
    TBytes Csv(Ansi.begin(), Ansi.end());
    Csv.push_back(0);
    Clipboard()->Open();
    Clipboard()->SetAsText(Text);
    Clipboard()->SetAsData(RegisterClipboardFormat(u"Csv"), Csv);
    Clipboard()->Close();
}

constexpr TCursor crDemoPointer = 400; // the custom slot the "Cursor" panel shows
UINT GDemoFormat = 0;

// A picture format of the demo's own: its bytes go to the clipboard as they are.
class TDemoPicture : public TGraphic {
public:
    static const TClassRef& StaticClass() {
        static const TClassRef Ref = MakeClassRef<TDemoPicture>(u"TDemoPicture", &TGraphic::StaticClass());
        return Ref;
    }
    const TClassRef& ClassType() const override { return StaticClass(); }
    void Assign(const TPersistent* Source) override {
        if (const auto* Other = dynamic_cast<const TDemoPicture*>(Source)) {
            Data = Other->Data;
            return;
        }
        TGraphic::Assign(Source);
    }
    bool Empty() const override { return Data.empty(); }
    int Width() const override { return 16; }
    void SetWidth(int) override {}
    int Height() const override { return 16; }
    void SetHeight(int) override {}
    void LoadFromStream(TStream& Stream) override {
        Data.resize(static_cast<size_t>(Stream.Size() - Stream.Position()));
        Stream.ReadBuffer(Data.data(), static_cast<Int64>(Data.size()));
    }
    void SaveToStream(TStream& Stream) override { Stream.WriteBuffer(Data); }
    void SaveToClipboardFormat(Word& Format, TBytes& Out) override {
        Format = static_cast<Word>(GDemoFormat);
        Out = Data;
    }

    TBytes Data;

protected:
    void Draw(TCanvas&, const TRect&) override {}
};

// Every byte value once, ending in a zero, so that no step may treat the bytes as text.
void CopyPicture() {
    TOwnedPtr<TDemoPicture> Picture(New<TDemoPicture>());
    for (int I = 255; I >= 0; --I) {
        Picture->Data.push_back(static_cast<Byte>(I));
    }
    Clipboard()->Assign(Picture.get());
    std::ofstream Out(Utf16ToUtf8(GOpenDir) + "/picture.bin", std::ios::binary);
    Out.write(reinterpret_cast<const char*>(Picture->Data.data()), static_cast<std::streamsize>(Picture->Data.size()));
}

// A 32 x 32 navy cross on a transparent ground, its hot spot where the bars meet.
void MakePictureCursor() {
    TOwnedPtr<TBitmap> Image(New<TBitmap>());
    Image->SetPixelFormat(pf32bit);
    Image->SetAlphaFormat(afPremultiplied);
    Image->SetSize(32, 32);
    for (int I = 0; I < 32; ++I) {
        for (int W = -1; W <= 1; ++W) {
            Image->ScanLine(19 + W)[I] = 0xFF000080u;
            Image->ScanLine(I)[15 + W] = 0xFF000080u;
        }
    }
    Screen()->SetCursors(crDemoPointer, CreateCursorFromBitmap(Image.get(), {15, 19}));
}

// What the desktop window shows as its pointer: "picture" for a cursor made from an image.
std::string DesktopCursor(TForm* Form) {
    TGtkWindow* W = GtkBackend() ? GtkBackend()->FindWindow(Form->Handle()) : nullptr;
    GdkCursor* C = W ? gdk_window_get_cursor(gtk_widget_get_window(W->Widget)) : nullptr;
    if (!C) {
        return "none";
    }
    return gdk_cursor_get_cursor_type(C) == GDK_CURSOR_IS_PIXMAP ? "picture" : "stock";
}

TPopupMenu* MakeMenu(TForm* Form) {
    TPopupMenu* Menu = New<TPopupMenu>(Form);
    for (const char16_t* Caption : {u"Hello item", u"Second item"}) {
        TMenuItem* Item = New<TMenuItem>(Menu);
        Item->SetCaption(Caption);
        Item->OnClick = [Item](TObject*) { Log("menu: clicked " + Utf16ToUtf8(Item->Caption())); };
        Menu->Items()->Add(Item);
    }
    Menu->OnPopup = [](TObject*) { Log("menu: popup"); };
    Menu->OnClose = [](TObject*) { Log("menu: closed"); };
    return Menu;
}

// A pop-up over the form's client strip from y = 40 to 90: key-coloured left half, navy right half.
void ShowKeyedPopup(TForm* Form) {
    const TPoint Origin = Form->ClientToScreen({0, 40});
    TCreateWindowParams P;
    P.Style = WS_POPUP | WS_VISIBLE;
    P.ExStyle = WS_EX_LAYERED;
    P.Parent = Form->Handle();
    P.X = Origin.X;
    P.Y = Origin.Y;
    P.Width = 200;
    P.Height = 50;
    P.WndProc = [](HWND Wnd, UINT Msg, WPARAM W, LPARAM L) -> LRESULT {
        if (Msg == WM_PAINT) {
            TPaintStruct Ps;
            HDC Dc = BeginPaint(Wnd, Ps);
            Dc->Brush()->SetColor(clFuchsia);
            Dc->FillRect(Rect(0, 0, 100, 50));
            Dc->Brush()->SetColor(clNavy);
            Dc->FillRect(Rect(100, 0, 200, 50));
            EndPaint(Wnd, Ps);
            return 0;
        }
        if (Msg == WM_LBUTTONDOWN) {
            Log("keyed: clicked " + std::to_string(LParamX(L)));
            ShowWindow(Wnd, SW_HIDE);
            return 0;
        }
        return DefWindowProc(Wnd, Msg, W, L);
    };
    const HWND Popup = CreateWindowEx(P);
    SetLayeredWindowAttributes(Popup, clFuchsia, 255, LWA_COLORKEY);
    UpdateWindow(Popup);
    Log("keyed: shown");
}

TForm* MakeForm() {
    TForm* Form = Application()->CreateForm<TForm>();
    Form->SetCaption(u"Kestrix GTK demo");
    Form->SetBounds(60, 60, 420, 240);
    Form->SetClientWidth(400);
    Form->SetClientHeight(200);

    TEdit* Edit = AddControl<TEdit>(Form, 10, 10, 250, 24);
    Edit->OnChange = [Edit](TObject*) { Log("edit: " + Utf16ToUtf8(Edit->Text())); };
    TButton* Press = AddControl<TButton>(Form, 10, 50, 90, 28);
    Press->SetCaption(u"Press");
    Press->OnClick = [](TObject*) { Log("button: clicked"); };
    TButton* Copy = AddControl<TButton>(Form, 110, 50, 90, 28);
    Copy->SetCaption(u"Copy");
    Copy->OnClick = [Edit](TObject*) {
        CopyToDesktop(Edit->Text());
        Log("copied: " + Utf16ToUtf8(Edit->Text()));
    };
    TButton* Open = AddControl<TButton>(Form, 210, 50, 90, 28);
    Open->SetCaption(u"Open");
    Open->OnClick = [Form](TObject*) {
        TOpenDialog* Dialog = New<TOpenDialog>(Form);
        Dialog->SetFilter(u"INI files (*.ini)|*.ini|All files|*");
        Dialog->SetInitialDir(GOpenDir);
        Dialog->SetTitle(u"Open a settings file");
        Log(Dialog->Execute() ? "open: " + Utf16ToUtf8(Dialog->FileName()) : std::string("open: cancelled"));
        Dialog->Free();
    };
    // Logs the box's client size, which its desktop window must match exactly (no grey band under the buttons).
    TButton* Box = AddControl<TButton>(Form, 310, 50, 80, 28);
    Box->SetCaption(u"Box");
    Box->OnClick = [](TObject*) {
        TForm* Dialog = CreateMessageDialog(u"Saved.", mtInformation, TMsgDlgButtons{mbOK}, mbOK);
        Dialog->SetCaption(u"Kestrix box");
        Log("box: " + std::to_string(Dialog->ClientWidth()) + "x" + std::to_string(Dialog->ClientHeight()));
        Dialog->ShowModal();
        Dialog->Free();
        Log("box: closed");
    };

    TButton* Key = AddControl<TButton>(Form, 10, 150, 90, 28);
    Key->SetCaption(u"Key");
    Key->OnClick = [Form](TObject*) { ShowKeyedPopup(Form); };

    TPanel* Pointer = AddControl<TPanel>(Form, 110, 110, 90, 28);
    Pointer->SetCaption(u"Cursor");
    Pointer->SetCursor(crDemoPointer);
    Pointer->OnClick = [Form](TObject*) { Log("cursor: " + DesktopCursor(Form)); };
    TButton* PictureButton = AddControl<TButton>(Form, 210, 110, 80, 28);
    PictureButton->SetCaption(u"Picture");
    PictureButton->OnClick = [](TObject*) {
        CopyPicture();
        Log("picture: copied");
    };

    TPopupMenu* Menu = MakeMenu(Form);
    Form->OnContextPopup = [Form, Menu](TObject*, const TPoint& MousePos, bool& Handled) {
        Handled = true;
        const TPoint P = Form->ClientToScreen(MousePos);
        Menu->Popup(P.X, P.Y);
        Log("menu: returned");
    };
    auto Refusals = std::make_shared<int>(0);
    Form->OnCloseQuery = [Refusals](TObject*, bool& CanClose) {
        CanClose = (*Refusals)++ > 0;
        Log(CanClose ? "closequery: accepted" : "closequery: refused");
    };
    Form->OnActivate = [](TObject*) { Log("form: activated"); };

    LogLayout("edit", Edit);
    LogLayout("press", Press);
    LogLayout("copy", Copy);
    LogLayout("open", Open);
    LogLayout("box", Box);
    LogLayout("cursor", Pointer);
    LogLayout("picture", PictureButton);
    return Form;
}

int Run(int Argc, char** Argv) {
    for (int I = 1; I + 1 < Argc; ++I) {
        if (std::strcmp(Argv[I], "--log") == 0) {
            GLog = std::fopen(Argv[I + 1], "w");
        }
        if (std::strcmp(Argv[I], "--dir") == 0) {
            GOpenDir = Utf8ToUtf16(Argv[I + 1]);
        }
    }
    if (!GLog) {
        std::fprintf(stderr, "cannot open the log file\n");
        return 2;
    }
    InitPlatform();
    if (!InitGtkBackend(&Argc, &Argv)) {
        std::fprintf(stderr, "no display\n");
        DonePlatform();
        return 77;
    }
    SetErrorBoxHook([](const String& Title, const String& Text) { Log("error: " + Utf16ToUtf8(Text)); });
    GDemoFormat = RegisterClipboardFormat(u"Kestrix Picture");
    TPicture::RegisterClipboardFormat(static_cast<Word>(GDemoFormat), TDemoPicture::StaticClass());
    MakePictureCursor();
    MakeForm();
    Log("ready");
    Application()->Run();
    Log("exit");
    DestroyCursor(Screen()->Cursors(crDemoPointer));
    DoneGtkBackend();
    DonePlatform();
    return 0;
}

} // namespace

} // namespace kx

int main(int Argc, char** Argv) {
    return kx::Run(Argc, Argv);
}
