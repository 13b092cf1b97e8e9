// Dialogs.h: the open-file dialog and the message boxes.
//
// TOpenDialog::Execute asks the open-dialog hook when one is set (the GTK backend plugs in its
// native chooser, tests script answers) and otherwise shows a modal form of our own built from
// platform controls: the folder's entries, a file-name box, the filter and OK/Cancel. Either way
// the chosen name then gets DefaultExt when it has no extension, and the options are checked
// (ofPathMustExist, ofFileMustExist, ofCreatePrompt) before Execute answers true.
// MessageBox, MessageDlg and ShowMessage show a modal form of our own (or ask the message-box
// hook): Enter presses the default button, Escape the Cancel button (or No when there is none,
// OK when it is alone), Tab moves between the buttons and the underlined letter presses its button.
#pragma once

#include "platform/classes/Component.h"
#include "platform/rtl/Set.h"
#include "platform/ui/Controls.h"

#include <functional>
#include <memory>

namespace kx {

class TStrings;

// Message box flags and answers, numbered as the classic desktop API numbers them.
constexpr UINT MB_OK = 0x0;
constexpr UINT MB_OKCANCEL = 0x1;
constexpr UINT MB_ABORTRETRYIGNORE = 0x2;
constexpr UINT MB_YESNOCANCEL = 0x3;
constexpr UINT MB_YESNO = 0x4;
constexpr UINT MB_RETRYCANCEL = 0x5;
constexpr UINT MB_ICONHAND = 0x10;
constexpr UINT MB_ICONERROR = MB_ICONHAND;
constexpr UINT MB_ICONSTOP = MB_ICONHAND;
constexpr UINT MB_ICONQUESTION = 0x20;
constexpr UINT MB_ICONEXCLAMATION = 0x30;
constexpr UINT MB_ICONWARNING = MB_ICONEXCLAMATION;
constexpr UINT MB_ICONASTERISK = 0x40;
constexpr UINT MB_ICONINFORMATION = MB_ICONASTERISK;
constexpr UINT MB_DEFBUTTON1 = 0x000;
constexpr UINT MB_DEFBUTTON2 = 0x100;
constexpr UINT MB_DEFBUTTON3 = 0x200;
constexpr UINT MB_TYPEMASK = 0xF;
constexpr UINT MB_ICONMASK = 0xF0;
constexpr UINT MB_DEFMASK = 0xF00;
constexpr int IDOK = 1;
constexpr int IDCANCEL = 2;
constexpr int IDABORT = 3;
constexpr int IDRETRY = 4;
constexpr int IDIGNORE = 5;
constexpr int IDYES = 6;
constexpr int IDNO = 7;

enum TMsgDlgType { mtWarning, mtError, mtInformation, mtConfirmation, mtCustom };
enum class TMsgDlgBtn {
    mbYes,
    mbNo,
    mbOK,
    mbCancel,
    mbAbort,
    mbRetry,
    mbIgnore,
    mbAll,
    mbNoToAll,
    mbYesToAll,
    mbHelp,
    mbClose
};
using TMsgDlgButtons = TSet<TMsgDlgBtn, 16>;
constexpr TMsgDlgBtn mbYes = TMsgDlgBtn::mbYes;
constexpr TMsgDlgBtn mbNo = TMsgDlgBtn::mbNo;
constexpr TMsgDlgBtn mbOK = TMsgDlgBtn::mbOK;
constexpr TMsgDlgBtn mbCancel = TMsgDlgBtn::mbCancel;
constexpr TMsgDlgBtn mbAbort = TMsgDlgBtn::mbAbort;
constexpr TMsgDlgBtn mbRetry = TMsgDlgBtn::mbRetry;
constexpr TMsgDlgBtn mbIgnore = TMsgDlgBtn::mbIgnore;
constexpr TMsgDlgBtn mbAll = TMsgDlgBtn::mbAll;
constexpr TMsgDlgBtn mbNoToAll = TMsgDlgBtn::mbNoToAll;
constexpr TMsgDlgBtn mbYesToAll = TMsgDlgBtn::mbYesToAll;
constexpr TMsgDlgBtn mbHelp = TMsgDlgBtn::mbHelp;
constexpr TMsgDlgBtn mbClose = TMsgDlgBtn::mbClose;
constexpr TModalResult mrNoToAll = mrAll + 1;
constexpr TModalResult mrYesToAll = mrAll + 2;
constexpr TModalResult mrHelp = mrAll + 3;

// Shows a message box; returns IDOK, IDCANCEL, IDYES, IDNO...
int MessageBox(const String& Text, const String& Caption, UINT Flags);
// Returns the modal result of the button pressed (mrYes...).
int MessageDlg(const String& Msg, TMsgDlgType DlgType, TMsgDlgButtons Buttons, int HelpCtx);
// An OK box captioned with the application's title.
void ShowMessage(const String& Msg);
// The form MessageDlg shows, for callers that adjust it before ShowModal; the caller frees it.
TForm* CreateMessageDialog(const String& Msg, TMsgDlgType DlgType, TMsgDlgButtons Buttons, TMsgDlgBtn DefaultButton);

// Answers message boxes instead of the form (Text, Caption, Flags -> IDxxx). Empty: the form.
using TMessageBoxHook = std::function<int(const String& Text, const String& Caption, UINT Flags)>;
TMessageBoxHook SetMessageBoxHook(TMessageBoxHook Hook);

enum class TOpenOption {
    ofReadOnly,
    ofOverwritePrompt,
    ofHideReadOnly,
    ofNoChangeDir,
    ofShowHelp,
    ofNoValidate,
    ofAllowMultiSelect,
    ofExtensionDifferent,
    ofPathMustExist,
    ofFileMustExist,
    ofCreatePrompt,
    ofShareAware,
    ofNoReadOnlyReturn,
    ofNoTestFileCreate,
    ofNoNetworkButton,
    ofNoLongNames,
    ofOldStyleDialog,
    ofNoDereferenceLinks,
    ofEnableIncludeNotify,
    ofEnableSizing,
    ofDontAddToRecent,
    ofForceShowHidden
};
using TOpenOptions = TSet<TOpenOption, 32>;
constexpr TOpenOption ofReadOnly = TOpenOption::ofReadOnly;
constexpr TOpenOption ofOverwritePrompt = TOpenOption::ofOverwritePrompt;
constexpr TOpenOption ofHideReadOnly = TOpenOption::ofHideReadOnly;
constexpr TOpenOption ofNoChangeDir = TOpenOption::ofNoChangeDir;
constexpr TOpenOption ofAllowMultiSelect = TOpenOption::ofAllowMultiSelect;
constexpr TOpenOption ofPathMustExist = TOpenOption::ofPathMustExist;
constexpr TOpenOption ofFileMustExist = TOpenOption::ofFileMustExist;
constexpr TOpenOption ofCreatePrompt = TOpenOption::ofCreatePrompt;
constexpr TOpenOption ofEnableSizing = TOpenOption::ofEnableSizing;

class TOpenDialog;

// Runs a file chooser for the dialog: reads its Title, Filter, FilterIndex, InitialDir and
// FileName, writes FileName (and FilterIndex) and answers true for OK.
using TOpenDialogHook = std::function<bool(TOpenDialog& Dialog)>;
// Returns the previous hook; an empty hook brings back our own dialog form.
TOpenDialogHook SetOpenDialogHook(TOpenDialogHook Hook);

// One filter of "Text|*.txt|All|*": its description and its masks ("*.txt;*.ini").
struct TFileFilter {
    String Description;
    String Masks;
};

class TOpenDialog : public TComponent {
public:
    static const TClassRef& StaticClass();
    const TClassRef& ClassType() const override { return StaticClass(); }

