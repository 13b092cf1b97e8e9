// MainF.h: TMainD, the editor's only working window: the device file on five tabbed pages.
// The window holds the seven in-memory tables that carry the file's repeated sections (telephones,
// messages, commands, week timers and three telephone checklists), their data sources and the nine
// grids that show them, besides the edit boxes of the single-value sections. The tables' structure
// and events are in MainTables.cpp, the identifier and number rules in IdentifierRules.cpp, the
// checklists and TELIDS lists in TelChecklists.cpp.
// Ownership: the window owns every component on it; FormCreate makes the string lists, which go
// with the window. The tables are open from creation on (only LinkTelsMD is closed by a
// message or command delete until its page is shown again).
#pragma once

#include "gridbase/GridTypesKx.h"
#include "platform/ui/Forms.h"

#include <vector>

namespace kx {

class TBitmap;
class TButtonGroup;
class TColumnKx;
class TCustomDBGridKx;
class TDataSet;
class TDataSource;
class TDBEditKx;
class TDBGridKx;
class TDBGridKxDataHintParams;
class TDBMemoKx;
class TField;
class TMemTableKx;
class TImage;
class TLabel;
class TOpenDialog;
class TPageControl;
class TPanel;
class TSpeedButton;
class TSplitter;
class TStringList;
class TTabSheet;
class TSmsIniSections;
struct TSmsIniNamedPart;

class TMainD : public TForm {
public:
    static const TClassRef& StaticClass();
    const TClassRef& ClassType() const override { return StaticClass(); }
    // Out of line: the string lists are complete only in the window's source.
    TMainD();
    ~TMainD() override;

    void Create(TComponent* AOwner) override;

    bool Modified() const { return FModified; }
    void SetModified(bool Value) { FModified = Value; }

    void FormCreate(TObject* Sender);
    void FormShow(TObject* Sender);
    void FormResize(TObject* Sender);
    // Every grid's double click: the cell under it opens its editor.
    void GridDblClick(TObject* Sender);
    void sbAboutClick(TObject* Sender);
    void DBEditKx2EditButtons0Click(TObject* Sender, bool& Handled);
    void LoadIniFile();

    // Identifier and number rules (IdentifierRules.cpp).
    static int FirstFreeId(TStringList* List, int Max);
    void TelMDBeforePost(TDataSet* DataSet);
    void MessageMDBeforePost(TDataSet* DataSet);
    void CommandMDBeforePost(TDataSet* DataSet);
    void WeektimerMDBeforePost(TDataSet* DataSet);
    void TelMDAfterPost(TDataSet* DataSet);
    void MessageMDAfterPost(TDataSet* DataSet);
    void CommandMDAfterPost(TDataSet* DataSet);
    void WeektimerMDAfterPost(TDataSet* DataSet);
    void WeektimerMDBeforeDelete(TDataSet* DataSet);
    void sbTelAddClick(TObject* Sender);
    void sbMessageAddClick(TObject* Sender);
    void sbCommandAddClick(TObject* Sender);
    void sbWTimerAddClick(TObject* Sender);
    void sbTelDelClick(TObject* Sender);
    void sbMessageDelClick(TObject* Sender);
    void sbCommandDelClick(TObject* Sender);
    void sbWTimerDelClick(TObject* Sender);

    // Telephone checklists and TELIDS lists (TelChecklists.cpp).
    void RebuildLinkTables();
    void CheckLinkTable(TMemTableKx* Table, const String& List);
    void LinkTelsMDAfterPost(TDataSet* DataSet);
    void LinkTelsMDBeforeClose(TDataSet* DataSet);
    void MessageMDBeforeScroll(TDataSet* DataSet);
    void CommandMDBeforeScroll(TDataSet* DataSet);
    void MessageMDAfterScroll(TDataSet* DataSet);
    void CommandMDAfterScroll(TDataSet* DataSet);
    void MessageMDBeforeDelete(TDataSet* DataSet);
    void CommandMDBeforeDelete(TDataSet* DataSet);
    void TelMDBeforeDelete(TDataSet* DataSet);
    void tsCommonShow(TObject* Sender);
    void tsMessageShow(TObject* Sender);
    void tsControlShow(TObject* Sender);

