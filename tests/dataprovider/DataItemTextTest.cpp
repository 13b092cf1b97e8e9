// Tests of item texts per context, read-only texts and the list renderer.
#include "dataprovider/DataItemText.h"

#include "TestProvider.h"

#include "platform/graphics/Bitmap.h"
#include "platform/graphics/Canvas.h"

#include <gtest/gtest.h>

namespace kx::test {
namespace {

// Contexts A (top level) and B (below A); an item with a context-sensitive text "plain".
class ContextTextTest : public ::testing::Test {
protected:
    void SetUp() override {
        StartDataProvider();
        Provider.reset(New<TTestProvider>(nullptr));
        CtxA = TTestProvider::AddContext(Provider->UseContexts(), u"A");
        CtxB = TTestProvider::AddContext(Provider->SubContexts(CtxA), u"B");
        Item = New<TPxBaseDataItem>(Provider->TopLevelItems());
        TTestProvider::Management(Provider->TopLevelItems())->AddItem(Item);
        Text = New<TPxDataItemContextTextImpl>(Item);
        // No context has been pushed yet, so this is the plain text that a context falls back on
        // when neither it nor an ancestor has its own.
        Text->WriteText(u"plain");
    }
    // Reads the text with Context as the current one. The result is stored before the pop, since
    // the text depends on the context that is current at the time of the read. Null reads the
    // plain text.
    String ReadIn(IPxDataContext* Context) {
        Provider->PushContext(Context);
        const String Result = Text->ReadText();
        Provider->PopContext();
        return Result;
    }
    // Runs Work with Context as the current one. Each push needs its pop, or later reads and
    // writes would land in the wrong context.
    template <class F> void In(IPxDataContext* Context, F&& Work) {
        Provider->PushContext(Context);
        Work();
        Provider->PopContext();
    }

    TOwnedPtr<TTestProvider> Provider;
    IPxDataContext* CtxA = nullptr;
    IPxDataContext* CtxB = nullptr;
    TPxBaseDataItem* Item = nullptr;
    TPxDataItemContextTextImpl* Text = nullptr;
};

TEST_F(ContextTextTest, DescendantContextReadsItsAncestorsTextUntilItHasItsOwn) {
    In(CtxA, [&] { Text->WriteText(u"in A"); });
    EXPECT_EQ(ReadIn(nullptr), u"plain");
    EXPECT_EQ(ReadIn(CtxA), u"in A");
    EXPECT_EQ(ReadIn(CtxB), u"in A");
    // B has no text of its own yet, so it counts as equal to its ancestor even though it reads "in
    // A".
    In(CtxB, [&] { EXPECT_TRUE(Item->IsEqualToAncestor()); });

    // This write goes through the item's interface rather than the Text pointer, and must reach
    // the same extension.
    In(CtxB, [&] { Supports<IPxDataItemText>(Item)->WriteText(u"in B"); });
    EXPECT_EQ(ReadIn(CtxB), u"in B");
    EXPECT_EQ(ReadIn(CtxA), u"in A");
    In(CtxB, [&] {
        EXPECT_FALSE(Item->IsEqualToAncestor());
        // Reverting drops only the text of B, so the read below finds the one of A again and not
        // the plain text.
        Item->RevertToAncestor();
        EXPECT_TRUE(Item->IsEqualToAncestor());
    });
    EXPECT_EQ(ReadIn(CtxB), u"in A");
}

TEST_F(ContextTextTest, WritingTheSameTextTwiceAnnouncesOnce) {
    TRecordingListener Listener;
    Provider->AddChangeListener(&Listener);
    In(CtxA, [&] {
        Text->WriteText(u"x");
        Text->WriteText(u"x");
    });
    Text->WriteText(u"plain"); // the plain text already
    // Only the first write of "x" changes anything, and a change gives two notices, one before and
    // one after. The repeat and the unchanged plain text add none.
    EXPECT_EQ(Listener.Notices.size(), 2u);
    Provider->RemoveChangeListener(&Listener);
}

// A removed context takes its text line along; a later context must not inherit it.
TEST_F(ContextTextTest, RemovedContextLeavesNoTextBehind) {
    In(CtxA, [&] { Text->WriteText(u"in A"); });
    // The list is told directly and the context object itself lives on, so the same pointer can be
    // used to ask for the text afterwards.
    Provider->TopLevelItems()->ContextRemoved(CtxA);
    EXPECT_EQ(ReadIn(CtxA), u"plain");
}

TEST(BlockableTextTest, ReadOnlyBlocksEditingButNotWritingAndIsAnnounced) {
    StartDataProvider();
    TOwnedPtr<TTestProvider> Provider(New<TTestProvider>(nullptr));
    auto* Item = New<TPxBaseDataItem>(Provider->TopLevelItems());
    TTestProvider::Management(Provider->TopLevelItems())->AddItem(Item);
    auto* Text = New<TPxDataItemBlockableTextImpl>(Item);
    TRecordingListener Listener;
    Provider->AddChangeListener(&Listener);
    EXPECT_TRUE(Text->CanEditText());
    Text->SetReadOnly(true);
    Text->SetReadOnly(true);
    // Asked through the item, as an editor would, to show that the block is visible there too.
    EXPECT_FALSE(Supports<IPxDataItemText>(Item)->CanEditText());
    Text->WriteText(u"still written");
    EXPECT_EQ(Text->ReadText(), u"still written");
    // Two real changes, the first SetReadOnly and the write, give two notices each. The second
    // SetReadOnly sets the same value and is silent.
    EXPECT_EQ(Listener.Notices.size(), 4u);
    Provider->RemoveChangeListener(&Listener);
}

class RendererTest : public ::testing::Test {
protected:
    void SetUp() override {
        StartDataProvider();
        Provider.reset(New<TTestProvider>(nullptr));
        Provider->Add(u"a", u"First");
        // This item gets no text extension, so index 1 exercises the fallback text.
        auto* Bare = New<TPxBaseDataItem>(Provider->TopLevelItems());
        TTestProvider::Management(Provider->TopLevelItems())->AddItem(Bare);
        Bmp.reset(New<TBitmap>());
        Bmp->SetSize(200, 40);
        Canvas = Bmp->Canvas();
        Renderer = Supports<IPxDataItemsRenderer>(Provider->TopLevelItems());
    }

