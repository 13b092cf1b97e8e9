// AboutF.cpp: the About box's layout and its show step.
#include "app/AboutF.h"

#include "app/AppPictures.h"
#include "platform/graphics/Bitmap.h"
#include "platform/graphics/Gdi.h"
#include "platform/graphics/Graphic.h"
#include "platform/graphics/GraphicsObjects.h"
#include "platform/rtl/DateUtils.h"
#include "platform/rtl/SysUtils.h"
#include "platform/rtl/Unicode.h"
#include "platform/sys/FileTime.h"
#include "platform/sys/FileVersionInfo.h"
#include "platform/ui/Buttons.h"
#include "platform/ui/ExtCtrls.h"

#include <spawn.h>
#include <sys/wait.h>

#include <algorithm>
#include <memory>

extern char** environ;

namespace kx {

TAboutD* AboutD = nullptr;

namespace {

constexpr const char16_t* DeviceLink = u"https://lumbra.example/varnik-310";
constexpr int DesignClientHeight = 67;
constexpr int DesignTopHeight = 48;
constexpr int TextMargin = 2; // the comment's first line keeps this far from the box's top edge

TShellOpenHook& ShellHook() {
    static TShellOpenHook Hook;
    return Hook;
}

TPanel* NewPanel(TComponent* Owner, TWinControl* Parent, const String& Name, TAlign Align) {
    TPanel* Panel = New<TPanel>(Owner);
    Panel->SetName(Name);
    Panel->SetParent(Parent);
    Panel->SetAlign(Align);
    Panel->SetBevelOuter(bvNone);
    Panel->SetCaption(String());
    return Panel;
}

// The word size the program was built for, which the version line names.
String ProgramWordSize() {
    return u" " + IntToStr(static_cast<int>(sizeof(void*) * 8)) + u"-bit";
}

} // namespace

TShellOpenHook SetShellOpenHook(TShellOpenHook Hook) {
    TShellOpenHook Previous = std::move(ShellHook());
    ShellHook() = std::move(Hook);
    return Previous;
}

void ShellOpen(const String& Target) {
    if (ShellHook()) {
        ShellHook()(Target);
        return;
    }
    // The shell puts the opener in the background, so waiting for the shell never blocks.
    const std::string Url = Utf16ToUtf8(Target);
    const char* Argv[] = {"sh", "-c", "xdg-open \"$1\" >/dev/null 2>&1 &", "sh", Url.c_str(), nullptr};
    pid_t Pid = 0;
    // posix_spawnp's argv is char* const[] for old callers' sake; it does not write the strings.
    if (posix_spawnp(&Pid, "sh", nullptr, nullptr, const_cast<char**>(Argv), environ) == 0) {
        waitpid(Pid, nullptr, 0);
    }
}

const TClassRef& TLinkLabelKx::StaticClass() {
    static const TClassRef Ref = MakeClassRef<TLinkLabelKx>(u"TLinkLabelKx", &TLabel::StaticClass());
    return Ref;
}

void TLinkLabelKx::Create(TComponent* AOwner) {
    TLabel::Create(AOwner);
    SetCursor(crHandPoint);
    Font()->SetColor(clBlue);
    Font()->SetStyle(TFontStyles{fsUnderline});
}

void TLinkLabelKx::Click() {
    TLabel::Click();
    if (OnLinkClick) {
        OnLinkClick(this, FLink, sltURL);
    }
}

const TClassRef& TAboutD::StaticClass() {
    static const TClassRef Ref = MakeClassRef<TAboutD>(u"TAboutD", &TForm::StaticClass());
    return Ref;
}

void TAboutD::Create(TComponent* AOwner) {
    TForm::Create(AOwner);
    SetName(u"AboutD");
    SetCaption(u"О программе");
    SetFormBorderStyle(bsToolWindow);
    SetBorderIcons(TBorderIcons{});
    SetPosition(poMainFormCenter);
    Font()->SetName(u"Tahoma");
    Font()->SetHeight(-11);
    Font()->SetColor(clBlack);
    // The tool-window frame is known only once the window exists; the client size depends on it.
    HandleNeeded();
    SetClientWidth(437);
    SetClientHeight(DesignClientHeight);
    TOwnedPtr<TBitmap> Icon(MakeWindowIcon());
    SetIcon(Icon.get());

    LeftP = NewPanel(this, this, u"LeftP", alLeft);
    LeftP->SetWidth(349);
    CreateTopPanel();

    VersionP = NewPanel(this, LeftP, u"VersionP", alClient);
    VersionP->SetBevelOuter(bvLowered);
    VersionP->Font()->SetColor(clMaroon);

    BitBtn1 = New<TBitBtn>(this);
    BitBtn1->SetName(u"BitBtn1");
    BitBtn1->SetParent(this);
    BitBtn1->SetKind(bkOK);
    BitBtn1->SetBounds(349 + (437 - 349 - 75) / 2, (67 - 25) / 2, 75, 25);
    BitBtn1->SetAnchors(TAnchors{akTop, akRight});

    OnShow = TNotifyEvent(this, &TAboutD::FormShow);
}

void TAboutD::CreateTopPanel() {
    TopP = NewPanel(this, LeftP, u"TopP", alTop);
    TopP->SetHeight(DesignTopHeight);

    LogoIM = New<TImage>(this);
    LogoIM->SetName(u"LogoIM");
    LogoIM->SetParent(TopP);
    LogoIM->SetBounds(4, 4, 39, 40);
    TOwnedPtr<TBitmap> Logo(MakeLogoPicture());
    LogoIM->Picture()->SetGraphic(Logo.get());

    CommentP = NewPanel(this, TopP, u"CommentP", alNone);
    CommentP->SetBounds(47, 0, 349 - 47, 48);
    CommentP->SetAnchors(TAnchors{akLeft, akTop, akRight, akBottom});

    LinkLabel1 = New<TLinkLabelKx>(this);
    LinkLabel1->SetName(u"LinkLabel1");
    LinkLabel1->SetParent(CommentP);
    LinkLabel1->SetAlign(alBottom);
    LinkLabel1->SetAlignment(taCenter);
    LinkLabel1->SetCaption(u"Страница устройства");
    LinkLabel1->SetLink(DeviceLink);
    LinkLabel1->OnLinkClick = TSysLinkEvent(this, &TAboutD::LinkLabel1LinkClick);

    CommentL = New<TLabel>(this);
    CommentL->SetName(u"CommentL");
    CommentL->SetParent(CommentP);
    CommentL->SetAutoSize(false);
    CommentL->SetAlign(alClient);
    CommentL->SetAlignment(taCenter);
    CommentL->SetLayout(tlCenter);
    CommentL->SetCaption(u"Lumbra: support@lumbra.example");
}

void TAboutD::FormShow(TObject* Sender) {
    const String ProgramFile = FProgramFile.empty() ? ProgramFileName() : FProgramFile;
    if (!FileIsPresent(ProgramFile)) {
        return;
    }
    const TDateTime Written = FileLastWriteTime(ProgramFile);
    TOwnedPtr<TSysFileVersionInfo> Info(New<TSysFileVersionInfo>(ProgramFile));
    CommentL->SetCaption(
        Trim(Trim(Info->FileDescription()) + u"\r\n" + Info->LegalCopyright() + u"\r\n" + Info->Comments()));
    VersionP->SetCaption(Info->ProductName() + u": Версия " + Info->FileVersion() + u" (" +
                         FormatDateTime(u"DD/MM/YYYY HH:NN:SS", Written) + u")" + ProgramWordSize());
    if (CommentL->Caption().empty()) {
        TopP->Hide();
        return;
    }
    FitTopPanel();
}

// Three comment lines and the link are taller than the design's top panel, so centred they ran
// over its top edge; the box grows by what they lack.
void TAboutD::FitTopPanel() {
    TCanvas* C = CommentL->Canvas();
    C->SetFont(CommentL->Font());
    TRect Extent = Rect(0, 0, CommentL->Width(), 0);
    DrawText(C->Handle(), CommentL->Caption(), -1, Extent, DT_CALCRECT | DT_CENTER | DT_NOPREFIX);
    const int Top = std::max(DesignTopHeight, Extent.Height() + LinkLabel1->Height() + 2 * TextMargin);
    SetClientHeight(DesignClientHeight + Top - DesignTopHeight);
    TopP->SetHeight(Top);
    CommentP->SetBounds(CommentP->Left(), TextMargin, CommentP->Width(), Top - 2 * TextMargin);
    BitBtn1->SetTop((ClientHeight() - BitBtn1->Height()) / 2);
}

// The OK button becomes the active control once it can take the focus, that is when the box shows.
void TAboutD::DoShow() {
    TForm::DoShow();
    if (BitBtn1->CanFocus()) {
        SetActiveControl(BitBtn1);
    }
}

void TAboutD::LinkLabel1LinkClick(TObject* Sender, const String& Link, TSysLinkType LinkType) {
    ShellOpen(Link);
}

} // namespace kx