    // The device file read and written (SmsIniLoader.cpp, SmsIniWriter.cpp).
    void CommitSection();
    void sbSaveClick(TObject* Sender);

    // Template counters, balance presets, USSD rule and copy buttons (TemplateCounters.cpp).
    void ePowerUpChange(TObject* Sender);
    void ePowerDownChange(TObject* Sender);
    void eLowBalanceChange(TObject* Sender);
    void eCommandConfirmChange(TObject* Sender);
    void eCommandRejectedChange(TObject* Sender);
    void eSendChange(TObject* Sender);
    void MessageDSDataChange(TObject* Sender, TField* Field);
    void CommandDSDataChange(TObject* Sender, TField* Field);
    void bgPresetsButtonClicked(TObject* Sender, int Index);
    // Data hints: the grid presents the row under the mouse as the table's current values meanwhile.
    void dbgMessageDataHintShow(TCustomDBGridKx* Sender, TPoint CursorPos, TGridCoord Cell, TPoint InCellCursorPos,
                                TColumnKx* Column, TDBGridKxDataHintParams* Params, bool& Processed);
    void dbgCommandDataHintShow(TCustomDBGridKx* Sender, TPoint CursorPos, TGridCoord Cell, TPoint InCellCursorPos,
                                TColumnKx* Column, TDBGridKxDataHintParams* Params, bool& Processed);
    void RemAsDataHintShow(TCustomDBGridKx* Sender, TPoint CursorPos, TGridCoord Cell, TPoint InCellCursorPos,
                           TColumnKx* Column, TDBGridKxDataHintParams* Params, bool& Processed);
    void sbCopyChar1Click(TObject* Sender);

    // Closing and page changes (Closing.cpp).
    void pcModeChanging(TObject* Sender, bool& AllowChange);
    void FormCloseQuery(TObject* Sender, bool& CanClose);

    // Top bar.
    TPanel* TopBarP = nullptr;
    TDBEditKx* eFileName = nullptr;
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
    TDBGridKx* DBGridKx2 = nullptr;

    // Page tsCommon: the balance block and the three notice columns.
    TLabel* Label8 = nullptr;
    TButtonGroup* bgPresets = nullptr;
    TLabel* Label12 = nullptr;
    TLabel* Label13 = nullptr;
    TLabel* Label10 = nullptr;
    TLabel* Label14 = nullptr;
    TDBEditKx* eNumber = nullptr;
    TDBEditKx* eSend = nullptr;
    TDBEditKx* eAnswer = nullptr;
    TDBEditKx* eDebtAnswer = nullptr;
    TPanel* Panel4 = nullptr;
    TPanel* Panel1 = nullptr;
    TPanel* Panel18 = nullptr;
    TDBEditKx* ePowerUp = nullptr;
    TDBEditKx* ePowerDown = nullptr;
    TDBEditKx* eLowBalance = nullptr;
    TLabel* lCPowerUpStat = nullptr;
    TLabel* lCPowerDownStat = nullptr;
    TLabel* lCLowBalanceStat = nullptr;
    TDBGridKx* dbgPowerUpTels = nullptr;
    TDBGridKx* dbgPowerDownTels = nullptr;
    TDBGridKx* dbgLowBalanceTels = nullptr;

    // Page tsMessage.
    TSpeedButton* sbMessageAdd = nullptr;
    TSpeedButton* sbMessageDel = nullptr;
    TLabel* Label17 = nullptr;
    TDBGridKx* dbgMessage = nullptr;
    TLabel* lMessageStat = nullptr;
    TLabel* Label18 = nullptr;
    TDBGridKx* DBGridKx5 = nullptr;
    TLabel* Label20 = nullptr;
    TDBMemoKx* DBMemoKx3 = nullptr;