    TOwnedPtr<TTestProvider> Provider;
    TOwnedPtr<TBitmap> Bmp;
    // Belongs to Bmp and must not be used after it.
    TCanvas* Canvas = nullptr;
    IPxDataItemsRenderer* Renderer = nullptr;
};

TEST_F(RendererTest, TypicalSizeIsTheExtentOfTheSampleText) {
    ASSERT_NE(Renderer, nullptr);
    // For measuring, -1 is a valid index and asks for the typical size instead of an item's size.
    const TSize Typical = Renderer->MeasureIndex(Canvas, -1);
    const TSize Sample = Canvas->TextExtent(u"WyWyWyWyWyWyWyWyWyWy");
    EXPECT_EQ(Typical.cx, Sample.cx);
    EXPECT_EQ(Typical.cy, Sample.cy);
    const TSize First = Renderer->MeasureIndex(Canvas, 0);
    EXPECT_EQ(First.cx, Canvas->TextExtent(u"First").cx);
}

TEST_F(RendererTest, IndexesOutsideTheListRaise) {
    // The list holds two items, so 2 is the first index past the end. -1 is left out because
    // measuring accepts it.
    for (int Index : {2, -2, 100}) {
        SCOPED_TRACE(Index);
        try {
            Renderer->MeasureIndex(Canvas, Index);
            ADD_FAILURE() << "measured";
        } catch (const EPxDataItems& Error) {
            EXPECT_EQ(Error.Message(), u"List index out of bounds (" + Utf8ToUtf16(std::to_string(Index)) + u")");
        }
        EXPECT_THROW(Renderer->PaintIndex(Canvas, TRect{0, 0, 100, 20}, Index, {}), EPxDataItems);
    }
    // Painting has no such special case: -1 names no item to draw, so it raises.
    EXPECT_THROW(Renderer->PaintIndex(Canvas, TRect{0, 0, 100, 20}, -1, {}), EPxDataItems);
}

TEST_F(RendererTest, ItemsDrawTheirTextAtTheRectanglesCornerOrTheFallbackText) {
    Canvas->StartRecording();
    Renderer->PaintIndex(Canvas, TRect{4, 6, 150, 24}, 0, {pdsSelected});
    Renderer->PaintIndex(Canvas, TRect{4, 26, 150, 40}, 1, {});
    const std::vector<TCanvasCall> Calls = Canvas->StopRecording();
    std::vector<TCanvasCall> Texts;
    // Painting may make other canvas calls as well; only the text calls matter here.
    for (const TCanvasCall& Call : Calls) {
        if (Call.Name == u"TextRect") {
            Texts.push_back(Call);
        }
    }
    ASSERT_EQ(Texts.size(), 2u);
    EXPECT_EQ(Texts[0].Text, u"First");
    ASSERT_GE(Texts[0].Args.size(), 6u);
    // Arguments 4 and 5 are the text position, equal to the left 4 and top 6 of the rectangle
    // passed in. The size check above must come first, or the access could run past the end.
    EXPECT_EQ(Texts[0].Args[4], 4);
    EXPECT_EQ(Texts[0].Args[5], 6);
    EXPECT_EQ(Texts[1].Text, u"(item does not support the IPxDataItemText interface)");
}

} // namespace
} // namespace kx::test
