// MainTables.cpp: the main window's seven tables, their data sources, the grids' columns and the
// wiring of every table, page and button event to its handler.
// The structures are declared in code with a persistent structure, so each table opens empty at
// creation and stays open for the window's life. Field sizes are in characters; "8-bit" fields are
// the platform's ANSI string fields. The command table keeps its pattern and remark as wide text,
// like the message table, so the characters of the copy buttons survive in commands too. A TELIDS
// list keeps what a device file keeps of a value, so no list the file gives or the ticks make is cut.
#include "app/MainF.h"

#include "app/SmsIniFormat.h"
#include "dbgrid/DBGridColumnsKx.h"
#include "dbgrid/DBGridKx.h"
#include "editors/DBMemoKx.h"
#include "memtable/MTDataStructKx.h"
#include "memtable/MemTableDataKx.h"
#include "memtable/MemTableKx.h"
#include "platform/db/DataLink.h"
#include "platform/db/Field.h"
#include "platform/db/FieldDefs.h"
#include "platform/graphics/GraphicsObjects.h"
#include "platform/ui/Buttons.h"
#include "platform/ui/ComCtrls.h"
#include "platform/ui/DBCtrls.h"

#include <initializer_list>

namespace kx {

namespace {

enum class TFieldKind { Ansi, Wide, Integer, Boolean };

struct TFieldDecl {
    const char16_t* Name;
    TFieldKind Kind;
    int Size = 0;        // characters, for the string kinds
    double MaxValue = 0; // integer kinds: 0 for no limit
    double MinValue = 0; // integer kinds: used only with HasMin
    bool HasMin = false;
};

void DeclareFields(TMemTableKx* Table, std::initializer_list<TFieldDecl> Fields) {
    TMTDataStructKx* Struct = Table->MemTableData()->DataStruct();
    for (const TFieldDecl& Decl : Fields) {
        switch (Decl.Kind) {
        case TFieldKind::Ansi:
        case TFieldKind::Wide: {
            auto* Field = Struct->CreateField<TMTStringDataFieldKx>();
            Field->SetFieldName(Decl.Name);
            if (Decl.Kind == TFieldKind::Wide) {
                Field->SetStringDataType(fdtWideStringKx);
            }
            Field->SetSize(Decl.Size);
            break;
        }
        case TFieldKind::Integer: {
            auto* Field = Struct->CreateField<TMTNumericDataFieldKx>();
            Field->SetFieldName(Decl.Name);
            Field->SetNumericDataType(fdtIntegerKx);
            if (Decl.MaxValue != 0) {
                Field->SetMaxValue(Decl.MaxValue);
            }
            if (Decl.HasMin) {
                Field->SetMinValue(Decl.MinValue);
            }
            break;
        }
        case TFieldKind::Boolean:
            Struct->CreateField<TMTBooleanDataFieldKx>()->SetFieldName(Decl.Name);
            break;
        }
    }
}

// IdField, when given, gets an index, through which the identifier rules find a repeated number
// without a scan of the table per posted row.
TMemTableKx* NewTable(TComponent* Owner, const String& Name, std::initializer_list<TFieldDecl> Fields,
                      const char16_t* IdField = nullptr) {
    TMemTableKx* Table = New<TMemTableKx>(Owner);
    Table->SetName(Name);
    Table->SetOptions({mtoPersistentStructKx});
    DeclareFields(Table, Fields);
    if (IdField) {
        Table->IndexDefs().Add(String(IdField) + u"Index", IdField, {});
    }
    Table->Open();
    return Table;
}

TDataSource* NewDataSource(TComponent* Owner, const String& Name, TDataSet* DataSet) {
    TDataSource* Source = New<TDataSource>(Owner);
    Source->SetName(Name);
    Source->SetDataSet(DataSet);
    return Source;
}

constexpr TFieldKind Ansi = TFieldKind::Ansi;
constexpr TFieldKind Wide = TFieldKind::Wide;
constexpr TFieldKind Int = TFieldKind::Integer;
constexpr TFieldKind Bool = TFieldKind::Boolean;

TMemTableKx* NewLinkTable(TComponent* Owner, const String& Name) {
    return NewTable(Owner, Name, {{u"Number", Ansi, 15}, {u"Checked", Bool}, {u"rem", Wide, 200}, {u"TelID", Int}});
}

// How a column shows its text: bold and grey columns are read-only (the bold ones hold the row's
// kind letter, the grey ones copies of the telephone book); the time columns step by an up-down
// button.
enum class TColumnLook { Plain, Bold, Grey, UpDown };

// A grid column: its field, title (empty: the field name), width (0: the grid's default), whether
// it keeps that width while the grid fits its columns to its own width, and its look.
struct TColumnDecl {
    const char16_t* FieldName;
    const char16_t* Title;
    int Width;
    bool Fixed = true;
    TColumnLook Look = TColumnLook::Plain;
};

constexpr bool Fitted = false;
constexpr TColumnLook Bold = TColumnLook::Bold;
constexpr TColumnLook Grey = TColumnLook::Grey;
constexpr TColumnLook UpDown = TColumnLook::UpDown;

void ApplyLook(TColumnKx* Column, TColumnLook Look) {
    switch (Look) {
    case TColumnLook::Plain:
        break;
    case TColumnLook::Bold:
        Column->Font()->SetStyle(TFontStyles{fsBold});
        Column->SetAlignment(taCenter);
        Column->SetReadOnly(true);
        break;
    case TColumnLook::Grey:
        Column->Font()->SetColor(clGray);
        Column->SetReadOnly(true);
        break;
    case TColumnLook::UpDown:
        Column->SetButtonStyle(cbsUpDown);
        Column->EditButton()->SetStyle(ebsUpDownKx);
        Column->EditButton()->SetVisible(true);
        break;
    }
}

void SetColumns(TDBGridKx* Grid, TDataSource* Source, std::initializer_list<TColumnDecl> Columns) {
    Grid->SetDataSource(Source);
    // One rebuild of the grid's columns for the whole set, not one per property of each.
    TCollectionUpdate Bracket(*Grid->Columns());
    for (const TColumnDecl& Decl : Columns) {
        auto* Column = static_cast<TColumnKx*>(Grid->Columns()->Add());
        Column->SetFieldName(Decl.FieldName);
        Column->Title()->SetCaption(*Decl.Title ? String(Decl.Title) : String(Decl.FieldName));
        Column->Title()->SetAlignment(taCenter);
        // First: a column leaving auto-fit takes back the width it had before.
        Column->SetAutoFitColWidth(!Decl.Fixed);
        if (Decl.Width > 0) {
            Column->SetWidth(Decl.Width);
        }
        // Only a remark holds several lines (the file writes it as comment lines); any other value is
        // one key line, so its cell editor takes one line and a paste up to its first line break.
        Column->SetWordWrap(String(Decl.FieldName) == u"rem");
        ApplyLook(Column, Decl.Look);
    }
}

void SetChecklistColumns(TDBGridKx* Grid, TDataSource* Source, int CheckWidth, int NumberWidth, int RemWidth) {
    SetColumns(Grid, Source,
               {{u"Checked", u"Исп", CheckWidth},
                {u"Number", u"Номер", NumberWidth, true, Grey},
                {u"rem", u"Комментарий", RemWidth, Fitted, Grey}});
}

} // namespace

void TMainD::CreateTables() {
    TelMD = NewTable(this, u"TelMD", {{u"Number", Ansi, 15}, {u"TelID", Int}, {u"rem", Wide, 200}}, u"TelID");
    MessageMD = NewTable(this, u"MessageMD",
                         {{u"M", Ansi, 15},
                          {u"ID", Int},
                          {u"TelIds", Ansi, SmsIniValueLimit},
                          {u"Pattern", Wide, 130},
                          {u"rem", Wide, 200}},
                         u"ID");
    CommandMD = NewTable(this, u"CommandMD",
                         {{u"C", Ansi, 15},
                          {u"ID", Int},
                          {u"TelIds", Ansi, SmsIniValueLimit},
                          {u"Pattern", Wide, 130},
                          {u"rem", Wide, 500}},
                         u"ID");
    // The limits are the record store's: Hrs has the minimum -0.01 as designed, which allows 0.
    WeektimerMD = NewTable(this, u"WeektimerMD",
                           {{u"W", Ansi, 1},
                            {u"ID", Int},
                            {u"Hrs", Int, 0, 23, -0.01, true},
                            {u"Min", Int, 0, 59},
                            {u"Sec", Int, 0, 59},
                            {u"Mo", Bool},
                            {u"Th", Bool},
                            {u"We", Bool},
                            {u"Tu", Bool},
                            {u"Fr", Bool},
                            {u"Sa", Bool},
                            {u"su", Bool},
                            {u"rem", Wide, 200}},
                           u"ID");
    LinkTelsMD = NewLinkTable(this, u"LinkTelsMD");
    LinkTels2MD = NewLinkTable(this, u"LinkTels2MD");
    LinkTels3MD = NewLinkTable(this, u"LinkTels3MD");

    TelDS = NewDataSource(this, u"TelDS", TelMD);
    MessageDS = NewDataSource(this, u"MessageDS", MessageMD);
    CommandDS = NewDataSource(this, u"CommandDS", CommandMD);
    WeektimerDS = NewDataSource(this, u"WeektimerDS", WeektimerMD);
    LinkTelsDS = NewDataSource(this, u"LinkTelsDS", LinkTelsMD);
    LinkTels2DS = NewDataSource(this, u"LinkTels2DS", LinkTels2MD);
    LinkTels3DS = NewDataSource(this, u"LinkTels3DS", LinkTels3MD);
}

void TMainD::SetUpGridColumns() {
    SetColumns(DBGridKx2, TelDS,
               {{u"TelID", u"", 50}, {u"Number", u"Номер", 123}, {u"rem", u"Комментарий", 377, Fitted}});
    SetChecklistColumns(dbgPowerUpTels, LinkTelsDS, 0, 106, 127);
    SetChecklistColumns(dbgPowerDownTels, LinkTels2DS, 40, 123, 160);
    SetChecklistColumns(dbgLowBalanceTels, LinkTels3DS, 40, 123, 160);
    SetChecklistColumns(DBGridKx5, LinkTelsDS, 50, 103, 121);
    SetChecklistColumns(DBGridKx6, LinkTelsDS, 37, 106, 104);
    SetColumns(dbgMessage, MessageDS,
               {{u"M", u"", 17, true, Bold},
                {u"ID", u"", 26},
                {u"Pattern", u"Шаблон", 390, Fitted},
                {u"rem", u"Комментарий", 191}});
    SetColumns(dbgCommand, CommandDS,
               {{u"C", u"", 23, true, Bold},
                {u"ID", u"", 32},
                {u"Pattern", u"Шаблон", 324, Fitted},
                {u"rem", u"Комментарий", 168}});
    dbgCommand->Columns()->GetColumn(3)->SetEndEllipsis(true);
    SetColumns(DBGridKx1, WeektimerDS,
               {{u"W", u"T", 30, true, Bold},
                {u"ID", u"", 30},
                {u"Hrs", u"Час", 30, true, UpDown},
                {u"Min", u"Мин", 30, true, UpDown},
                {u"Sec", u"Сек", 30, true, UpDown},
                {u"Mo", u"Пн", 30},
                {u"Tu", u"Вт", 30},
                {u"We", u"Ср", 30},
                {u"Th", u"Чт", 30},
                {u"Fr", u"Пт", 30},
                {u"Sa", u"Сб", 30},
                {u"su", u"Вс", 30},
                {u"rem", u"Комментарий", 589, Fitted}});
    DBMemoKx3->SetDataSource(LinkTelsDS);
}

void TMainD::WireTableEvents() {
    TelMD->BeforePost = TDataSetNotifyEvent(this, &TMainD::TelMDBeforePost);
    TelMD->AfterPost = TDataSetNotifyEvent(this, &TMainD::TelMDAfterPost);
    TelMD->BeforeDelete = TDataSetNotifyEvent(this, &TMainD::TelMDBeforeDelete);

    MessageMD->BeforePost = TDataSetNotifyEvent(this, &TMainD::MessageMDBeforePost);
    MessageMD->AfterPost = TDataSetNotifyEvent(this, &TMainD::MessageMDAfterPost);
    MessageMD->BeforeDelete = TDataSetNotifyEvent(this, &TMainD::MessageMDBeforeDelete);
    MessageMD->BeforeScroll = TDataSetNotifyEvent(this, &TMainD::MessageMDBeforeScroll);
    MessageMD->AfterScroll = TDataSetNotifyEvent(this, &TMainD::MessageMDAfterScroll);
    MessageMD->BeforeClose = TDataSetNotifyEvent(this, &TMainD::MessageMDBeforeScroll);

    CommandMD->BeforePost = TDataSetNotifyEvent(this, &TMainD::CommandMDBeforePost);
    CommandMD->AfterPost = TDataSetNotifyEvent(this, &TMainD::CommandMDAfterPost);
    CommandMD->BeforeDelete = TDataSetNotifyEvent(this, &TMainD::CommandMDBeforeDelete);
    CommandMD->BeforeScroll = TDataSetNotifyEvent(this, &TMainD::CommandMDBeforeScroll);
    CommandMD->AfterScroll = TDataSetNotifyEvent(this, &TMainD::CommandMDAfterScroll);
    CommandMD->BeforeClose = TDataSetNotifyEvent(this, &TMainD::CommandMDBeforeScroll);

    WeektimerMD->BeforePost = TDataSetNotifyEvent(this, &TMainD::WeektimerMDBeforePost);
    WeektimerMD->AfterPost = TDataSetNotifyEvent(this, &TMainD::WeektimerMDAfterPost);
    WeektimerMD->BeforeDelete = TDataSetNotifyEvent(this, &TMainD::WeektimerMDBeforeDelete);
    for (TField* Id : {TelMD->FieldByName(u"TelID"), MessageMD->FieldByName(u"ID"), CommandMD->FieldByName(u"ID"),
                       WeektimerMD->FieldByName(u"ID")}) {
        Id->OnSetText = TFieldSetTextEvent(this, &TMainD::IdFieldSetText);
    }

    for (TMemTableKx* Checklist : {LinkTelsMD, LinkTels2MD, LinkTels3MD}) {
        Checklist->AfterPost = TDataSetNotifyEvent(this, &TMainD::LinkTelsMDAfterPost);
        Checklist->BeforeClose = TDataSetNotifyEvent(this, &TMainD::LinkTelsMDBeforeClose);
    }

    tsCommon->OnShow = TNotifyEvent(this, &TMainD::tsCommonShow);
    tsMessage->OnShow = TNotifyEvent(this, &TMainD::tsMessageShow);
    tsControl->OnShow = TNotifyEvent(this, &TMainD::tsControlShow);

    sbTelAdd->OnClick = TNotifyEvent(this, &TMainD::sbTelAddClick);
    sbTelDel->OnClick = TNotifyEvent(this, &TMainD::sbTelDelClick);
    sbMessageAdd->OnClick = TNotifyEvent(this, &TMainD::sbMessageAddClick);
    sbMessageDel->OnClick = TNotifyEvent(this, &TMainD::sbMessageDelClick);
    sbCommandAdd->OnClick = TNotifyEvent(this, &TMainD::sbCommandAddClick);
    sbCommandDel->OnClick = TNotifyEvent(this, &TMainD::sbCommandDelClick);
    sbWTimerAdd->OnClick = TNotifyEvent(this, &TMainD::sbWTimerAddClick);
    sbWTimerDel->OnClick = TNotifyEvent(this, &TMainD::sbWTimerDelClick);
}

} // namespace kx