    // Page tsControl.
    TLabel* Label4 = nullptr;
    TLabel* Label5 = nullptr;
    TLabel* Label6 = nullptr;
    TDBEditKx* eCommandConfirm = nullptr;
    TDBEditKx* eCommandRejected = nullptr;
    TLabel* lCConfirmStat = nullptr;
    TLabel* lCRejectedStat = nullptr;
    TSpeedButton* sbCommandAdd = nullptr;
    TSpeedButton* sbCommandDel = nullptr;
    TLabel* Label22 = nullptr;
    TDBGridKx* dbgCommand = nullptr;
    TLabel* lCommandStat = nullptr;
    TSplitter* CommandSplitter = nullptr;
    TLabel* Label23 = nullptr;
    TDBGridKx* DBGridKx6 = nullptr;

    // Page tsWeekTimer.
    TSpeedButton* sbWTimerAdd = nullptr;
    TSpeedButton* sbWTimerDel = nullptr;
    TDBGridKx* DBGridKx1 = nullptr;

    TOpenDialog* IniOD = nullptr;

    // The tables (fields as declared in MainTables.cpp) and their data sources.
    TMemTableKx* TelMD = nullptr;
    TMemTableKx* MessageMD = nullptr;
    TMemTableKx* CommandMD = nullptr;
    TMemTableKx* WeektimerMD = nullptr;
    TMemTableKx* LinkTelsMD = nullptr;
    TMemTableKx* LinkTels2MD = nullptr;
    TMemTableKx* LinkTels3MD = nullptr;
    TDataSource* TelDS = nullptr;
    TDataSource* MessageDS = nullptr;
    TDataSource* CommandDS = nullptr;
    TDataSource* WeektimerDS = nullptr;
    TDataSource* LinkTelsDS = nullptr;
    TDataSource* LinkTels2DS = nullptr;
    TDataSource* LinkTels3DS = nullptr;

