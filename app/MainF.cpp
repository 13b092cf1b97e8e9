// MainF.cpp: the main window's layout and its own steps. Sizes and texts follow the window's
// design; the silver bands are labels with their own colour. The grids are made here in their
// places; their columns, data sources and the tables come from MainTables.cpp.
#include "app/MainF.h"

#include "app/AboutF.h"
#include "app/AppPictures.h"
#include "app/BalancePresets.h"
#include "app/SmsIniFormat.h"
#include "dbgrid/DBGridKx.h"
#include "dbgrid/DBGridKxParams.h"
#include "editors/DBEditKx.h"
#include "editors/DBMemoKx.h"
#include "gridbase/EditButtonsKx.h"
#include "platform/classes/Strings.h"
#include "platform/graphics/Bitmap.h"
#include "platform/graphics/Graphic.h"
#include "platform/graphics/GraphicsObjects.h"
#include "platform/rtl/Encoding.h"
#include "platform/rtl/SysUtils.h"
#include "platform/sys/FileTime.h"
#include "platform/ui/ButtonGroup.h"
#include "platform/ui/Buttons.h"
#include "platform/ui/ComCtrls.h"
#include "platform/ui/DBCtrls.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/ExtCtrls.h"
#include "platform/ui/StdCtrls.h"

#include <algorithm>
#include <memory>

