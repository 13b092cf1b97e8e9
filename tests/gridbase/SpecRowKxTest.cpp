// Tests of the special row: splitting its cell text, following its owner's colour and font until
// set, change signals and assignment.
#include "gridbase/SpecRowKx.h"

#include "gridbase/KxLibVCL.h"
#include "platform/classes/Filer.h"
#include "platform/classes/Stream.h"
#include "platform/classes/TypInfo.h"
#include "platform/graphics/GraphicsObjects.h"
#include "platform/rtl/Unicode.h"
#include "platform/ui/PlatformInit.h"

#include <gtest/gtest.h>

namespace kx {
namespace {

struct SplitCase {
    const char16_t* Text;
    std::vector<String> Cells;
    const char* What;
};

// Whether an empty cell counts depends on a separator after it: \"a;;b\" gives three cells, \"a;\"
// gives one and the empty text gives none. Blanks are dropped at the start of the text but kept
// after a separator.
TEST(SpecRowKxCellsTest, CellsTextSplitsIntoCells) {
    const SplitCase Cases[] = {
        {u"a;b;\"c;d\"", {u"a", u"b", u"c;d"}, "a quoted cell keeps its separator"},
        {u"a; b", {u"a", u" b"}, "a space after the separator begins the next cell"},
        {u"  \t a b ;c", {u"a b ", u"c"}, "leading blanks go, inner and trailing spaces stay"},
        {u"\"say \"\"hi\"\"\";x", {u"say \"hi\"", u"x"}, "doubled quotes stand for one"},
        {u"a;\r\n\tb", {u"a", u"b"}, "control characters after a separator go"},
        {u"a\tb", {u"a", u"b"}, "a control character ends a cell"},
        {u"a;;b", {u"a", u"", u"b"}, "an empty cell between two separators"},
        {u"a;", {u"a"}, "a trailing separator adds no cell"},
        {u"\"open", {u"open"}, "an unclosed quote runs to the end"},
        {u"", {}, "nothing"},
    };
    for (const SplitCase& Case : Cases) {
        SCOPED_TRACE(Case.What);
        EXPECT_EQ(SplitSpecRowCells(Case.Text), Case.Cells);
    }
}

class SpecRowKxTest : public ::testing::Test {
protected:
    void SetUp() override {
        InitPlatform();
        Owner = New<TCustomControlKx>(nullptr);
        // The owner's colour and font are set before the row is made, so the values a fresh row
        // shows can be traced to the owner.
        Owner->SetColor(clWindow);
        Owner->Font()->SetName(u"DejaVu Sans");
        Row = New<TSpecRowKx>(Owner);
        Row->OnChanged = [this](TObject*) { ++Changes; };
    }
    void TearDown() override {
        // The row is freed before its owner. The other way round, the owner would free the row it
        // owns and leave Row pointing at freed memory.
        Row->Free();
        Owner->Free();
    }