    // The loader's and writer's state.
    String CurrentSection;
    String SectionParams[7];
    TOwnedPtr<TStringList> TelSL;
    TOwnedPtr<TStringList> MsgSL;
    TOwnedPtr<TStringList> CtrlSL;
    TOwnedPtr<TStringList> WTSL;
    TOwnedPtr<TStringList> FixRemSL;
    TOwnedPtr<TStringList> RemSL;
    TOwnedPtr<TStringList> SLH;
    bool InSaveProcedure = false;

protected:
    void DoShow() override;
    void Dispatch(TMessage& Message) override;
    virtual void WMGetMinMaxInfo(TMessage& Message);

private:
    int MinClientWidth();
    void CreateTopBar();
    void CreateHintBar();
    void CreatePages();
    void CreateTelsPage();
    void CreateCommonPage();
    void CreateBalanceBlock(TWinControl* Page);
    TPanel* CreateNoticeColumn(TWinControl* Page, const String& Name, TAlign Align, const String& Heading,
                               TDBEditKx*& Edit, const String& EditName, TLabel*& Counter, const String& CounterName,
                               TDBGridKx*& Grid, const String& GridName);
    TLabel* CreateBottomCounter(TWinControl* Parent, const String& Name);
    TDBGridKx* CreateGrid(TWinControl* Parent, const String& Name);
    void CreateMessagePage();
    void CreateControlPage();
    void CreateWeekTimerPage();
    void CreateOpenDialog();
    // MainTables.cpp: the tables with their structure, open, their data sources and event wiring,
    // and the grids' columns.
    void CreateTables();
    void WireTableEvents();
    void SetUpGridColumns();
    // IdentifierRules.cpp.
    void CheckUniqueId(TDataSet* DataSet, const String& IdField, const String& Refusal);
    void CheckIdInRange(TDataSet* DataSet, const String& IdFieldName, int Max) const;
    int MaxId(const TDataSet* DataSet) const;
    void IdFieldSetText(TField* Sender, const String& Text);
    void FocusNewRow(TDBGridKx* Grid);
    void RecordId(TDataSet* DataSet, TStringList* List, const String& IdField);
    void ForgetId(TDataSet* DataSet, TStringList* List, const String& IdField);
    static void RemoveFirstEntry(TStringList* List, const String& Id);
    // AlsoTaken: numbers handed out to no new row besides those of the table's rows.
    int AppendWithFreeId(TMemTableKx* Table, const String& IdFieldName, int Max, const String& Full,
                         const TStringList* AlsoTaken = nullptr);
    int FreeId(TMemTableKx* Table, const String& IdFieldName, int Max, const TStringList* AlsoTaken);
    void NoteRenumbering(TDataSet* DataSet);
    void ConfirmTelIdJoiningLists(TDataSet* DataSet);
    void DeleteCurrentRow(TMemTableKx* Table);
    // TelChecklists.cpp.
    void RecheckCurrentList(TMemTableKx* Table);
    void PostPendingRow(TMemTableKx* Table);
    void SetNoticeList(TDBEditKx* Notice, const String& Joined);
    bool TickedListTarget(const TDataSet* Checklist, TMemTableKx*& Table, TDBEditKx*& Notice) const;
    // A list's section header: a notice's, or that of Table's current row.
    String TelIdListName(const TDBEditKx* Notice, const TMemTableKx* Table) const;
    void DropLinkChecklist();
    void ReplaceTelIdInTable(TMemTableKx* Table, const String& Id, const String& NewId);
    void ReplaceTelIdInLists(const String& Id, const String& NewId);
    // Refuses with a beep, a box and Abort() a renumbering, or with NewId empty a delete, that a list
    // could not take.
    void CheckTelIdReplacement(const String& Id, const String& NewId) const;
    // Asks whether the telephone of number Number, identified by Id (empty for a new one), may take
    // NewId when lists name NewId and not Id; true when none does or on Yes.
    bool ConfirmJoiningLists(const String& Id, const String& NewId, const String& Number) const;
    // A TELIDS list and the header of the section it belongs to ("[POWERUP]", "[MESSAGE M07]").
    struct TTelIdList {
        String Name;
        String List;
    };
    std::vector<TTelIdList> TelIdLists() const;
    // The numbers the lists name, written plainly ("01" and "+1" in a list give "1").
    TOwnedPtr<TStringList> TelIdsNamedInLists() const;
    void WarnOfDanglingTelIds(const String& Path) const;
    // SmsIniLoader.cpp.
    std::vector<String> CheckSectionValues(const TSmsIniSections& Sections, std::vector<TSmsIniNamedPart>& Cut) const;
    void CancelPendingEdits();
    void ClearSingleValueBoxes();
    void FinishLoad();
    void WarnOfUnsavedParts(const String& Path, const std::vector<String>& Unknown, std::vector<TSmsIniNamedPart>& Cut,
                            const TSmsIniSections& Sections) const;
    void RunShownPageStep();
    void CommitPatternRow(TMemTableKx* Table, const String& Letter);
    void CommitTimerRow();
    // SmsIniWriter.cpp.
    void AddIniLines();
    void AddComment(int Index);
    void AddRemark(const TField* RemarkField);
    void AddTelephoneLines();
    void AddBalanceLines();
    void AddNoticeLines(int Comment, const String& Header, const TDBEditKx* Box, const String& Default);
    void AddReply(const String& Header, const TDBEditKx* Box, const String& Default);
    void AddPatternRows(TMemTableKx* Table, const String& Name, Char Letter, int Max);
    void AddTimerRows();
    void ConfirmReplacingPartialFile() const;
    // TemplateCounters.cpp.
    void WireDataHints();
    // Closing.cpp.
    bool SaveOrDiscardChanges();
    void WireEditorEvents();

    bool FModified = false;
    // How much of the file named in the file box the window shows: all of it (or it was saved since),
    // part of it (a load stopped half-way or left sections out), or none (the load refused it before
    // the window changed, so the window shows what it showed before, empty at start).
    enum class TFileShown { Whole, Partly, NotRead };
    TFileShown FFileShown = TFileShown::Whole;
    // A telephone's identifier as it was before the post under way and as it is posted; empty when
    // the post renumbers no telephone.
    String FRenumberedFrom;
    String FRenumberedTo;
    // A file is going in: the identifier range rule lets its rows be, and the template counters wait
    // for the load's end.
    bool FLoading = false;
};

extern TMainD* MainD;

} // namespace kx
