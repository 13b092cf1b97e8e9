// AboutF.h: TAboutD, the About box: the program's description, legal notice and comments, one line
// with product name, version and the program file's date, and a link to the device's page.
// The texts come from the program file's version block each time the box is shown.
// Also TLinkLabelKx, the label that shows a link and reports clicks on it.
#pragma once

#include "platform/ui/Forms.h"
#include "platform/ui/StdCtrls.h"

namespace kx {

class TBitBtn;
class TImage;
class TPanel;

enum TSysLinkType { sltURL, sltID };

using TSysLinkEvent = TEvent<void(TObject* Sender, const String& Link, TSysLinkType LinkType)>;

// A label drawn as a link (blue, underlined, hand cursor); a click reports its Link.
class TLinkLabelKx : public TLabel {
public:
    static const TClassRef& StaticClass();
    const TClassRef& ClassType() const override { return StaticClass(); }

    void Create(TComponent* AOwner) override;

    const String& Link() const { return FLink; }
    void SetLink(const String& Value) { FLink = Value; }

    TSysLinkEvent OnLinkClick;

protected:
    void Click() override;

private:
    String FLink;
};

// Opens Target with the desktop's handler; what happens then is not looked at.
using TShellOpenHook = std::function<void(const String& Target)>;
TShellOpenHook SetShellOpenHook(TShellOpenHook Hook);
void ShellOpen(const String& Target);

class TAboutD : public TForm {
public:
    static const TClassRef& StaticClass();
    const TClassRef& ClassType() const override { return StaticClass(); }

    void Create(TComponent* AOwner) override;

    // The file whose version block and date the box shows; "" (the default) is the running program.
    const String& ProgramFile() const { return FProgramFile; }
    void SetProgramFile(const String& Value) { FProgramFile = Value; }

    void FormShow(TObject* Sender);
    void LinkLabel1LinkClick(TObject* Sender, const String& Link, TSysLinkType LinkType);

    TPanel* LeftP = nullptr;
    TPanel* TopP = nullptr;
    TImage* LogoIM = nullptr;
    TPanel* CommentP = nullptr;
    TLabel* CommentL = nullptr;
    TLinkLabelKx* LinkLabel1 = nullptr;
    TPanel* VersionP = nullptr;
    TBitBtn* BitBtn1 = nullptr;

protected:
    void DoShow() override;

private:
    void CreateTopPanel();
    void FitTopPanel();

    String FProgramFile;
};

extern TAboutD* AboutD;

} // namespace kx