namespace kx {

TMainD* MainD = nullptr;

namespace {

constexpr int MinWindowWidth = 715;
constexpr int MinWindowHeight = 500;
constexpr int BarHeight = 30;
constexpr int BandHeight = 17;
constexpr TColor CounterColor = clGreen;
constexpr const char16_t* CounterStart = u"0 символов, 1 SMS";

template <class T> T* NewControl(TComponent* Owner, TWinControl* Parent, const String& Name) {
    T* Control = New<T>(Owner);
    Control->SetName(Name);
    Control->SetParent(Parent);
    return Control;
}

TPanel* NewMainPanel(TComponent* Owner, TWinControl* Parent, const String& Name, TAlign Align) {
    TPanel* Panel = NewControl<TPanel>(Owner, Parent, Name);
    Panel->SetAlign(Align);
    Panel->SetBevelOuter(bvNone);
    Panel->SetCaption(String());
    return Panel;
}

TLabel* NewLabel(TComponent* Owner, TWinControl* Parent, const String& Name, const String& Caption, int X, int Y) {
    TLabel* Label = NewControl<TLabel>(Owner, Parent, Name);
    Label->SetCaption(Caption);
    Label->SetLeft(X);
    Label->SetTop(Y);
    return Label;
}

// A heading centred on a silver band, at R in Parent, stretching with it.
TLabel* NewBandAt(TComponent* Owner, TWinControl* Parent, const String& Name, const String& Caption, const TRect& R) {
    TLabel* Band = NewControl<TLabel>(Owner, Parent, Name);
    Band->SetAutoSize(false);
    Band->SetBoundsRect(R);
    Band->SetAnchors(TAnchors{akLeft, akTop, akRight});
    Band->SetAlignment(taCenter);
    Band->SetLayout(tlCenter);
    Band->SetTransparent(false);
    Band->SetColor(clSilver);
    Band->SetCaption(Caption);
    return Band;
}

// The same band across the top of Parent.
TLabel* NewBand(TComponent* Owner, TWinControl* Parent, const String& Name, const String& Caption) {
    TLabel* Band = NewBandAt(Owner, Parent, Name, Caption, Rect(0, 0, Parent->ClientWidth(), BandHeight));
    Band->SetAlign(alTop);
    return Band;
}

TLabel* NewCounter(TComponent* Owner, TWinControl* Parent, const String& Name) {
    TLabel* Counter = NewControl<TLabel>(Owner, Parent, Name);
    Counter->SetCaption(CounterStart);
    Counter->Font()->SetColor(CounterColor);
    return Counter;
}

TDBEditKx* NewEdit(TComponent* Owner, TWinControl* Parent, const String& Name, const TRect& Bounds) {
    TDBEditKx* Edit = NewControl<TDBEditKx>(Owner, Parent, Name);
    Edit->SetBoundsRect(Bounds);
    Edit->SetFlat(true);
    Edit->SetAlwaysShowBorder(true);
    Edit->SetText(String());
    return Edit;
}

TSpeedButton* NewButton(TComponent* Owner, TWinControl* Parent, const String& Name, const String& Caption,
                        const TRect& Bounds, TAppGlyph Glyph) {
    TSpeedButton* Button = NewControl<TSpeedButton>(Owner, Parent, Name);
    Button->SetBoundsRect(Bounds);
    Button->SetCaption(Caption);
    Button->SetFlat(true);
    TOwnedPtr<TBitmap> Bitmap(MakeAppGlyph(Glyph));
    Button->SetGlyph(Bitmap.get());
    return Button;
}

// The page's bar with its "Добавить" (93 pixels) and "Удалить" (99 pixels) buttons.
void NewAddDeleteBar(TComponent* Owner, TWinControl* Page, const String& Stem, TSpeedButton*& Add, TSpeedButton*& Del) {
    TPanel* Bar = NewMainPanel(Owner, Page, Stem + u"BarP", alTop);
    Bar->SetHeight(BarHeight);
    Add = NewButton(Owner, Bar, u"sb" + Stem + u"Add", u"Добавить", Rect(3, 3, 3 + 93, 3 + 24), TAppGlyph::Add);
    Del = NewButton(Owner, Bar, u"sb" + Stem + u"Del", u"Удалить", Rect(100, 3, 100 + 99, 3 + 24), TAppGlyph::Delete);
}

} // namespace

const TClassRef& TMainD::StaticClass() {
    static const TClassRef Ref = MakeClassRef<TMainD>(u"TMainD", &TForm::StaticClass());
    return Ref;
}

TMainD::TMainD() = default;
TMainD::~TMainD() = default;

void TMainD::Create(TComponent* AOwner) {
    TForm::Create(AOwner);
    SetName(u"MainD");
    SetCaption(u"Редактор файла конфигурации Korvan Varnik-310");
    Font()->SetName(u"Tahoma");
    Font()->SetHeight(-11);
    SetColor(clBtnFace);
    SetPosition(poScreenCenter);
    // Without a window the client area is the whole form; the frame it takes later would come out
    // of the 1039 by 540 that the bars, anchors and columns below are laid out on.
    HandleNeeded();
    SetClientWidth(1039);
    SetClientHeight(540);
    TOwnedPtr<TBitmap> Icon(MakeWindowIcon());
    SetIcon(Icon.get());
    // Aligning as the parts arrive gives every bar its width before the right-anchored controls
    // are placed on it.
    CreateTopBar();
    CreateHintBar();
    CreatePages();
    // The file keeps no more of a value than this: the boxes refuse more, typed or pasted, with a beep,
    // rather than let the next load cut it.
    for (TDBEditKx* Box :
         {eNumber, eSend, eAnswer, eDebtAnswer, ePowerUp, ePowerDown, eLowBalance, eCommandConfirm, eCommandRejected}) {
        Box->SetMaxLength(SmsIniValueLimit);
    }
    CreateOpenDialog();
    CreateTables();
    SetUpGridColumns();
    WireTableEvents();
    WireEditorEvents();
    WireDataHints();
    OnCreate = TNotifyEvent(this, &TMainD::FormCreate);
    OnShow = TNotifyEvent(this, &TMainD::FormShow);
    OnResize = TNotifyEvent(this, &TMainD::FormResize);
}

void TMainD::CreateTopBar() {
    TopBarP = NewMainPanel(this, this, u"TopBarP", alTop);
    TopBarP->SetHeight(31);
    eFileName = NewEdit(this, TopBarP, u"eFileName", Rect(4, 4, 4 + 380, 4 + 23));
    eFileName->SetReadOnly(true);
    eFileName->SetAutoSelect(false);
    eFileName->SetColor(clBtnFace);
    eFileName->Font()->SetName(u"Tahoma");
    eFileName->Font()->SetHeight(-13);
    eFileName->SetAlignment(taCenter);
    eFileName->SetText(u"SMS.INI");
    TEditButtonKx* OpenButton = eFileName->EditButtons()->Add();
    OpenButton->SetStyle(ebsGlyphKx);
    OpenButton->SetWidth(20);
    TOwnedPtr<TBitmap> OpenGlyph(MakeAppGlyph(TAppGlyph::Open));
    OpenButton->SetGlyph(OpenGlyph.get());
    OpenButton->SetOnClick(TButtonClickEventKx(this, &TMainD::DBEditKx2EditButtons0Click));
    sbSave = NewButton(this, TopBarP, u"sbSave", u"Сохранить", Rect(392, 3, 392 + 100, 3 + 25), TAppGlyph::Save);
    sbAbout =
        NewButton(this, TopBarP, u"sbAbout", u"О программе", Rect(1039 - 114, 3, 1039 - 4, 3 + 25), TAppGlyph::About);
    sbAbout->SetAnchors(TAnchors{akTop, akRight});
    sbAbout->OnClick = TNotifyEvent(this, &TMainD::sbAboutClick);
}

void TMainD::CreateHintBar() {
    HintBarP = NewMainPanel(this, this, u"HintBarP", alTop);
    HintBarP->SetTop(31);
    HintBarP->SetHeight(48);
    Image1 = NewControl<TImage>(this, HintBarP, u"Image1");
    Image1->SetBounds(8, 8, 32, 32);
    TOwnedPtr<TBitmap> Picture(MakeHintPicture());
    Image1->Picture()->SetGraphic(Picture.get());
    Label7 = NewLabel(this, HintBarP, u"Label7",
                      u"Каждая команда и сообщение может иметь один параметр обозначаемый парой символов  #v", 48, 17);

    static const char16_t* const Chars[7] = {u"°C", u"₽", u"Δ", u"≈", u"φ", u"€", u"¥"};
    constexpr int PanelWidth = 7 * 20 + 6;
    CopyCharP = NewMainPanel(this, HintBarP, u"CopyCharP", alNone);
    CopyCharP->SetBevelOuter(bvLowered);
    CopyCharP->SetBounds(1039 - 4 - PanelWidth, 12, PanelWidth, 19 + 6);
    CopyCharP->SetAnchors(TAnchors{akTop, akRight});
    for (int I = 0; I < 7; ++I) {
        TSpeedButton* Button = NewControl<TSpeedButton>(this, CopyCharP, u"sbCopyChar" + IntToStr(I + 1));
        Button->SetBounds(3 + I * 20, 3, 20, 19);
        Button->SetCaption(Chars[I]);
        Button->SetFlat(true);
        sbCopyChar[I] = Button;
    }
    Label15 = NewLabel(this, HintBarP, u"Label15", u"Скопировать символ:", 0, 17);
    Label15->SetLeft(CopyCharP->Left() - 6 - Label15->Width());
    Label15->SetAnchors(TAnchors{akTop, akRight});
}

void TMainD::CreatePages() {
    pcMode = NewControl<TPageControl>(this, this, u"pcMode");
    pcMode->SetAlign(alClient);
    const struct {
        TTabSheet*& Sheet;
        const char16_t* Name;
        const char16_t* Caption;
    } Pages[] = {{tsTels, u"tsTels", u"Номера телефонов"},
                 {tsCommon, u"tsCommon", u"Разное"},
                 {tsMessage, u"tsMessage", u"Сообщения"},
                 {tsControl, u"tsControl", u"Команды"},
                 {tsWeekTimer, u"tsWeekTimer", u"Недельные таймеры"}};
    for (const auto& Page : Pages) {
        Page.Sheet = New<TTabSheet>(this);
        Page.Sheet->SetName(Page.Name);
        Page.Sheet->SetCaption(Page.Caption);
        Page.Sheet->SetPageControl(pcMode);
        // A hidden sheet is not aligned; sized now, its content is laid out on its real width.
        Page.Sheet->SetBoundsRect(pcMode->DisplayRect());
    }
    CreateTelsPage();
    CreateCommonPage();
    CreateMessagePage();
    CreateControlPage();
    CreateWeekTimerPage();
    pcMode->SetActivePage(tsTels);
}

void TMainD::CreateTelsPage() {
    NewAddDeleteBar(this, tsTels, u"Tel", sbTelAdd, sbTelDel);
    DBGridKx2 = CreateGrid(tsTels, u"DBGridKx2");
}

void TMainD::CreateCommonPage() {
    CreateBalanceBlock(tsCommon);
    Panel4 = CreateNoticeColumn(tsCommon, u"Panel4", alLeft, u"Оповещение о включении устройства", ePowerUp,
                                u"ePowerUp", lCPowerUpStat, u"lCPowerUpStat", dbgPowerUpTels, u"dbgPowerUpTels");
    Panel18 = CreateNoticeColumn(tsCommon, u"Panel18", alRight, u"Оповещение о недостаточности баланса", eLowBalance,
                                 u"eLowBalance", lCLowBalanceStat, u"lCLowBalanceStat", dbgLowBalanceTels,
                                 u"dbgLowBalanceTels");
    Panel18->SetWidth(342);
    Panel1 =
        CreateNoticeColumn(tsCommon, u"Panel1", alClient, u"Оповещение о выключении устройства", ePowerDown,
                           u"ePowerDown", lCPowerDownStat, u"lCPowerDownStat", dbgPowerDownTels, u"dbgPowerDownTels");
}

void TMainD::CreateBalanceBlock(TWinControl* Page) {
    TPanel* Block = NewMainPanel(this, Page, u"BalanceP", alTop);
    Block->SetHeight(89);
    Label8 = NewBand(this, Block, u"Label8", u"Работа с балансом счета");
    bgPresets = NewControl<TButtonGroup>(this, Block, u"bgPresets");
    bgPresets->SetBounds(2, BandHeight + 3, 215, 89 - BandHeight - 5);
    bgPresets->SetButtonHeight(20);
    bgPresets->SetBevelKind(bkFlat);

    constexpr int LabelX1 = 228, EditX1 = 325, LabelX2 = 482, EditX2 = 612;
    constexpr int Row1 = BandHeight + 10, Row2 = BandHeight + 38;
    Label12 = NewLabel(this, Block, u"Label12", u"Номер телефона", LabelX1, Row1 + 3);
    eNumber = NewEdit(this, Block, u"eNumber", Rect(EditX1, Row1, EditX1 + 141, Row1 + 21));
    eNumber->SetAlignment(taCenter);
    Label13 = NewLabel(this, Block, u"Label13", u"Запрос", LabelX1, Row2 + 3);
    eSend = NewEdit(this, Block, u"eSend", Rect(EditX1, Row2, EditX1 + 141, Row2 + 21));
    eSend->SetAlignment(taCenter);
    Label10 = NewLabel(this, Block, u"Label10", u"Шаблон ответа баланса", LabelX2, Row1 + 3);
    eAnswer = NewEdit(this, Block, u"eAnswer", Rect(EditX2, Row1, EditX2 + 269, Row1 + 21));
    Label14 = NewLabel(this, Block, u"Label14", u"Шаблон ответа долга", LabelX2, Row2 + 3);
    eDebtAnswer = NewEdit(this, Block, u"eDebtAnswer", Rect(EditX2, Row2, EditX2 + 269, Row2 + 21));
}

TPanel* TMainD::CreateNoticeColumn(TWinControl* Page, const String& Name, TAlign Align, const String& Heading,
                                   TDBEditKx*& Edit, const String& EditName, TLabel*& Counter,
                                   const String& CounterName, TDBGridKx*& Grid, const String& GridName) {
    constexpr int Width = 330, Inner = Width - 4;
    TPanel* Column = NewMainPanel(this, Page, Name, Align);
    Column->SetWidth(Width);
    Column->SetBorderWidth(2);
    // Heading, text box, counter and the "Телефоны" band sit at fixed places above the grid.
    TPanel* Head = NewMainPanel(this, Column, Name + u"HeadP", alNone);
    Head->SetBounds(0, 0, Inner, 2 * BandHeight + 45);
    NewBandAt(this, Head, Name + u"Heading", Heading, Rect(0, 0, Inner, BandHeight));
    Edit = NewEdit(this, Head, EditName, Rect(0, BandHeight + 3, Inner, BandHeight + 24));
    Edit->SetAnchors(TAnchors{akLeft, akTop, akRight});
    Counter = NewCounter(this, Head, CounterName);
    Counter->SetBounds(2, BandHeight + 27, 200, 13);
    NewBandAt(this, Head, Name + u"TelsBand", u"Телефоны", Rect(0, BandHeight + 45, Inner, 2 * BandHeight + 45));
    // Aligned only now, so the anchors above were taken on the width they were placed on.
    Head->SetAlign(alTop);
    Grid = CreateGrid(Column, GridName);
    return Column;
}

// Every grid has the same settings: rows are edited in place, never added or deleted from the grid
// (only the page buttons do that), a boolean column toggles by click, and the columns not marked
// fixed share out the width the others leave.
TDBGridKx* TMainD::CreateGrid(TWinControl* Parent, const String& Name) {
    TDBGridKx* Grid = NewControl<TDBGridKx>(this, Parent, Name);
    Grid->SetAlign(alClient);
    Grid->SetAllowedOperations(TDBGridKxAllowedOperations{alopUpdateKx});
    Grid->SetEditActions(TGridEditActionsKx{geaCopyKx});
    Grid->SetAutoFitColWidths(true);
    Grid->SetFlat(true);
    Grid->SetIndicatorOptions(TDBGridKxIndicatorOptions{});
    Grid->SetOptions(TDBGridOptions{dgEditing, dgTitles, dgColumnResize, dgColLines, dgRowLines, dgTabs,
                                    dgAlwaysShowSelection, dgConfirmDelete, dgCancelOnExit});
    Grid->SetOptionsKx(TDBGridKxOptions{dghFixed3D, dghHighlightFocus, dghClearSelection, dghRowHighlight,
                                        dghDialogFind, dghColumnResize, dghColumnMove, dghExtendVertLines});
    Grid->OnDblClick = TNotifyEvent(this, &TMainD::GridDblClick);
    return Grid;
}

// The library's double click opens nothing; users of desktop grids expect the cell's editor, as F2
// opens it (a cell that cannot be edited shows none).
void TMainD::GridDblClick(TObject* Sender) {
    static_cast<TDBGridKx*>(Sender)->SetEditorMode(true);
}

// A counter label on its own strip at the bottom of Parent.
TLabel* TMainD::CreateBottomCounter(TWinControl* Parent, const String& Name) {
    TPanel* Strip = NewMainPanel(this, Parent, Name + u"P", alBottom);
    Strip->SetHeight(17);
    TLabel* Counter = NewCounter(this, Strip, Name);
    Counter->SetBounds(2, 2, 200, 13);
    return Counter;
}

void TMainD::CreateMessagePage() {
    NewAddDeleteBar(this, tsMessage, u"Message", sbMessageAdd, sbMessageDel);
    TPanel* Right = NewMainPanel(this, tsMessage, u"MessageRightP", alRight);
    Right->SetWidth(313);
    Label18 = NewBand(this, Right, u"Label18", u"Номера телефонов адресатов");
    TPanel* MemoP = NewMainPanel(this, Right, u"MemoP", alBottom);
    MemoP->SetHeight(89 + 18);
    Label20 = NewLabel(this, MemoP, u"Label20", u"Комментарии полностью", 2, 3);
    DBMemoKx3 = NewControl<TDBMemoKx>(this, MemoP, u"DBMemoKx3");
    DBMemoKx3->SetAlign(alBottom);
    DBMemoKx3->SetHeight(89);
    DBMemoKx3->SetReadOnly(true);
    DBMemoKx3->SetWantReturns(true);
    DBMemoKx3->SetAutoSize(false);
    DBMemoKx3->SetFlat(true);
    DBMemoKx3->SetAlwaysShowBorder(true);
    DBMemoKx3->Font()->SetColor(clGray);
    DBMemoKx3->SetDataField(u"rem");
    DBGridKx5 = CreateGrid(Right, u"DBGridKx5");

    TPanel* Left = NewMainPanel(this, tsMessage, u"MessageLeftP", alClient);
    Label17 = NewBand(this, Left, u"Label17", u"Шаблоны сообщений");
    lMessageStat = CreateBottomCounter(Left, u"lMessageStat");
    dbgMessage = CreateGrid(Left, u"dbgMessage");
}

void TMainD::CreateControlPage() {
    TPanel* Top = NewMainPanel(this, tsControl, u"CommonTemplatesP", alNone);
    // Laid out on the page's design width; the anchors follow the real one.
    const int Width = ClientWidth() - 8;
    Top->SetBounds(0, 0, Width, 69);
    Label4 = NewBand(this, Top, u"Label4", u"Общие шаблоны");
    constexpr int EditX = 190, CounterWidth = 118;
    Label5 = NewLabel(this, Top, u"Label5", u"Шаблон подтверждения команды", 6, BandHeight + 8);
    eCommandConfirm =
        NewEdit(this, Top, u"eCommandConfirm", Rect(EditX, BandHeight + 5, Width - CounterWidth - 8, BandHeight + 26));
    eCommandConfirm->SetAnchors(TAnchors{akLeft, akTop, akRight});
    lCConfirmStat = NewCounter(this, Top, u"lCConfirmStat");
    lCConfirmStat->SetAutoSize(false);
    lCConfirmStat->SetBounds(Width - CounterWidth - 2, BandHeight + 8, CounterWidth, 13);
    lCConfirmStat->SetAnchors(TAnchors{akTop, akRight});
    Label6 = NewLabel(this, Top, u"Label6", u"Шаблон об отклоненной команде", 6, BandHeight + 31);
    eCommandRejected = NewEdit(this, Top, u"eCommandRejected",
                               Rect(EditX, BandHeight + 28, Width - CounterWidth - 8, BandHeight + 49));
    eCommandRejected->SetAnchors(TAnchors{akLeft, akTop, akRight});
    lCRejectedStat = NewCounter(this, Top, u"lCRejectedStat");
    lCRejectedStat->SetAutoSize(false);
    lCRejectedStat->SetBounds(Width - CounterWidth - 2, BandHeight + 31, CounterWidth, 13);
    lCRejectedStat->SetAnchors(TAnchors{akTop, akRight});
    Top->SetAlign(alTop);

    NewAddDeleteBar(this, tsControl, u"Command", sbCommandAdd, sbCommandDel);
    TPanel* Right = NewMainPanel(this, tsControl, u"CommandRightP", alRight);
    Right->SetWidth(270);
    Label23 = NewBand(this, Right, u"Label23", u"Номера телефонов отправителей");
    DBGridKx6 = CreateGrid(Right, u"DBGridKx6");
    // The senders' list ends at its last row: no lines run on into the empty space below it.
    DBGridKx6->SetOptionsKx(DBGridKx6->OptionsKx() - TDBGridKxOptions{dghExtendVertLines});
    DBGridKx6->GridLineParams()->PutVertEmptySpaceStyle(dessNonKx);
    CommandSplitter = NewControl<TSplitter>(this, tsControl, u"CommandSplitter");
    CommandSplitter->SetAlign(alRight);
    CommandSplitter->SetWidth(4);

    TPanel* Left = NewMainPanel(this, tsControl, u"CommandLeftP", alClient);
    Label22 = NewBand(this, Left, u"Label22", u"Шаблоны команд");
    lCommandStat = CreateBottomCounter(Left, u"lCommandStat");
    dbgCommand = CreateGrid(Left, u"dbgCommand");
}

void TMainD::CreateWeekTimerPage() {
    NewAddDeleteBar(this, tsWeekTimer, u"WTimer", sbWTimerAdd, sbWTimerDel);
    DBGridKx1 = CreateGrid(tsWeekTimer, u"DBGridKx1");
}

void TMainD::CreateOpenDialog() {
    IniOD = New<TOpenDialog>(this);
    IniOD->SetName(u"IniOD");
    IniOD->SetDefaultExt(u"ini");
    IniOD->SetFileName(u"sms.ini");
    IniOD->SetFilter(u"*.ini|*.ini");
    IniOD->SetOptions(TOpenOptions{ofHideReadOnly, ofFileMustExist, ofCreatePrompt, ofEnableSizing});
}

void TMainD::FormCreate(TObject* Sender) {
    SLH.reset(New<TStringList>());
    SLH->SetDefaultEncoding(TTextEncoding::Utf16LE);
    for (TOwnedPtr<TStringList>* List : {&TelSL, &MsgSL, &CtrlSL, &WTSL, &RemSL, &FixRemSL}) {
        List->reset(New<TStringList>());
    }
    SetModified(false);
    // The platform's group draws its 1-pixel flat bevel inside the client area, where the original
    // kept it outside; halving what is inside keeps two buttons a row.
    bgPresets->SetButtonWidth((bgPresets->ClientWidth() - 2) / 2);
    for (const TBalance& Preset : BalancePresets) {
        bgPresets->Items()->Add()->SetCaption(Preset.Name);
    }
    InSaveProcedure = false;
    const String Found = FindFileIgnoringCase(String(), u"sms.ini");
    if (!Found.empty()) {
        eFileName->SetText(Found);
    }
}

void TMainD::FormShow(TObject* Sender) {
    // The window may show at its design size without ever being resized.
    FormResize(Sender);
    pcMode->SetActivePage(tsTels);
    if (PathIsTaken(eFileName->Text())) {
        LoadIniFile();
        return;
    }
    bool Handled = false;
    DBEditKx2EditButtons0Click(eFileName, Handled);
}

void TMainD::FormResize(TObject* Sender) {
    const int Width = (ClientWidth() - 8) / 3;
    Panel4->SetWidth(Width);
    Panel1->SetWidth(Width);
}

// The About box is made the first time it is asked for, not before the main window shows.
void TMainD::sbAboutClick(TObject* Sender) {
    if (!AboutD) {
        AboutD = Application()->CreateForm<TAboutD>();
    }
    AboutD->ShowModal();
}

void TMainD::DBEditKx2EditButtons0Click(TObject* Sender, bool& Handled) {
    if (!IniOD->Execute()) {
        return;
    }
    const String Chosen = IniOD->FileName();
    const std::size_t Slash = Chosen.find_last_of(u'/');
    const String Name = Slash == String::npos ? Chosen : Chosen.substr(Slash + 1);
    if (!SameText(Name, u"SMS.INI")) {
        throw Exception(u"The device can only work with the SMS.INI file");
    }
    if (!SaveOrDiscardChanges()) {
        return;
    }
    eFileName->SetText(Chosen);
    LoadIniFile();
}

// An error in the show step (a file that cannot be loaded) goes to the error box; the window
// still shows, so the operator can choose another file.
void TMainD::DoShow() {
    try {
        TForm::DoShow();
    } catch (...) {
        Application()->HandleException(this);
    }
}

void TMainD::Dispatch(TMessage& Message) {
    if (Message.Msg == WM_GETMINMAXINFO) {
        WMGetMinMaxInfo(Message);
        return;
    }
    TForm::Dispatch(Message);
}

// The narrowest client area on which nothing overlaps or is cut: the balance block's answer boxes,
// the hint text beside "Скопировать символ:" and the middle notice column's heading. The design's
// 715-pixel window is narrower than all three.
int TMainD::MinClientWidth() {
    auto* Heading = dynamic_cast<TLabel*>(FindComponent(u"Panel1Heading"));
    if (!Heading) {
        return 0; // asked while the window is being made, before its content
    }
    constexpr int Gap = 8;
    const int PageInset = ClientWidth() - pcMode->DisplayRect().Width();
    const int Balance = PageInset + eAnswer->BoundsRect().Right + 4;
    const int Hint = Label7->Left() + Label7->Width() + Gap + (HintBarP->ClientWidth() - Label15->Left());
    // The middle column takes what the others leave: FormResize gives the left one a third of the
    // client area less 8, and the right one keeps its width. Solved for the client width:
    // Middle <= (Client - PageInset) - (Client - 8) / 3 - Right.
    TCanvas* C = Heading->Canvas();
    C->SetFont(Heading->Font());
    const int Middle = C->TextWidth(Heading->Caption()) + Gap + 2 * Panel1->BorderWidth();
    const int Notice = (3 * (Middle + Panel18->Width() + PageInset) - 8 + 1) / 2;
    return std::max({Balance, Hint, Notice});
}

void TMainD::WMGetMinMaxInfo(TMessage& Message) {
    TForm::Dispatch(Message);
    auto* Info = reinterpret_cast<TMinMaxInfo*>(Message.LParam);
    Info->MinTrackSize.X = std::max(MinWindowWidth, Width() - ClientWidth() + MinClientWidth());
    Info->MinTrackSize.Y = MinWindowHeight;
}

} // namespace kx