    TOpenDialog();
    ~TOpenDialog() override;
    void Create(TComponent* AOwner) override;
    void Destroy() override;

    const String& FileName() const { return FFileName; }
    void SetFileName(const String& Value) { FFileName = Value; }
    TStrings* Files() const { return FFiles.get(); }
    const String& Filter() const { return FFilter; }
    void SetFilter(const String& Value) { FFilter = Value; }
    // 1-based, as the platform numbers filters.
    int FilterIndex() const { return FFilterIndex; }
    void SetFilterIndex(int Value) { FFilterIndex = Value; }
    const String& DefaultExt() const { return FDefaultExt; }
    void SetDefaultExt(const String& Value) { FDefaultExt = Value; }
    const String& InitialDir() const { return FInitialDir; }
    void SetInitialDir(const String& Value) { FInitialDir = Value; }
    const String& Title() const { return FTitle; }
    void SetTitle(const String& Value) { FTitle = Value; }
    TOpenOptions Options() const { return FOptions; }
    void SetOptions(TOpenOptions Value) { FOptions = Value; }
    // The filter as pairs; an odd last part counts as a description with no mask.
    std::vector<TFileFilter> Filters() const;

    virtual bool Execute();

    TNotifyEvent OnShow;
    TNotifyEvent OnClose;

    // Whether the name passes the options (asks or reports in message boxes as the platform does);
    // the own dialog and Execute call it.
    virtual bool ValidateFileName(String& Name);
    // After a refused name: whether the user wants to choose another (the hook is asked again),
    // or gave up the whole dialog (a Cancel in a prompt).
    bool AsksAgain() const { return FRefusal == TRefusal::AskAgain; }
    bool Abandoned() const { return FRefusal == TRefusal::Abandon; }
    // The own dialog's caption when Title is empty, and its OK button's.
    virtual String DefaultTitle() const { return u"Open"; }
    virtual String OkCaption() const { return u"&Open"; }

protected:
    enum class TRefusal { None, AskAgain, Abandon };
    TRefusal FRefusal = TRefusal::None;

private:
    String FFileName;
    TOwnedPtr<TStrings> FFiles;
    String FFilter;
    int FFilterIndex = 1;
    String FDefaultExt;
    String FInitialDir;
    String FTitle;
    TOpenOptions FOptions{ofHideReadOnly, ofEnableSizing};
};

// Whether a file name matches a mask list such as "*.txt;*.ini" (case-insensitive, * and ?).
bool MatchesMaskList(const String& FileName, const String& Masks);

} // namespace kx
