// A bar's clipboard operations and its system pop-up menu. Pictures travel as pictures, every
// other value as its edit text; neither goes through the cell's value writer, as a paste is the
// user's direct change of the field, but a text goes through the one routine of every user's value.
// A list cell's text gives the key of the entry it names, as a paste into its editor does; lines
// are taken as the editor takes them.
#include "axisgrid/AxisBarKx.h"
#include "axisgrid/AxisGridRoutinesKx.h"
#include "axisgrid/DBAxisGridDefaultsKx.h"
#include "axisgrid/DBAxisGridKx.h"
#include "editors/FieldTextKx.h"
#include "editors/PasteTextKx.h"
#include "gridbase/GraphicProvidersKx.h"
#include "platform/classes/Stream.h"
#include "platform/db/DataSet.h"
#include "platform/db/Field.h"
#include "platform/db/FieldTypes.h"
#include "platform/graphics/Bitmap.h"
#include "platform/graphics/Graphic.h"
#include "platform/rtl/Variant.h"
#include "platform/ui/Clipboard.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/Menus.h"
#include "platform/ui/WinApi.h"

#include <memory>

namespace kx {

void TAxisBarKx::CopyValueToClipboard() {
    if (GetBarType() == ctGraphicData) {
        const std::unique_ptr<TPicture> Picture(CreatePictureFromBlobField(Field()));
        if (Picture != nullptr && Picture->Graphic() != nullptr) {
            Clipboard()->Assign(Picture.get());
        }
        return;
    }
    Clipboard()->SetAsText(EditText());
}

void TAxisBarKx::CutValueToClipboard() {
    CopyValueToClipboard();
    ClearValue();
}

bool TAxisBarKx::TakesClipboardContent() {
    TField* F = Field();
    if (F == nullptr) {
        return false;
    }
    TClipboard* Clip = Clipboard();
    if (GetBarType() == ctGraphicData) {
        return Clip->HasFormat(CF_BITMAP);
    }
    const bool HasText = Clip->HasFormat(CF_TEXT) || Clip->HasFormat(CF_OEMTEXT) || Clip->HasFormat(CF_UNICODETEXT);
    return HasText && CanModify(false);
}

// A clipboard the cell cannot take (a picture alone on a text cell, read as an empty text, would
// clear it) changes nothing and beeps.
void TAxisBarKx::PasteValueFromClipboard() {
    TField* F = Field();
    if (F == nullptr) {
        return;
    }
    if (!TakesClipboardContent()) {
        MessageBeep(0);
        return;
    }
    if (GetBarType() == ctGraphicData) {
        F->DataSet()->Edit();
        const std::unique_ptr<TPicture> Picture(New<TPicture>());
        Picture->Bitmap()->Assign(Clipboard());
        AssignGraphicToField(F, Picture->Graphic());
        return;
    }
    // The paste replaces the cell's value, as the grid's paste of one cell does: the line break a
    // copied row ends with is no part of it. A number reads the lines itself, as in the cell's
    // editor: joined, two numbers would read as one.
    const String Clip = Clipboard()->AsText();
    const bool Number = !StoresListKeys() && dynamic_cast<TNumericField*>(F) != nullptr;
    const String Pasted = Number ? Clip : PastedCellText(WithoutRowEnd(Clip), WordWrap());
    if (StoresListKeys()) {
        PasteListText(Pasted);
        return;
    }
    // Read as a paste into the cell is: a text the field would store as another value is refused.
    String Text;
    if (!GetPastedEditText(Pasted, Text)) {
        MessageBeep(0);
        return;
    }
    // A text the field would cut is refused before the record enters its edit.
    CheckFieldStoresTextKx(F, Text);
    F->DataSet()->Edit();
    WriteFieldTextKx(F, Text);
}

// The key of the entry the text names, found before the record enters its edit (the handler of
// texts not in the list may change the list); an empty text clears, one naming no entry beeps.
void TAxisBarKx::PasteListText(const String& Text) {
    Variant Key = Null();
    if (!Text.empty() && FindListKey(Text, Key) != TListTextNamesKx::One) {
        MessageBeep(0);
        return;
    }
    Field()->DataSet()->Edit();
    WriteFieldValue(Text, Key, false, false);
}

void TAxisBarKx::ClearValue() {
    TField* F = Field();
    if (F == nullptr) {
        return;
    }
    F->DataSet()->Edit();
    WriteFieldValueKx(F, Null());
}

void TAxisBarKx::LoadFromFileDialog() {
    TField* F = Field();
    if (GetBarType() != ctGraphicData || F == nullptr) {
        return;
    }
    const std::unique_ptr<TOpenDialog> Dialog(New<TOpenDialog>(nullptr));
    Dialog->SetTitle(u"Load Picture");
    Dialog->SetFilter(TPicture::GraphicFilter(TGraphic::StaticClass()));
    if (!Dialog->Execute() || Grid() == nullptr || !Grid()->DataLink()->Edit()) {
        return;
    }
    const std::unique_ptr<TPicture> Picture(New<TPicture>());
    Picture->LoadFromFile(Dialog->FileName());
    AssignGraphicToField(F, Picture->Graphic());
}

TPopupMenu* TAxisBarKx::GetPopupMenu() {
    return FPopupMenu != nullptr ? FPopupMenu : GetSystemPopupMenu();
}

TPopupMenu* TAxisBarKx::GetSystemPopupMenu() {
    if (FSystemPopupMenu == nullptr) {
        FSystemPopupMenu.reset(New<TPopupMenu>(nullptr));
    }
    FormSystemPopupMenu(FSystemPopupMenu.get());
    return FSystemPopupMenu.get();
}

void TAxisBarKx::FormSystemPopupMenu(TPopupMenu* APopupMenu) {
    APopupMenu->Items()->Clear();
    if (GlobalAxisGridCenter() != nullptr) {
        GlobalAxisGridCenter()->FormSystemPopupMenuForColumn(Grid(), this, APopupMenu);
    }
}

} // namespace kx