    TCustomControlKx* Owner = nullptr;
    TSpecRowKx* Row = nullptr;
    int Changes = 0;
};

TEST_F(SpecRowKxTest, StartsWithTheDocumentedDefaults) {
    EXPECT_TRUE(Row->Value().IsNull());
    EXPECT_TRUE(Row->ShowIfNotInKeyList());
    EXPECT_FALSE(Row->Visible());
    // 32814 is 32768, the Alt flag of a shortcut, plus 46, the key code of Delete.
    EXPECT_EQ(Row->ShortCut(), 32814) << "Alt+Del";
    EXPECT_EQ(Row->GetOwner(), Owner);
    EXPECT_EQ(Changes, 0);
}

TEST_F(SpecRowKxTest, ColourAndFontFollowTheOwnerUntilSet) {
    EXPECT_EQ(Row->Color(), clWindow);
    Owner->SetColor(clYellow);
    EXPECT_EQ(Row->Color(), clYellow);
    EXPECT_EQ(Row->Font()->Name(), u"DejaVu Sans");
    Owner->Font()->SetName(u"Tahoma");
    EXPECT_EQ(Row->Font()->Name(), u"Tahoma") << "the copy is refreshed on reading";
    EXPECT_EQ(Changes, 0) << "following the owner is no change of the row";
    EXPECT_FALSE(Row->FontAssigned());

    Row->SetColor(clRed);
    // Reading Font first brings the copy up to date with the owner, so it holds Tahoma when the
    // size is set. That change detaches the whole font and not just its size, which is why the
    // name stays Tahoma when the owner's font changes below. The colour and the size make one
    // signal each, hence 2.
    Row->Font()->SetSize(14);
    EXPECT_EQ(Changes, 2);
    Owner->SetColor(clLime);
    Owner->Font()->SetName(u"DejaVu Sans");
    EXPECT_EQ(Row->Color(), clRed);
    EXPECT_EQ(Row->Font()->Name(), u"Tahoma");
    EXPECT_EQ(Row->Font()->Size(), 14);
}

TEST_F(SpecRowKxTest, SettingTheOwnersOwnColourStillDetachesIt) {
    // Setting the colour the row shows now must still stop it following the owner.
    Row->SetColor(clBlack);
    Owner->SetColor(clLime);
    EXPECT_EQ(Row->Color(), clBlack);
}

TEST_F(SpecRowKxTest, ARowWithoutAControlOwnerKeepsItsOwnColourAndFont) {
    // Free is the variable's name here, so the last line of the test calls the method Free on it.
    // Nothing owns this row, so the test must release it.
    TSpecRowKx* Free = New<TSpecRowKx>(nullptr);
    Free->SetColor(clAqua);
    EXPECT_EQ(Free->Color(), clAqua);
    Free->Font()->SetName(u"DejaVu Sans");
    EXPECT_EQ(Free->Font()->Name(), u"DejaVu Sans");
    Free->Free();
}

TEST_F(SpecRowKxTest, EffectiveChangesSignalOncePerBracket) {
    // These three setters repeat the values the row already has, so none of them signals.
    Row->SetValue(Null());
    Row->SetVisible(false);
    Row->SetCellsText(u"");
    EXPECT_EQ(Changes, 0);
    // Null and 0 are different values, so the first call is a change; the second repeats 0 and is
    // not. The count therefore ends at 1.
    Row->SetValue(Variant(0));
    Row->SetValue(Variant(0));
    EXPECT_EQ(Changes, 1);
    // Three real changes follow, but the count stays at 1 until EndUpdate, which signals once for
    // all of them.
    Row->BeginUpdate();
    Row->SetCellsText(u"x;y");
    Row->SetVisible(true);
    Row->SetShowIfNotInKeyList(false);
    EXPECT_EQ(Changes, 1);
    Row->EndUpdate();
    EXPECT_EQ(Changes, 2);
    EXPECT_EQ(Row->GetCellText(1), u"y");
    // The text \"x;y\" has cells 0 and 1. An index past the end or below zero gives an empty text
    // instead of failing.
    EXPECT_EQ(Row->GetCellText(2), u"");
    EXPECT_EQ(Row->GetCellText(-1), u"");
}

TEST_F(SpecRowKxTest, AssignCopiesTheEffectiveColourAndAChangedFont) {
    TSpecRowKx* Source = New<TSpecRowKx>(Owner);
    Source->SetCellsText(u"(none)");
    Source->SetValue(Variant(-1));
    Source->SetVisible(true);
    Source->SetShortCut(scCtrl | VK_DELETE);
    Source->SetShowIfNotInKeyList(false);
    // The source has no colour of its own and follows the owner, so its effective colour is yellow
    // when it is assigned.
    Owner->SetColor(clYellow);
    Row->Assign(Source);
    // Assign changes several properties of the row yet signals once.
    EXPECT_EQ(Changes, 1);
    EXPECT_EQ(Row->CellsText(), u"(none)");
    EXPECT_EQ(Row->Value(), Variant(-1));
    EXPECT_TRUE(Row->Visible());
    EXPECT_FALSE(Row->ShowIfNotInKeyList());
    EXPECT_EQ(Row->ShortCut(), scCtrl | VK_DELETE);
    EXPECT_TRUE(Row->ColorAssigned()) << "the source's effective colour becomes the row's own";
    Owner->SetColor(clLime);
    EXPECT_EQ(Row->Color(), clYellow);
    EXPECT_FALSE(Row->FontAssigned()) << "an unchanged font is not copied";

    // Changing the style makes the font the source's own, so this time Assign copies it.
    Source->Font()->SetStyle({fsBold});
    Row->Assign(Source);
    EXPECT_TRUE(Row->FontAssigned());
    EXPECT_TRUE(Row->Font()->Style().Contains(fsBold));
    Source->Free();
}

} // namespace
} // namespace kx

