// MainF.h: TMainD, the editor's only working window: the device file on five tabbed pages.
// This is the window's shell: its bars, pages, buttons, edit boxes and labels, its create, show,
// resize and destroy steps, the file box's open step and the About button. The seven tables, their
// data sources and the grids come with the table engine; each grid's place is a panel named
// after the grid with "Place" added, which the grid will take over.
// Ownership: the window owns every component on it; FormCreate makes the string lists and
// FormDestroy frees them.
#pragma once

#include "platform/ui/Forms.h"

namespace kx {

class TAppEditKx;
class TBitmap;
class TButtonGroup;
class TDBMemo;
class TImage;
class TLabel;
class TOpenDialog;
class TPageControl;
class TPanel;
class TSpeedButton;
class TSplitter;
class TStringList;
class TTabSheet;

class TMainD : public TForm {
public:
    static const TClassRef& StaticClass();
    const TClassRef& ClassType() const override { return StaticClass(); }

    void Create(TComponent* AOwner) override;

    bool Modified() const { return FModified; }
    void SetModified(bool Value) { FModified = Value; }

    void FormCreate(TObject* Sender);
    void FormShow(TObject* Sender);
    void FormResize(TObject* Sender);
    void FormDestroy(TObject* Sender);
    void sbAboutClick(TObject* Sender);
    void DBEditKx2EditButtons0Click(TObject* Sender, bool& Handled);
    void LoadIniFile();

    // Top bar.
    TPanel* TopBarP = nullptr;
    TAppEditKx* eFileName = nullptr;
    TSpeedButton* eFileNameButton = nullptr; // the file box's edit button
    TSpeedButton* sbSave = nullptr;
    TSpeedButton* sbAbout = nullptr;
    // Hint bar.
    TPanel* HintBarP = nullptr;
    TImage* Image1 = nullptr;
    TLabel* Label7 = nullptr;
    TLabel* Label15 = nullptr;
    TPanel* CopyCharP = nullptr;
    TSpeedButton* sbCopyChar[7] = {};

    TPageControl* pcMode = nullptr;
    TTabSheet* tsTels = nullptr;
    TTabSheet* tsCommon = nullptr;
    TTabSheet* tsMessage = nullptr;
    TTabSheet* tsControl = nullptr;
    TTabSheet* tsWeekTimer = nullptr;

    // Page tsTels.
    TSpeedButton* sbTelAdd = nullptr;
    TSpeedButton* sbTelDel = nullptr;
    TPanel* DBGridKx2Place = nullptr;

    // Page tsCommon: the balance block and the three notice columns.
    TLabel* Label8 = nullptr;
    TButtonGroup* bgPresets = nullptr;
    TLabel* Label12 = nullptr;
    TLabel* Label13 = nullptr;
    TLabel* Label10 = nullptr;
    TLabel* Label14 = nullptr;
    TAppEditKx* eNumber = nullptr;
    TAppEditKx* eSend = nullptr;
    TAppEditKx* eAnswer = nullptr;
    TAppEditKx* eDebtAnswer = nullptr;
    TPanel* Panel4 = nullptr;
    TPanel* Panel1 = nullptr;
    TPanel* Panel18 = nullptr;
    TAppEditKx* ePowerUp = nullptr;
    TAppEditKx* ePowerDown = nullptr;
    TAppEditKx* eLowBalance = nullptr;
    TLabel* lCPowerUpStat = nullptr;
    TLabel* lCPowerDownStat = nullptr;
    TLabel* lCLowBalanceStat = nullptr;
    TPanel* dbgPowerUpTelsPlace = nullptr;
    TPanel* dbgPowerDownTelsPlace = nullptr;
    TPanel* dbgLowBalanceTelsPlace = nullptr;

    // Page tsMessage.
    TSpeedButton* sbMessageAdd = nullptr;
    TSpeedButton* sbMessageDel = nullptr;
    TLabel* Label17 = nullptr;
    TPanel* dbgMessagePlace = nullptr;
    TLabel* lMessageStat = nullptr;
    TLabel* Label18 = nullptr;
    TPanel* DBGridKx5Place = nullptr;
    TLabel* Label20 = nullptr;
    TDBMemo* DBMemoKx3 = nullptr;

    // Page tsControl.
    TLabel* Label4 = nullptr;
    TLabel* Label5 = nullptr;
    TLabel* Label6 = nullptr;
    TAppEditKx* eCommandConfirm = nullptr;
    TAppEditKx* eCommandRejected = nullptr;
    TLabel* lCConfirmStat = nullptr;
    TLabel* lCRejectedStat = nullptr;
    TSpeedButton* sbCommandAdd = nullptr;
    TSpeedButton* sbCommandDel = nullptr;
    TLabel* Label22 = nullptr;
    TPanel* dbgCommandPlace = nullptr;
    TLabel* lCommandStat = nullptr;
    TSplitter* CommandSplitter = nullptr;
    TLabel* Label23 = nullptr;
    TPanel* DBGridKx6Place = nullptr;

    // Page tsWeekTimer.
    TSpeedButton* sbWTimerAdd = nullptr;
    TSpeedButton* sbWTimerDel = nullptr;
    TPanel* DBGridKx1Place = nullptr;

    TOpenDialog* IniOD = nullptr;

    // The loader's and writer's state.
    String CurrentSection;
    String SectionParams[7];
    TStringList* TelSL = nullptr;
    TStringList* MsgSL = nullptr;
    TStringList* CtrlSL = nullptr;
    TStringList* WTSL = nullptr;
    TStringList* FixRemSL = nullptr;
    TStringList* RemSL = nullptr;
    TStringList* SLH = nullptr;
    bool InSaveProcedure = false;

protected:
    void DoShow() override;
    void Dispatch(TMessage& Message) override;
    virtual void WMGetMinMaxInfo(TMessage& Message);

private:
    void CreateTopBar();
    void CreateHintBar();
    void CreatePages();
    void CreateTelsPage();
    void CreateCommonPage();
    void CreateBalanceBlock(TWinControl* Page);
    TPanel* CreateNoticeColumn(TWinControl* Page, const String& Name, TAlign Align, const String& Heading,
                               TAppEditKx*& Edit, const String& EditName, TLabel*& Counter, const String& CounterName,
                               TPanel*& GridPlace, const String& GridName);
    TLabel* CreateBottomCounter(TWinControl* Parent, const String& Name);
    void CreateMessagePage();
    void CreateControlPage();
    void CreateWeekTimerPage();
    void CreateOpenDialog();

    bool FModified = false;
};

extern TMainD* MainD;

} // namespace kx
