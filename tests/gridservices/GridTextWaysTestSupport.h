// GridTextWaysTestSupport.h: the ways a text reaches a cell of a data grid over a table of one record
// (test code only): the text import (8-bit or UTF-8, and UTF-16), the grid's paste, a text value of
// the interchange block, typed into the cell. Each says whether the user was asked (every question
// answered Yes, so the cell keeps its value), heard a beep or was shown an error.
#pragma once

#include "gridbase/InplaceEditKx.h"
#include "gridservices/DBGridKxClipboardActions.h"
#include "gridservices/DBGridKxImportKXDBIF.h"
#include "gridservices/DBGridKxKXDBIF.h"
#include "memtable/MemTableKx.h"
#include "platform/ui/Clipboard.h"
#include "platform/ui/Forms.h"
#include "tests/gridservices/GridServicesTestSupport.h"

#include <functional>
#include <vector>

namespace kx::test {

struct TGridTextWay {
    const char* Name;
    // Gives Text to the cell of the grid's column Column and posts; true when the user was asked or
    // heard a beep.
    std::function<bool(const String& Text, int Column)> Give;
};

// A cell of tab-separated text: quoted, so that line breaks and TABs stay in it.
inline String QuotedCell(const String& Text) {
    String Cell = u"\"";
    for (const Char C : Text) {
        Cell += C == u'"' ? String(u"\"\"") : String(1, C);
    }
    return Cell + u"\"";
}

// The fixture answers the questions; Grid shows Table, whose one record each way writes.
class GridTextWaysFixture : public GridServicesFixture {
protected:
    // Runs Import on the column's cell of the one record, every question answered Yes (the cell
    // keeps its value); true when a question came.
    bool Through(TTestDBGridKx* Grid, TMemTableKx* Table, int Column, const std::function<void()>& Import) {
        Table->First();
        Grid->SetSelectedIndex(Column);
        AnswerBoxes({'Y', 'Y'});
        Import();
        EXPECT_EQ(Table->RecordCount(), 1) << "one cell, one record";
        return !BoxTexts.empty();
    }

    std::vector<TGridTextWay> GridTextWays(TTestDBGridKx* Grid, TMemTableKx* Table) {
        const auto Import = [Grid](const TClassRef& Class, const TBytes& Bytes) {
            TOwnedPtr<TBytesStream> Stream(New<TBytesStream>(Bytes));
            ImportGridFromStream(Class, Grid, *Stream, false);
        };
        return {
            {"text import",
             [=, this](const String& Text, int Column) {
                 const std::string Utf8Text = "\xEF\xBB\xBF" + Utf8(QuotedCell(Text));
                 return Through(Grid, Table, Column,
                                [&] { Import(TDBGridKxImportAsText::StaticClass(), AnsiBytes(Utf8Text)); });
             }},
            {"Unicode text import",
             [=, this](const String& Text, int Column) {
                 return Through(Grid, Table, Column, [&] {
                     Import(TDBGridKxImportAsUnicodeText::StaticClass(), Utf16Bytes(QuotedCell(Text)));
                 });
             }},
            {"grid paste",
             [=, this](const String& Text, int Column) {
                 Clipboard()->SetAsText(QuotedCell(Text));
                 return Through(Grid, Table, Column, [&] { PasteClipboardToGrid(Grid, false); });
             }},
            {"interchange block",
             [=, this](const String& Text, int Column) {
                 // The head for one column, the text value, the end.
                 TOwnedPtr<TBytesStream> Block(New<TBytesStream>(TBytes{}));
                 const Byte Head[] = {'K', 'X', 'D', 'B', 'I', 'F', 0, 1, 1, 0, 0, 0, 1, 0};
                 Block->WriteBuffer(Head, sizeof(Head));
                 WriteKXDBIFText(*Block, TKXDBIFValueTag::kvtWideString, Text);
                 const Byte End = 0;
                 Block->WriteBuffer(&End, 1);
                 return Through(Grid, Table, Column,
                                [&] { Import(TDBGridKxImportAsKXDBIF::StaticClass(), Block->Bytes()); });
             }},
            {"data grid cell typed",
             [=](const String& Text, int Column) {
                 // A digit starts the edit; the text then stands as it does when typing ends, past
                 // the keys' own filter, and is posted.
                 Table->First();
                 Grid->SetSelectedIndex(Column);
                 Grid->SetFocus();
                 Grid->ShowCellEditor();
                 Application()->ProcessMessages();
                 TInplaceEdit* E = Grid->InplaceEditor();
                 E->SelectAll();
                 HeadlessBackend().TypeText(u"0");
                 Application()->ProcessMessages();
                 const int Beeps = HeadlessBackend().BeepCount();
                 E->SetText(Text);
                 bool Raised = false;
                 try {
                     Table->Post();
                 } catch (const Exception& Error) {
                     // A beep and a silent end, or the field's error, which the error box shows.
                     Raised = dynamic_cast<const EAbort*>(&Error) == nullptr;
                     EXPECT_TRUE(E->Visible()) << "the cell was left";
                     Table->Cancel();
                 }
                 Grid->HideCellEditor();
                 return Raised || HeadlessBackend().BeepCount() != Beeps;
             }},
        };
    }
};

} // namespace kx::test
