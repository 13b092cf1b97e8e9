// Tests of the grid-wide defaults (titles, lines, border), the shared default object with a
// column's system menu and the unit's start-up with its cursors.
#include "axisgrid/DBAxisGridDefaultsKx.h"
#include "platform/classes/Stream.h"
#include "platform/db/FieldTypes.h"
#include "platform/graphics/Bitmap.h"
#include "platform/rtl/Unicode.h"
#include "platform/ui/Clipboard.h"
#include "platform/ui/Cursors.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/Menus.h"
#include "tests/axisgrid/AxisGridTestSupport.h"

#include <memory>

namespace kx::test {
namespace {

std::vector<std::string> Captions(TPopupMenu* Menu) {
    std::vector<std::string> Result;
    for (int I = 0; I < Menu->Items()->Count(); ++I) {
        Result.push_back(Utf8(Menu->Items()->Items(I)->Caption()));
    }
    return Result;
}

class DefaultsFixture : public AxisGridFixture {
protected:
    void SetUp() override {
        AxisGridFixture::SetUp();
        InitDBAxisGridUnitKx();
        auto* Picture = Table->MemTableData()->DataStruct()->CreateField<TMTBlobDataFieldKx>();
        Picture->SetFieldName(u"Picture");
        Picture->SetBlobType(ftGraphic);
        OpenWithRows();
        Bind();
        Grid->SetDrawGraphicData(true);
        Grid->BeginLayout();
        Grid->AxisBars()->Clear();
        Bar = Grid->AxisBars()->Add();
        Bar->SetFieldName(u"Picture");
        Grid->EndLayout();
    }
    void PutBitmapOnClipboard() {
        const std::unique_ptr<TBitmap> Image(New<TBitmap>());
        Image->SetSize(4, 4);
        Clipboard()->Assign(Image.get());
    }
    void SetPicture() {
        const std::unique_ptr<TBitmap> Image(New<TBitmap>());
        Image->SetSize(4, 4);
        TMemoryStream Stream;
        Image->SaveToStream(Stream);
        Stream.Seek(0, soBeginning);
        Table->Edit();
        static_cast<TBlobField*>(Table->FieldByName(u"Picture"))->LoadFromStream(Stream);
        Table->Post();
    }

