// Tests of file drops: which window gets WM_DROPFILES, and reading and freeing the drop handle.
#include "platform/ui/FileDrop.h"

#include "platform/backend/headless/HeadlessBackend.h"
#include "platform/ui/ExtCtrls.h"
#include "platform/ui/Forms.h"
#include "platform/ui/PlatformInit.h"

#include <gtest/gtest.h>

#include <vector>

namespace kx {
namespace {

// A panel that records the drops it gets, as a program's WM_DROPFILES handler reads them.
class TDropPanel : public TPanel {
public:
    std::vector<String> Files;
    TPoint Point;
    int Drops = 0;

protected:
    // Handles the drop message itself and passes the rest to the base class, without which the
    // panel would lose its normal behaviour.
    void Dispatch(TMessage& Message) override {
        if (Message.Msg != WM_DROPFILES) {
            TPanel::Dispatch(Message);
            return;
        }
        const auto Drop = static_cast<HDROP>(Message.WParam);
        ++Drops;
        // With DragQueryCount as the index the call returns the number of files and needs no
        // buffer.
        const UINT Count = DragQueryFile(Drop, DragQueryCount, nullptr, 0);
        for (UINT I = 0; I < Count; ++I) {
            Files.push_back(DragQueryFileName(Drop, I));
        }
        DragQueryPoint(Drop, Point);
        // Comes last because it frees the handle, after which neither names nor point can be read.
        DragFinish(Drop);
    }
};

class FileDropTest : public ::testing::Test {
protected:
    void SetUp() override {
        InitPlatform();
        Form = New<TForm>(nullptr);
        // Without a border the client area starts at the form's corner, so the positions in the
        // tests are easy to follow.
        Form->SetFormBorderStyle(bsNone);
        Form->SetBounds(100, 100, 300, 200);
        Target = New<TDropPanel>(Form);
        Target->SetBounds(10, 10, 150, 100);
        Target->SetParent(Form);
        Inner = New<TPanel>(Form);
        Inner->SetBounds(10, 10, 50, 50);
        Inner->SetParent(Target);
        Form->Show();
        // Handles what showing the form has queued, so that a test starts with those messages out
        // of the way.
        Application()->ProcessMessages();
    }
    void TearDown() override { Form->Free(); }

    TForm* Form = nullptr;
    TDropPanel* Target = nullptr;
    TPanel* Inner = nullptr;
};

TEST_F(FileDropTest, OnlyAWindowThatAcceptsGetsTheDrop) {
    const std::vector<String> Files{u"/tmp/a.ini", u"/tmp/Папка/б.bmp"};
    // Inner sits at 10, 10 in Target, so this point is 15, 15 there. Inner itself never accepts
    // files, which makes the drop climb to its parent.
    const TPoint OnInner = Inner->ClientToScreen({5, 5});
    EXPECT_EQ(HeadlessBackend().DropFiles(OnInner, Files), 0u) << "nobody accepts yet";
    DragAcceptFiles(Target->Handle(), true);
    EXPECT_EQ(HeadlessBackend().DropFiles(OnInner, Files), Target->Handle()) << "the accepting ancestor takes it";
    // DropFiles only posts the message; the panel's counters change when the loop delivers it.
    Application()->ProcessMessages();
    EXPECT_EQ(Target->Drops, 1);
    EXPECT_EQ(Target->Files, Files);
    EXPECT_EQ(Target->Point, Target->ScreenToClient(OnInner));
    EXPECT_EQ(PendingDropCount(), 0) << "DragFinish freed it";
    // The point 250, 150 is inside the 300 by 200 form but beyond Target, which ends at 160, 110.
    EXPECT_EQ(HeadlessBackend().DropFiles(Form->ClientToScreen({250, 150}), Files), 0u) << "outside the panel";
    EXPECT_EQ(HeadlessBackend().DropFiles(OnInner, {}), 0u) << "no files, no drop";
    DragAcceptFiles(Target->Handle(), false);
    EXPECT_EQ(HeadlessBackend().DropFiles(OnInner, Files), 0u);
    // Runs the loop once more so that a message wrongly posted by one of the refused drops would
    // show up in the count.
    Application()->ProcessMessages();
    EXPECT_EQ(Target->Drops, 1);
}

TEST_F(FileDropTest, QueriesCutToTheBufferAndRefuseBadHandles) {
    DragAcceptFiles(Target->Handle(), true);
    HeadlessBackend().DropFiles(Target->ClientToScreen({1, 1}), {u"/tmp/long-name.ini"});
    // Read before the message loop runs: the drop handle is the posted message's.
    TMsg Msg;
    // Taking the message off the queue keeps it from the panel's Dispatch, which would finish the
    // handle before the queries below.
    ASSERT_TRUE(PeekMessage(Msg, Target->Handle(), WM_DROPFILES, WM_DROPFILES, PM_REMOVE));
    const auto Drop = static_cast<HDROP>(Msg.WParam);
    // Filled with x and no terminator, so the comparison below holds only if the query writes one.
    // Six units leave room for five characters, "/tmp/", while the result still reports all 18.
    Char Buffer[6] = {u'x', u'x', u'x', u'x', u'x', u'x'};
    EXPECT_EQ(DragQueryFile(Drop, 0, Buffer, 6), 18u) << "the full length";
    EXPECT_EQ(String(Buffer), u"/tmp/");
    // One file was dropped, so index 1 is just past the end and gives length 0.
    EXPECT_EQ(DragQueryFile(Drop, 1, Buffer, 6), 0u);
    EXPECT_EQ(DragQueryFileName(Drop, 5), u"");
    DragFinish(Drop);
    // The handle is already freed here: a repeated finish must do nothing, and later queries must
    // report no point and no files.
    DragFinish(Drop);
    TPoint P;
    EXPECT_FALSE(DragQueryPoint(Drop, P));
    EXPECT_EQ(DragQueryFile(Drop, DragQueryCount, nullptr, 0), 0u);
}

} // namespace
} // namespace kx
