// DBEditKxPasteTest.cpp: a paste that brings no text, in every kind of data-aware box: the plain box,
// the masked date and date-time boxes, the unmasked date box, the number box, the memo, the combo box
// and the rich-text box, over the fixture's table.
#include "EditorsTestSupport.h"

#include "editors/DBComboBoxKx.h"
#include "editors/DBDateTimeEditKx.h"
#include "editors/DBMemoKx.h"
#include "editors/DBNumberEditKx.h"
#include "editors/DBRichEditKx.h"
#include "gridbase/LibManagerKx.h"
#include "platform/graphics/Bitmap.h"
#include "platform/ui/Clipboard.h"
#include "platform/ui/Mask.h"
#include "platform/ui/Messages.h"

#include <memory>
#include <optional>
#include <string>

namespace kx::test {
namespace {

enum class TBoxKind { Plain, MaskedDate, MaskedDateTime, UnmaskedDate, Number, Memo, Combo, RichText };
enum class TClip { PictureAlone, NoOwner, HtmlOnly, EmptyText, BlankPicture };
enum class TSel { All, Part, None };

const char* BoxName(TBoxKind Kind) {
    constexpr const char* Names[] = {"plain", "masked date", "masked date-time", "unmasked date", "number",
                                     "memo",  "combo",       "rich text"};
    return Names[static_cast<int>(Kind)];
}

const char* ClipName(TClip Clip) {
    constexpr const char* Names[] = {"a picture alone", "no owner", "text/html only", "an empty text",
                                     "the mask's blank picture"};
    return Names[static_cast<int>(Clip)];
}

const char* SelName(TSel Sel) {
    constexpr const char* Names[] = {"all selected", "part selected", "nothing selected"};
    return Names[static_cast<int>(Sel)];
}

class DBEditKxPasteTest : public EditorsFixture {
protected:
    void SetUp() override {
        Settings.emplace(DottedDateSettings());
        EditorsFixture::SetUp();
        InitToolCtrlsKxUnit();
        Other = PutBox(150);
        Table->Edit();
        Table->FieldByName(u"Stamp")->SetAsDateTime(EncodeDateTime(2023, 3, 15, 10, 20, 30, 500));
        Table->Post();
    }
    void TearDown() override {
        EditorsFixture::TearDown();
        DoneToolCtrlsKxUnit();
        Settings.reset();
    }

    static const char16_t* FieldOf(TBoxKind Kind) {
        switch (Kind) {
        case TBoxKind::MaskedDate:
        case TBoxKind::MaskedDateTime:
        case TBoxKind::UnmaskedDate:
            return u"Stamp";
        case TBoxKind::Number:
            return u"Amount";
        case TBoxKind::Memo:
            return u"Note";
        default:
            return u"Name";
        }
    }

    // The box on the form, bound to its field; the blank picture of a masked box in Blank.
    TWinControl* PutKind(TBoxKind Kind) {
        TWinControl* Box = nullptr;
        switch (Kind) {
        case TBoxKind::MaskedDate:
        case TBoxKind::MaskedDateTime:
        case TBoxKind::UnmaskedDate: {
            auto* Date = Bound(New<TDBDateTimeEditKx>(Form), Kind);
            Date->SetKind(Kind == TBoxKind::MaskedDate ? dtkDateKx : dtkDateTimeKx);
            if (Kind == TBoxKind::UnmaskedDate) {
                Date->SetEditFormat(String());
            }
            Box = Date;
            break;
        }
        case TBoxKind::Number:
            Box = Bound(New<TDBNumberEditKx>(Form), Kind);
            break;
        case TBoxKind::Memo:
            Box = Bound(New<TDBMemoKx>(Form), Kind);
            break;
        case TBoxKind::Combo:
            Box = Bound(New<TDBComboBoxKx>(Form), Kind);
            break;
        case TBoxKind::RichText:
            Box = Bound(New<TDBRichEditKx>(Form), Kind);
            break;
        case TBoxKind::Plain:
            Box = Bound(New<TDBEditKx>(Form), Kind);
            break;
        }
        Box->SetParent(Form);
        Box->SetBounds(10, 10, 200, 60);
        return Box;
    }
    template <class TBox> TBox* Bound(TBox* Box, TBoxKind Kind) {
        Box->SetDataSource(Source);
        Box->SetDataField(FieldOf(Kind));
        return Box;
    }