    TAxisBarKx* Bar = nullptr;
};

TEST_F(DefaultsFixture, TheSystemMenuOfAPictureColumnFollowsRightsClipboardAndValue) {
    ASSERT_EQ(Bar->GetBarType(), ctGraphicData);
    struct Case {
        const char* Name;
        bool ReadOnly;
        bool Bitmap;
        bool Value;
        std::vector<std::string> Expected;
    };
    const Case Cases[] = {
        {"read-only, null", true, true, false, {"Copy", "-"}},
        {"read-only, set", true, false, true, {"Copy", "-", "Save..."}},
        {"modifiable, no bitmap, null", false, false, false, {"Cut", "Copy", "Delete", "-", "Load..."}},
        {"modifiable, bitmap, set", false, true, true, {"Cut", "Copy", "Paste", "Delete", "-", "Load...", "Save..."}},
    };
    for (const Case& C : Cases) {
        SCOPED_TRACE(C.Name);
        Bar->SetReadOnly(C.ReadOnly);
        if (C.Bitmap) {
            PutBitmapOnClipboard();
        } else {
            Clipboard()->SetAsText(u"text only");
        }
        if (C.Value) {
            SetPicture();
        } else {
            Table->Edit();
            Table->FieldByName(u"Picture")->Clear();
            Table->Post();
        }
        EXPECT_EQ(Captions(Bar->GetPopupMenu()), C.Expected);
        auto* Item = dynamic_cast<TAxisBarKxMenuItem*>(Bar->GetSystemPopupMenu()->Items()->Items(0));
        ASSERT_NE(Item, nullptr);
        EXPECT_EQ(Item->AxisBar, Bar);
    }
}

TEST_F(DefaultsFixture, MenuItemsActOnTheBar) {
    Bar->SetReadOnly(false);
    SetPicture();
    TPopupMenu* Menu = Bar->GetPopupMenu();
    Clipboard()->SetAsText(u"");
    Menu->Items()->Find(u"Copy")->Click();
    EXPECT_TRUE(Clipboard()->HasFormat(CF_BITMAP)) << "a picture column copies its picture";
    Menu = Bar->GetPopupMenu();
    Menu->Items()->Find(u"Delete")->Click();
    EXPECT_TRUE(Table->FieldByName(u"Picture")->IsNull());
    Table->Post();
    PutBitmapOnClipboard();
    Menu = Bar->GetPopupMenu();
    Menu->Items()->Find(u"Paste")->Click();
    EXPECT_FALSE(Table->FieldByName(u"Picture")->IsNull()) << "the clipboard's bitmap was pasted";
    Table->Cancel();
}

TEST_F(DefaultsFixture, LoadPictureReadsTheChosenFileIntoTheField) {
    const String Path = Utf8ToUtf16(::testing::TempDir() + "kx_axisgrid_load_picture.bmp");
    {
        const std::unique_ptr<TBitmap> Image(New<TBitmap>());
        Image->SetSize(5, 3);
        Image->SaveToFile(Path);
    }
    String Title;
    TOpenDialogHook Old = SetOpenDialogHook([&](TOpenDialog& Dialog) {
        Title = Dialog.Title();
        Dialog.SetFileName(Path);
        return true;
    });
    Bar->LoadFromFileDialog();
    SetOpenDialogHook(Old);
    EXPECT_EQ(Title, u"Load Picture");
    EXPECT_FALSE(Table->FieldByName(u"Picture")->IsNull());
    Table->Cancel();
}

TEST_F(DefaultsFixture, TitleDefaultsCopyOnlyAssignedValues) {
    TAxisBarCaptionDefValuesKx* Dest = Grid->AxisBarDefValues()->Title();
    EXPECT_EQ(Dest->Alignment(), Grid->DefaultTitleAlignment()) << "an unset alignment follows the grid";
    Dest->SetAlignment(taRightJustify);
    const std::unique_ptr<TAxisBarCaptionDefValuesKx> Src(New<TAxisBarCaptionDefValuesKx>(nullptr));
    Src->SetColor(clRed);
    Src->SetTitleButton(true);
    Dest->Assign(Src.get());
    EXPECT_EQ(Dest->Color(), clRed);
    EXPECT_EQ(Dest->Alignment(), taRightJustify) << "the source had no alignment assigned";
    EXPECT_TRUE(Dest->TitleButton());
    EXPECT_TRUE(Dest->AssignedValues().Contains(cvdpTitleColorKx));
}

// Data lines off by default, the classic scheme.
class TTestLineParams : public TDBAxisGridLineParamsKx {
public:
    bool DefaultDataHorzLines() override { return false; }
    bool DefaultDataVertLines() override { return false; }
};

TEST_F(DefaultsFixture, HorizontalLinesRebuildTheLayoutVerticalOnesOnlyRepaint) {
    const std::unique_ptr<TDBAxisGridLineParamsKx> Base(New<TDBAxisGridLineParamsKx>(Grid));
    EXPECT_EQ(MessageOf([&] { Base->DataHorzLines(); }), u"Realize DefaultDataHorzLines in an inherited class");

    const std::unique_ptr<TTestLineParams> Lines(New<TTestLineParams>(Grid));
    const int Before = Grid->Rebuilds;
    Lines->SetDataVertLines(true);
    EXPECT_TRUE(Lines->DataVertLinesStored());
    Lines->SetDataVertLinesStored(false);
    EXPECT_FALSE(Lines->DataVertLines()) << "back to the default";
    EXPECT_EQ(Grid->Rebuilds, Before);
    Lines->SetDataHorzLines(true);
    EXPECT_TRUE(Lines->DataHorzLines());
    EXPECT_GT(Grid->Rebuilds, Before);
    const int AfterSet = Grid->Rebuilds;
    Lines->SetDataHorzLinesStored(false);
    EXPECT_FALSE(Lines->DataHorzLines());
    EXPECT_GT(Grid->Rebuilds, AfterSet);
}

TEST_F(DefaultsFixture, TheBorderIsDrawnByTheGridOnlyWhenItDiffersFromThePlainOne) {
    struct Case {
        const char* Name;
        bool Flat;
        bool Ctl3D;
        TColor Color;
        TEdgeBorders Sides;
        bool Expected;
    };
    const TEdgeBorders All{ebLeft, ebTop, ebRight, ebBottom};
    const Case Cases[] = {
        {"flat, plain", true, false, clDefault, All, false},
        {"flat, 3D", true, true, clDefault, All, true},
        {"flat, coloured", true, false, clRed, All, true},
        {"flat, three sides", true, false, clDefault, TEdgeBorders{ebLeft, ebTop, ebRight}, true},
        {"not flat, coloured", false, true, clRed, TEdgeBorders{ebTop}, false},
    };
    for (const Case& C : Cases) {
        SCOPED_TRACE(C.Name);
        const std::unique_ptr<TControlBorderKx> Border(New<TControlBorderKx>(Grid));
        Grid->SetFlat(C.Flat);
        Grid->SetCtl3D(C.Ctl3D);
        Border->SetColor(C.Color);
        Border->SetEdgeBorders(C.Sides);
        EXPECT_EQ(Border->DefaultExtendedDraw(), C.Expected);
        EXPECT_EQ(Border->ExtendedDraw(), C.Expected);
    }
    const std::unique_ptr<TControlBorderKx> Border(New<TControlBorderKx>(Grid));
    Grid->SetFlat(true);
    Grid->SetCtl3D(false);
    Border->SetExtendedDraw(false);
    Border->SetColor(clRed);
    EXPECT_FALSE(Border->ExtendedDraw()) << "an explicit value holds";
    Border->SetExtendedDrawStored(false);
    EXPECT_TRUE(Border->ExtendedDraw());
}

TEST_F(DefaultsFixture, StartUpMakesTheSharedObjectAndTheThreeCursors) {
    ASSERT_NE(GlobalAxisGridCenter(), nullptr);
    const TPoint HotSpots[3] = {{15, 19}, {19, 16}, {0, 4}};
    const TCursor Slots[3] = {crDownCursorKx, crRightCursorKx, crLeftCursorKx};
    for (int I = 0; I < 3; ++I) {
        SCOPED_TRACE(I);
        const HCURSOR Handle = DBAxisGridCursorKx(I);
        ASSERT_NE(Handle, 0);
        TBitmap Image;
        TPoint HotSpot;
        ASSERT_TRUE(GetCursorImage(Handle, Image, HotSpot));
        EXPECT_EQ(Image.Width(), 32);
        EXPECT_EQ(Image.Height(), 32);
        EXPECT_EQ(HotSpot, HotSpots[I]);
        EXPECT_EQ(Screen()->Cursors(Slots[I]), Handle);
    }
    TDBAxisGridKxCenter* Center = GlobalAxisGridCenter();
    InitDBAxisGridUnitKx();
    EXPECT_EQ(GlobalAxisGridCenter(), Center) << "a second start-up makes nothing new";
}

} // namespace
} // namespace kx::test
