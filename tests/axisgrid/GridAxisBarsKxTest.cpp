// Tests of the bar collection (state, customizing, FindBarByName, Assign, notices) and of the
// component-stream round trip of a customized grid's bars.
#include "axisgrid/AxisBarKx.h"

#include "platform/classes/Filer.h"
#include "platform/classes/Stream.h"
#include "platform/classes/Strings.h"
#include "platform/graphics/GraphicsObjects.h"
#include "tests/axisgrid/AxisGridTestSupport.h"

#include <functional>

namespace kx::test {
namespace {

using BarNames = std::vector<std::string>;

// The collection is created with a null grid, so no field list takes part and the answers come
// from the bars alone. The state is read from the bar at index 0: Add followed by AddUnstored
// counts as customized, although the last bar is an unstored one.
TEST(GridAxisBars, TheStateFollowsTheFirstBar) {
    InitPlatform();
    TOwnedPtr<TGridAxisBarsKx> Bars(New<TGridAxisBarsKx>(nullptr, TAxisBarKx::StaticClass()));
    EXPECT_EQ(Bars->State(), csDefault) << "empty";
    Bars->AddUnstored();
    EXPECT_EQ(Bars->State(), csDefault) << "made for a field";
    Bars->Clear();
    Bars->Add();
    Bars->AddUnstored();
    EXPECT_EQ(Bars->State(), csCustomized) << "the first bar is stored";
    EXPECT_FALSE(Bars->FollowsDataSetFields());
    EXPECT_TRUE(Bars->KeepsOneBar());
    Bars->AddAllBars(true);
    EXPECT_EQ(Bars->Count(), 0) << "without a grid only clearing happens";
    // The collection is empty by now, and an index past its end raises an exception instead of
    // giving back null.
    EXPECT_THROW(Bars->GetAxisBar(5), Exception);
}

TEST_F(AxisGridFixture, CustomizingMakesOneStoredBarPerFieldInFieldOrder) {
    OpenWithRows();
    // One of the five fields is hidden before binding, which separates the two ways of making
    // bars: the default layout shows four bars, while customizing lists all five fields.
    Table->FieldByName(u"Name")->SetVisible(false);
    Bind();
    ASSERT_EQ(Grid->AxisBars()->State(), csDefault);
    ASSERT_EQ(Grid->AxisBars()->Count(), 4);
    // Counting restarts here so that the rebuilds caused by opening and binding stay out of the
    // figure checked after SetState.
    Grid->Rebuilds = 0;
    Grid->AxisBars()->SetState(csCustomized);
    EXPECT_EQ(Grid->Rebuilds, 1);
    EXPECT_EQ(BarFieldNames(Grid), (BarNames{"Id", "Name", "Code", "Active", "City"})) << "hidden fields too";
    for (int I = 0; I < 5; ++I) {
        EXPECT_TRUE(Grid->AxisBars()->GetAxisBar(I)->Stored()) << I;
    }
    // The pointer is kept because equal field names would not reveal bars that had been thrown
    // away and made again.
    TAxisBarKx* First = Grid->AxisBars()->GetAxisBar(0);
    Grid->AxisBars()->SetState(csCustomized);
    EXPECT_EQ(Grid->AxisBars()->GetAxisBar(0), First) << "already customized: nothing happens";

    // Returning to the default state only empties the collection. The bars for the visible fields
    // appear with the next layout pass, so the count goes from 5 to 0 and then to 4.
    Grid->AxisBars()->SetState(csDefault);
    EXPECT_EQ(Grid->AxisBars()->Count(), 0);
    Grid->LayoutChangedNotify();
    EXPECT_EQ(BarFieldNames(Grid), (BarNames{"Id", "Code", "Active", "City"}));
}

// The name looked up is "Column_", the bar's index, "_" and its field name. It is matched against
// the present position, so a name kept from before a move stops working.
TEST_F(AxisGridFixture, FindBarByNameUsesTheCurrentIndex) {
    OpenWithRows();
    Bind();
    Grid->AxisBars()->SetState(csCustomized);
    TAxisBarKx* Code = Grid->AxisBars()->GetAxisBar(2);
    EXPECT_EQ(Grid->AxisBars()->FindBarByName(u"Column_2_Code"), Code);
    EXPECT_EQ(Grid->AxisBars()->FindBarByName(u"Column_2_code"), nullptr) << "case counts";
    // The order Id, Name, Code becomes Code, Id, Name. Index 2 now belongs to Name, so
    // "Column_2_Code" fits no bar and the same bar answers to "Column_0_Code".
    Code->SetIndex(0);
    EXPECT_EQ(Grid->AxisBars()->FindBarByName(u"Column_2_Code"), nullptr);
    EXPECT_EQ(Grid->AxisBars()->FindBarByName(u"Column_0_Code"), Code);
    EXPECT_EQ(Table->Fields()[0]->FieldName(), u"Id") << "customized bars do not move fields";
}

TEST_F(AxisGridFixture, CheckItemInListKnowsOnlyItsOwnBars) {
    TTestAxisGrid* Other = NewGrid();
    TAxisBarKx* Mine = Grid->AxisBars()->Add();
    TAxisBarKx* Theirs = Other->AxisBars()->Add();
    EXPECT_TRUE(Grid->AxisBars()->CheckItemInList(Mine));
    EXPECT_FALSE(Grid->AxisBars()->CheckItemInList(Theirs));
    EXPECT_EQ(Grid->AxisBars()->GetOwner(), Grid);
    // GetOwner normally gives the grid; setting another object on the grid redirects it. The
    // drop-down box belongs to a bar of this same collection, so the owner can be something inside
    // a bar.
    Grid->SetAxisBarOwner(Mine->DropDownBox());
    EXPECT_EQ(Grid->AxisBars()->GetOwner(), Mine->DropDownBox());
    // The redirection is undone before the test ends, so the collection is not left naming the box
    // as its owner.
    Grid->SetAxisBarOwner(nullptr);
}

TEST_F(AxisGridFixture, AssigningACollectionRebuildsOnceAtTheEnd) {
    OpenWithRows();
    Bind();
    TTestAxisGrid* Other = NewGrid();
    Bind(Other);
    // Between Clear and the first Add the collection is empty and therefore in the default state,
    // where a layout pass would fill it with one bar per visible field. The bracket keeps the
    // whole exchange together until both stored bars are in.
    Other->BeginLayout();
    Other->AxisBars()->Clear();
    Other->AxisBars()->Add()->SetFieldName(u"City");
    Other->AxisBars()->Add()->SetFieldName(u"Id");
    Other->EndLayout();
    // Assigning removes four or more field bars and adds two, yet the grid may rebuild just once.
    // Setting the counter to zero leaves only that assignment to be counted.
    Grid->Rebuilds = 0;
    Grid->SetAxisBars(Other->AxisBars());
    EXPECT_EQ(Grid->Rebuilds, 1);
    EXPECT_EQ(BarFieldNames(Grid), (BarNames{"City", "Id"}));
}

// Records the collection's list notices and the grid's removal hook.
class TRecordingBars : public TGridAxisBarsKx {
public:
    static const TClassRef& StaticClass() {
        static const TClassRef Ref = MakeClassRef<TRecordingBars>(u"TRecordingBars", &TGridAxisBarsKx::StaticClass());
        return Ref;
    }
    const TClassRef& ClassType() const override { return StaticClass(); }
    // The base method is not called, so recording takes the place of its handling. The kinds seen
    // in these tests are 0 for an added bar, 1 for a removed one and 2 for a moved one.
    void BarsListChanged(TAxisBarKx* Bar, int Kind) override { Kinds.push_back(Kind); }
    std::vector<int> Kinds;
    std::vector<TCollectionItem*> Updated; // nullptr: all bars

protected:
    // Each notice is stored with its argument, which tells a change of a single bar from a change
    // of them all.
    void Update(TCollectionItem* Item) override { Updated.push_back(Item); }
};

class TRecordingGrid : public TTestAxisGrid {
public:
    // The grid obtains its collection through this method, and the static_casts to TRecordingBars
    // in the tests below are valid only because of it.
    TGridAxisBarsKx* NewAxisBars() override { return New<TRecordingBars>(this, TAxisBarKx::StaticClass()); }
    void DataCellHook(TAxisBarKx* Bar) override { ++Hooks; }
    int Hooks = 0;
};

TEST_F(AxisGridFixture, TheCollectionReportsAddsMovesAndRemovals) {
    auto* G = New<TRecordingGrid>(nullptr);
    Grids.push_back(G);
    auto* Bars = static_cast<TRecordingBars*>(G->AxisBars());
    G->BeginLayout();
    Bars->Add();
    TAxisBarKx* Second = Bars->Add();
    // The second bar moves to the front, so Delete(1) removes the bar that was added first.
    Second->SetIndex(0);
    Bars->Delete(1);
    G->EndLayout();
    // Two adds, one move, one removal. A move is reported as a single notice of kind 2, not as a
    // removal with an add after it, and so it leaves the removal hook at 1.
    EXPECT_EQ(Bars->Kinds, (std::vector<int>{0, 0, 2, 1}));
    EXPECT_EQ(G->Hooks, 1);
}

// A grid with two customized bars, Name (yellow) and Code (read-only), and what it hears.
class StoredBarListFixture : public AxisGridFixture {
protected:
    // The grid is not bound to a data set, so the field names are plain settings of the bars and
    // no layout pass adds bars of its own. The base SetUp has to run first.
    void SetUp() override {
        AxisGridFixture::SetUp();
        G = New<TRecordingGrid>(nullptr);
        Grids.push_back(G);
        Bars = static_cast<TRecordingBars*>(G->AxisBars());
        First = Bars->Add();
        First->SetFieldName(u"Name");
        First->SetColor(clYellow);
        Second = Bars->Add();
        Second->SetFieldName(u"Code");
        Second->SetReadOnly(true);
        // Adding the two bars has already recorded two notices. They are dropped so that a test
        // sees only what its own reading causes.
        Bars->Kinds.clear();
        G->Hooks = 0;
    }
    // The grid's bar property holding a list whose first bar is City (red); Rest writes what
    // follows it, the end of the list included.
    void Read(const std::function<void(TWriter&)>& Rest) {
        // The property is written by hand: its name, the collection marker, then one list per bar.
        // The first bar is closed here, which leaves the collection itself open for Rest to
        // continue or to break off.
        TMemoryStream Stream;
        {
            // The writer lives in an inner scope so that it is finished, with anything it buffered
            // handed over, before the stream is rewound and read.
            TWriter W(Stream);
            W.WritePropName(G->BarsPropertyName());
            W.WriteValue(vaCollection);
            W.WriteListBegin();
            W.WritePropName(u"FieldName");
            W.WriteString(u"City");
            W.WritePropName(u"Color");
            W.WriteInteger(static_cast<Integer>(clRed));
            W.WriteListEnd();
            Rest(W);
        }
        // Writing leaves the position at the end, where the reader would find nothing.
        Stream.SetPosition(0);
        TReader R(Stream);
        R.ReadProperty(G);
    }