namespace kx {
namespace {

// A component that streams a special row as a nested property, as a lookup control does. (The
// platform's font publishes no properties yet, so a changed font does not travel.)
class TRowHolder : public TComponent {
public:
    // The class description is built on the first call and shared from then on. The property is
    // given only a getter, so a reader fills the row that is already there.
    static const TClassRef& StaticClass() {
        static const TClassRef Ref = TClassBuilder<TRowHolder>(u"TRowHolder", &TComponent::StaticClass())
                                         .ClassProp<TSpecRowKx>(u"SpecRow", &TRowHolder::SpecRow)
                                         .Build();
        return Ref;
    }
    const TClassRef& ClassType() const override { return StaticClass(); }
    void Create(TComponent* AOwner) override {
        TComponent::Create(AOwner);
        // The row is made together with its holder because SpecRow must return one as soon as
        // streaming asks for it.
        FRow.reset(New<TSpecRowKx>(this));
    }
    TSpecRowKx* SpecRow() const { return FRow.get(); }

private:
    TOwnedPtr<TSpecRowKx> FRow;
};

String StreamedText(TMemoryStream& Stream) {
    const auto* Bytes = static_cast<const char*>(Stream.Memory());
    // The length comes from the stream's size and not from a terminating zero, so zero bytes in
    // the data do not cut the text short.
    return Utf8ToUtf16(std::string(Bytes, Bytes + Stream.Size()));
}

TEST(SpecRowKxStreamTest, StoresWhatWasSetAndReadsItBack) {
    InitPlatform();
    TOwnedPtr<TRowHolder> Source(New<TRowHolder>(nullptr));
    TOwnedPtr<TMemoryStream> Plain(New<TMemoryStream>());
    WriteComponentToStream(*Plain, Source.get());
    const String PlainText = StreamedText(*Plain);
    // The search is for plain substrings in the whole stream, so a longer name that contains one
    // of these words would fail the check as well.
    for (const char16_t* Unstored : {u"Color", u"Value", u"ShortCut", u"Visible", u"ShowIfNotInKeyList"}) {
        EXPECT_EQ(PlainText.find(Unstored), String::npos) << Utf16ToUtf8(Unstored) << " has its default";
    }

    TSpecRowKx* Row = Source->SpecRow();
    // The text has letters outside ASCII and a quoted separator, so the round trip covers both
    // encoding and quoting. It splits into two cells, the second being a;b.
    Row->SetCellsText(u"(нет);\"a;b\"");
    Row->SetColor(clInfoBk);
    Row->SetValue(Variant(-1));
    Row->SetVisible(true);
    Row->SetShowIfNotInKeyList(false);
    Row->SetShortCut(scCtrl | VK_DELETE);
    TOwnedPtr<TMemoryStream> Full(New<TMemoryStream>());
    WriteComponentToStream(*Full, Source.get());
    TOwnedPtr<TRowHolder> Target(New<TRowHolder>(nullptr));
    // Writing leaves the position at the end of the stream; without the rewind there would be
    // nothing to read.
    Full->SetPosition(0);
    ReadComponentFromStream(*Full, Target.get());
    const TSpecRowKx* Read = Target->SpecRow();
    EXPECT_EQ(Read->CellsText(), Row->CellsText());
    EXPECT_EQ(Read->CellCount(), 2);
    EXPECT_TRUE(Read->ColorAssigned());
    EXPECT_EQ(Read->Color(), clInfoBk);
    EXPECT_EQ(Read->Value(), Variant(-1));
    EXPECT_TRUE(Read->Visible());
    EXPECT_FALSE(Read->ShowIfNotInKeyList());
    EXPECT_EQ(Read->ShortCut(), scCtrl | VK_DELETE);
}

} // namespace
} // namespace kx