    static void PutOnClipboard(TClip Clip, const String& Blank) {
        Clipboard()->Clear();
        switch (Clip) {
        case TClip::PictureAlone: {
            const std::unique_ptr<TBitmap> Image(New<TBitmap>());
            Image->SetSize(4, 4);
            Clipboard()->Assign(Image.get());
            break;
        }
        case TClip::NoOwner:
            break;
        case TClip::HtmlOnly: {
            const std::string Html = "<b>abc</b>";
            Clipboard()->SetAsData(RegisterClipboardFormat(u"text/html"), TBytes(Html.begin(), Html.end()));
            break;
        }
        case TClip::EmptyText:
            Clipboard()->SetAsText(String());
            break;
        case TClip::BlankPicture:
            Clipboard()->SetAsText(Blank);
            break;
        }
    }

    static void SelectIn(TWinControl* Box, TSel Sel) {
        auto* Edit = dynamic_cast<TCustomEdit*>(Box);
        const int Length = static_cast<int>(Box->Perform(WM_GETTEXTLENGTH, 0, 0));
        const int Start = Sel == TSel::Part ? 1 : Sel == TSel::All ? 0 : Length;
        const int Count = Sel == TSel::Part ? 2 : Sel == TSel::All ? Length : 0;
        if (Edit != nullptr) {
            Edit->SetSelStart(Start);
            Edit->SetSelLength(Count);
            return;
        }
        SendMessage(Box->Handle(), EM_SETSEL, static_cast<WPARAM>(Start), Start + Count);
    }

    // The moment to the millisecond, a text, a number: Null only as Null.
    static bool Same(const Variant& A, const Variant& B) {
        if (VarIsNull(A) || VarIsNull(B)) {
            return VarIsNull(A) && VarIsNull(B);
        }
        return VarCompareValue(A, B) == TVariantRelationship::vrEqual;
    }

    std::optional<TFormatSettingsScope> Settings;
    TDBEditKx* Other = nullptr;
};

// Regression: a paste that brought no text (a picture alone, a clipboard without an owner or with
// text/html alone, an empty text) went to the edit's paste, which put the clipboard's text, empty,
// over the selection: a selected value went without a beep and leaving stored the rest, an empty
// text on all selected. The masked boxes cleared the field on a paste of their own blank picture.
// Each such paste beeps once and the field keeps its value, whatever is selected.
TEST_F(DBEditKxPasteTest, APasteThatBringsNoTextBeepsAndTheFieldKeepsItsValue) {
    constexpr TBoxKind Boxes[] = {TBoxKind::Plain,        TBoxKind::MaskedDate, TBoxKind::MaskedDateTime,
                                  TBoxKind::UnmaskedDate, TBoxKind::Number,     TBoxKind::Memo,
                                  TBoxKind::Combo,        TBoxKind::RichText};
    for (const TBoxKind Kind : Boxes) {
        TWinControl* Box = PutKind(Kind);
        const auto* Masked = dynamic_cast<TCustomMaskEdit*>(Box);
        const bool HasMask = Masked != nullptr && Masked->IsMasked();
        const String Blank = HasMask ? FormatMaskText(Masked->EditMask(), String()) : String();
        for (const TClip Clip :
             {TClip::PictureAlone, TClip::NoOwner, TClip::HtmlOnly, TClip::EmptyText, TClip::BlankPicture}) {
            // The blank picture is a box's own only where it has a mask.
            if (Clip == TClip::BlankPicture && !HasMask) {
                continue;
            }
            for (const TSel Sel : {TSel::All, TSel::Part, TSel::None}) {
                SCOPED_TRACE(std::string(BoxName(Kind)) + ", " + ClipName(Clip) + ", " + SelName(Sel));
                TField* Field = Table->FieldByName(FieldOf(Kind));
                const Variant Held = Field->Value();
                Focus(Box);
                SelectIn(Box, Sel);
                PutOnClipboard(Clip, Blank);
                const int Beeps = HeadlessBackend().BeepCount();
                Box->Perform(WM_PASTE, 0, 0);
                EXPECT_EQ(HeadlessBackend().BeepCount(), Beeps + 1);
                Focus(Other);
                if (Table->State() != dsBrowse) {
                    Table->Post();
                }
                EXPECT_EQ(HeadlessBackend().BeepCount(), Beeps + 1) << "leaving tells nothing more";
                EXPECT_TRUE(Same(Field->Value(), Held))
                    << Utf16ToUtf8(VarToStrSafe(Field->Value())) << " for " << Utf16ToUtf8(VarToStrSafe(Held));
            }
        }
        Box->Free();
    }
    EXPECT_TRUE(Errors.empty());
}

} // namespace
} // namespace kx::test