    TRecordingGrid* G = nullptr;
    TRecordingBars* Bars = nullptr;
    // First and Second point at bars held by the collection. They may be used only while those
    // bars are still in it, which is no longer so after an accepted list.
    TAxisBarKx* First = nullptr;
    TAxisBarKx* Second = nullptr;
};

// Reading cleared the bars before the list was read, so a list refused part way left the grid with
// none, or with the bars read before the fault.
TEST_F(StoredBarListFixture, ARefusedListLeavesTheBarsAsTheyWere) {
    const struct {
        const char* What;
        std::function<void(TWriter&)> Rest;
    } Cases[] = {
        {"the list ends inside its second bar",
         [](TWriter& W) {
             // The second bar is opened and given a field name, but neither it nor the collection
             // is closed, so the reader runs out of data.
             W.WriteListBegin();
             W.WritePropName(u"FieldName");
             W.WriteString(u"Id");
         }},
        {"the second bar has a property bars do not have",
         [](TWriter& W) {
             // Both ends are written here, the inner for the bar and the outer for the collection.
             // The list is well formed, which leaves the unknown name as the only reason for
             // refusal.
             W.WriteListBegin();
             W.WritePropName(u"NoSuchProperty");
             W.WriteInteger(1);
             W.WriteListEnd();
             W.WriteListEnd();
         }},
        {"the second bar's read-only switch is a text",
         [](TWriter& W) {
             W.WriteListBegin();
             W.WritePropName(u"ReadOnly");
             // The property exists but its value has the wrong type, so the fault shows up when
             // the value is read and not when the name is looked up.
             W.WriteString(u"yes");
             W.WriteListEnd();
             W.WriteListEnd();
         }},
    };
    // All cases share one grid, so the bars have to outlast three refused reads in a row, and
    // damage done by one case would also show in the next.
    for (const auto& Case : Cases) {
        SCOPED_TRACE(Case.What);
        // The City bar has been read without a fault in each case by the time the error comes up,
        // and still it must not reach the grid.
        EXPECT_THROW(Read(Case.Rest), Exception);
        ASSERT_EQ(Bars->Count(), 2);
        // Comparing pointers and IDs proves that the same objects stayed in place. Bars removed
        // and restored from a copy could have equal settings but would fail here.
        EXPECT_EQ(Bars->GetAxisBar(0), First);
        EXPECT_EQ(Bars->GetAxisBar(1), Second);
        EXPECT_EQ(First->ID(), 0);
        EXPECT_EQ(Second->ID(), 1);
        EXPECT_EQ(First->FieldName(), u"Name");
        EXPECT_EQ(First->Color(), clYellow);
        EXPECT_EQ(Second->FieldName(), u"Code");
        EXPECT_TRUE(Second->ReadOnly());
        EXPECT_EQ(Bars->State(), csCustomized);
        EXPECT_TRUE(Bars->Kinds.empty()) << "the bar list heard of no change";
        EXPECT_EQ(G->Hooks, 0) << "no bar left the grid";
    }
}

// The list is read aside and its bars move in: the grid hears of the two bars it loses only, and
// the new bars are numbered on from the old ones, as when they were read in place.
TEST_F(StoredBarListFixture, AnAcceptedListReplacesTheBars) {
    Read([](TWriter& W) {
        W.WriteListBegin();
        W.WritePropName(u"FieldName");
        W.WriteString(u"Id");
        W.WriteListEnd();
        W.WriteListEnd();
    });
    ASSERT_EQ(Bars->Count(), 2);
    EXPECT_EQ(Bars->GetAxisBar(0)->FieldName(), u"City");
    EXPECT_EQ(Bars->GetAxisBar(1)->FieldName(), u"Id");
    EXPECT_EQ(Bars->GetAxisBar(0)->Color(), clRed);
    EXPECT_EQ(Bars->GetAxisBar(0)->Grid(), G);
    // The old bars hold IDs 0 and 1, so the new ones receive 2 and 3 although they stand at
    // positions 0 and 1.
    EXPECT_EQ(Bars->GetAxisBar(0)->ID(), 2);
    EXPECT_EQ(Bars->GetAxisBar(1)->ID(), 3);
    // Both removals come before both adds: the count runs 2, 1, 0, 1, 2, and old and new bars are
    // not mixed in the collection.
    EXPECT_EQ(Bars->Kinds, (std::vector<int>{1, 1, 0, 0}));
    EXPECT_EQ(G->Hooks, 2);
}

TEST_F(AxisGridFixture, RestoreDefaultsSignalsAllBarsOnlyWhenTheFontWasTheBarsOwn) {
    auto* G = New<TRecordingGrid>(nullptr);
    Grids.push_back(G);
    auto* Bars = static_cast<TRecordingBars*>(G->AxisBars());
    TAxisBarKx* Bar = Bars->Add();
    Bar->SetColor(clRed);
    // Adding the bar and coloring it may have sent notices too; clearing leaves those of
    // RestoreDefaults alone.
    Bars->Updated.clear();
    Bar->RestoreDefaults();
    EXPECT_EQ(Bars->Updated, std::vector<TCollectionItem*>{Bar});

    TOwnedPtr<TFont> Big(New<TFont>());
    Big->SetSize(18);
    Bar->SetFont(Big.get());
    Bars->Updated.clear();
    Bar->RestoreDefaults();
    // The expected list has one entry, a null, and is not empty. The comparison is exact, so
    // giving up the bar's own font must send one notice for all bars and no further one for this
    // bar.
    EXPECT_EQ(Bars->Updated, std::vector<TCollectionItem*>{nullptr});
}

TEST_F(AxisGridFixture, ACustomizedGridsBarsStreamOutAndBack) {
    OpenWithRows();
    Bind();
    Grid->SetName(u"Grid1");
    Grid->BeginLayout();
    Grid->AxisBars()->Clear();
    TAxisBarKx* Name = Grid->AxisBars()->Add();
    Name->SetFieldName(u"Name");
    Name->SetColor(clYellow);
    Name->Title()->SetCaption(u"Имя");
    // False has to be streamed because it was assigned. The copy is checked for the cvWordWrap
    // flag as well as the value, since the value alone could also come from a default.
    Name->SetWordWrap(false);
    TAxisBarKx* Code = Grid->AxisBars()->Add();
    Code->SetFieldName(u"Code");
    Code->SetReadOnly(true);
    Code->SetAlignment(taCenter);
    // Texts and keys are parallel lists, the text "Ten" standing for the key "10". No bar type is
    // set anywhere in this test.
    Code->PickList()->Add(u"Ten");
    Code->KeyList()->Add(u"10");
    Code->SetVisible(false);
    Code->SetIncrement(0.5);
    Grid->EndLayout();

    TTestAxisGrid* Copy = StreamedCopy();

    ASSERT_EQ(Copy->AxisBars()->Count(), 2);
    EXPECT_EQ(Copy->AxisBars()->State(), csCustomized);
    EXPECT_EQ(BarFieldNames(Copy), (BarNames{"Name", "Code"})) << "bound after loading";
    TAxisBarKx* N = Copy->AxisBars()->GetAxisBar(0);
    TAxisBarKx* C = Copy->AxisBars()->GetAxisBar(1);
    EXPECT_EQ(N->Color(), clYellow);
    EXPECT_TRUE(N->AssignedValues().Contains(cvColor));
    EXPECT_EQ(N->Title()->Caption(), u"Имя");
    EXPECT_TRUE(N->AssignedValues().Contains(cvWordWrap));
    EXPECT_FALSE(N->WordWrap());
    EXPECT_TRUE(C->ReadOnly());
    EXPECT_EQ(C->Alignment(), taCenter);
    EXPECT_EQ(C->PickList()->Strings(0), u"Ten");
    EXPECT_EQ(C->KeyList()->Strings(0), u"10");
    // The type is worked out from the bar's contents, so this result depends on both lists having
    // come back filled.
    EXPECT_EQ(C->GetBarType(), ctKeyPickList);
    EXPECT_FALSE(C->Visible());
    EXPECT_DOUBLE_EQ(C->Increment(), 0.5);
    EXPECT_FALSE(C->AssignedValues().Contains(cvColor)) << "unflagged settings stay unflagged";
}

// The platform's font published nothing, so a bar's own font was written as an empty object and
// came back as the grid's font.
TEST_F(AxisGridFixture, ABarsOwnFontStreamsOutAndBack) {
    OpenWithRows();
    Bind();
    Grid->SetName(u"Grid1");
    Grid->BeginLayout();
    Grid->AxisBars()->Clear();
    TAxisBarKx* Name = Grid->AxisBars()->Add();
    Name->SetFieldName(u"Name");
    TOwnedPtr<TFont> Own(New<TFont>());
    Own->SetName(u"DejaVu Sans Mono");
    Own->SetHeight(-17);
    Own->SetColor(clRed);
    Own->SetStyle(TFontStyles{fsBold, fsItalic});
    Own->SetPitch(fpFixed);
    Own->SetCharset(RUSSIAN_CHARSET);
    Name->SetFont(Own.get());
    // The title's font is changed in place, with a height different from the bar's -17. Reading
    // -15 back shows that the two fonts are streamed separately.
    Name->Title()->Font()->SetHeight(-15);
    // This bar gets no font and serves as the counterpart: it must come back without the cvFont
    // flag and with the height of the copy's grid font.
    Grid->AxisBars()->Add()->SetFieldName(u"Code");
    Grid->EndLayout();

    TTestAxisGrid* Copy = StreamedCopy();

    ASSERT_EQ(Copy->AxisBars()->Count(), 2);
    TAxisBarKx* N = Copy->AxisBars()->GetAxisBar(0);
    EXPECT_TRUE(N->AssignedValues().Contains(cvFont));
    TFont* F = N->Font();
    EXPECT_EQ(F->Name(), u"DejaVu Sans Mono");
    EXPECT_EQ(F->Height(), -17);
    EXPECT_EQ(F->Color(), clRed);
    EXPECT_EQ(F->Style(), (TFontStyles{fsBold, fsItalic}));
    EXPECT_EQ(F->Pitch(), fpFixed);
    EXPECT_EQ(F->Charset(), RUSSIAN_CHARSET);
    EXPECT_EQ(N->Title()->Font()->Height(), -15);
    TAxisBarKx* C = Copy->AxisBars()->GetAxisBar(1);
    EXPECT_FALSE(C->AssignedValues().Contains(cvFont)) << "a bar without a font of its own keeps the grid's";
    EXPECT_EQ(C->Font()->Height(), Copy->Font()->Height());
}

TEST_F(AxisGridFixture, ADefaultGridStreamsNoBars) {
    OpenWithRows();
    Bind();
    Grid->SetName(u"Grid1");
    TOwnedPtr<TMemoryStream> Stream(New<TMemoryStream>());
    WriteComponentToStream(*Stream, Grid);
    // The string is built from pointer and size because a component stream is binary: it can
    // contain zero bytes and has no terminator.
    const std::string Bytes(static_cast<const char*>(Stream->Memory()), static_cast<std::size_t>(Stream->Size()));
    EXPECT_EQ(Bytes.find("<Define property Name>"), std::string::npos);

    // The same search is repeated on a customized grid. Without this half, the missing text above
    // could just as well mean that the search text never occurs in a stream.
    Grid->AxisBars()->SetState(csCustomized);
    // The stream is emptied before it is used again, so the second search sees only the second
    // writing.
    Stream->SetSize(0);
    WriteComponentToStream(*Stream, Grid);
    const std::string Custom(static_cast<const char*>(Stream->Memory()), static_cast<std::size_t>(Stream->Size()));
    EXPECT_NE(Custom.find("<Define property Name>"), std::string::npos);
}

} // namespace
} // namespace kx::test
