// DBEditPages.cpp: see the header. Real boxes on a form, put into their states the way a user
// would (focus, the mouse entering), one page per frame kind so that one box can hold the focus.
#include "DBEditPages.h"

#include "FoundationPages.h"

#include "editors/DBEditKx.h"

#include "memtable/MTDataStructKx.h"
#include "memtable/MemTableDataKx.h"
#include "memtable/MemTableKx.h"

#include "platform/db/DataLink.h"
#include "platform/graphics/GraphicsObjects.h"
#include "platform/ui/Forms.h"
#include "platform/ui/Messages.h"
#include "platform/ui/StdCtrls.h"

#include <string>

namespace kx {
namespace {

// A table of a required integer ID and a Name, inserting a row whose ID is still empty.
TMemTableKx* MakeInsertingTable() {
    // Made without an owner, so DBEditPages frees it.
    TMemTableKx* Table = New<TMemTableKx>(nullptr);
    Table->SetOptions({mtoPersistentStructKx});
    TMTDataStructKx* Struct = Table->MemTableData()->DataStruct();
    auto* Id = Struct->CreateField<TMTNumericDataFieldKx>();
    Id->SetFieldName(u"ID");
    Id->SetNumericDataType(fdtIntegerKx);
    Id->SetRequired(true);
    auto* Name = Struct->CreateField<TMTStringDataFieldKx>();
    Name->SetFieldName(u"Name");
    Name->SetSize(20);
    Table->Open();
    // Leaves the table in insert mode. The row is never posted, so the required ID stays empty for
    // as long as both pages need it.
    Table->Append();
    return Table;
}

void Label(TForm* Form, int Y, const String& Text) {
    TLabel* L = New<TLabel>(Form);
    L->SetParent(Form);
    L->SetLeft(10);
    // The label sits 4 pixels lower than the box, which brings its text level with the text in the
    // 21-pixel box.
    L->SetTop(Y + 4);
    L->SetCaption(Text);
}

TDBEditKx* PutBox(TForm* Form, int Y, bool Flat, const String& Caption, const String& Text) {
    Label(Form, Y, Caption);
    TDBEditKx* Box = New<TDBEditKx>(Form);
    Box->SetParent(Form);
    Box->SetBounds(120, Y, 170, 21);
    Box->SetFlat(Flat);
    // Without this, taking the focus would select the whole text and hide the caret position that
    // Page sets.
    Box->SetAutoSelect(false);
    Box->SetText(Text);
    return Box;
}

// Builds, saves and frees one form. Source is only borrowed: both pages bind to it in turn, and
// the caller frees it after the second.
void Page(const char* File, bool Flat, TDataSource* Source) {
    TForm* Form = New<TForm>(nullptr);
    Form->SetCaption(Flat ? u"TDBEditKx, flat" : u"TDBEditKx, 3-D");
    Form->SetFormBorderStyle(bsSingle);
    Form->SetBounds(40, 40, 320, 250);
    Form->Font()->SetName(u"Tahoma");
    Form->Font()->SetHeight(-11);
    Form->SetColor(clBtnFace);
    PutBox(Form, 10, Flat, u"unfocused", u"SMS.INI");
    TDBEditKx* Focused = PutBox(Form, 38, Flat, u"focused", u"Баланс: 125,00");
    TDBEditKx* Hovered = PutBox(Form, 66, Flat, u"hovered", u"*100#");
    TDBEditKx* Right = PutBox(Form, 94, Flat, u"right-aligned", u"1 234,50");
    Right->SetAlignment(taRightJustify);
    TDBEditKx* ReadOnly = PutBox(Form, 122, Flat, u"read-only", u"/home/user/sms.ini");
    ReadOnly->SetReadOnly(true);
    TDBEditKx* Always = PutBox(Form, 150, Flat, u"always border", u"+79001234567");
    Always->SetAlwaysShowBorder(true);
    TDBEditKx* Required = PutBox(Form, 178, Flat, u"required, empty", String());
    // Once bound, the box shows the field's value instead of the text it was given. ID is empty in
    // the row being inserted, so the box is empty and its required mark has something to warn
    // about.
    Required->SetDataSource(Source);
    Required->SetDataField(u"ID");
    Required->SetHighlightRequired(true);
    Form->Show();
    Application()->ProcessMessages();
    Focused->SetFocus();
    // Puts the caret after the seventh character, which is the colon. It follows SetFocus so that
    // gaining the focus cannot move it again.
    Focused->SetSelStart(7);
    // The enter message is sent directly, so the box looks hovered wherever the real pointer is.
    // It is a different box from the focused one, which keeps the two states apart.
    Hovered->Perform(CM_MOUSEENTER, 0, 0);
    Form->Repaint();
    Application()->ProcessMessages();
    SaveWindow(Form->Handle(), File);
    Form->Free();
}

} // namespace

void DBEditPages(const char* Look) {
    TMemTableKx* Table = MakeInsertingTable();
    TDataSource* Source = New<TDataSource>(nullptr);
    Source->SetDataSet(Table);
    // The joined name is a temporary that lives until the call ends, so Page may use the pointer
    // but must not keep it.
    Page((std::string("dbedit-3d-") + Look + ".png").c_str(), false, Source);
    Page((std::string("dbedit-flat-") + Look + ".png").c_str(), true, Source);
    // The source refers to the table, so it goes first; the forms bound to it are already gone.
    Source->Free();
    Table->Free();
}

} // namespace kx
