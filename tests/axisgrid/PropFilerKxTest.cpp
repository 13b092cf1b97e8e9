// Tests of the property interceptors: the registry's one interceptor per target class, and the
// form interceptor's capture of a form's normal bounds, its scaling between pixel densities, the
// restore into a maximised or centred form and its refusal of a target that is not a form.
#include "axisgrid/PropFilerKx.h"

#include "platform/classes/Filer.h"
#include "platform/classes/Stream.h"
#include "platform/rtl/Exceptions.h"
#include "platform/ui/PlatformInit.h"
#include "platform/ui/StdCtrls.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace kx {
namespace {

// --- Registry ---

class InterceptorRegistryTest : public ::testing::Test {
protected:
    // The registry is shared by the whole process, so each test empties it first; entries left by
    // earlier code would otherwise turn up in Pairs().
    void SetUp() override { DonePropFilerKxUnit(); }
    void TearDown() override { DonePropFilerKxUnit(); }

    using TPairs = std::vector<std::pair<String, String>>;
    // Lists the registry in its own order as class names, so that a comparison checks the order of
    // the entries as well as their content.
    static TPairs Pairs() {
        TPairs Result;
        for (const TStoragePropertyInterceptorPair& P : RegisteredStoragePropertyInterceptors()) {
            Result.emplace_back(P.TargetClass->ClassName(), P.InterceptorClass->ClassName());
        }
        return Result;
    }

    const TClassRef& Base = TStoragePropertyInterceptor::StaticClass();
    const TClassRef& FormInterceptor = TFormStoragePropertyInterceptor::StaticClass();
};

TEST_F(InterceptorRegistryTest, RegisteringATargetAgainReplacesItsInterceptorAndMovesItToTheEnd) {
    RegisterStoragePropertyInterceptor(TCustomForm::StaticClass(), Base);
    RegisterStoragePropertyInterceptor(TButton::StaticClass(), Base);
    // The form's entry stands first at this point. It goes and the new one is appended, so the
    // order form, button becomes button, form.
    RegisterStoragePropertyInterceptor(TCustomForm::StaticClass(), FormInterceptor);
    EXPECT_EQ(Pairs(), (TPairs{{u"TButton", u"TStoragePropertyInterceptor"},
                               {u"TCustomForm", u"TFormStoragePropertyInterceptor"}}));
    RegisterStoragePropertyInterceptor(TButton::StaticClass(), Base);
    EXPECT_EQ(Pairs(), (TPairs{{u"TCustomForm", u"TFormStoragePropertyInterceptor"},
                               {u"TButton", u"TStoragePropertyInterceptor"}}))
        << "the same pair again also moves to the end";
}

TEST_F(InterceptorRegistryTest, UnregisteringRemovesOnlyThatPair) {
    UnregisterStoragePropertyInterceptor(TButton::StaticClass(), Base); // nothing registered yet
    RegisterStoragePropertyInterceptor(TCustomForm::StaticClass(), FormInterceptor);
    RegisterStoragePropertyInterceptor(TButton::StaticClass(), Base);
    // TButton is registered with Base, so this pair matches no entry: target and interceptor must
    // both agree for a removal.
    UnregisterStoragePropertyInterceptor(TButton::StaticClass(), FormInterceptor);
    EXPECT_EQ(Pairs().size(), 2u) << "another interceptor of the target is no match";
    UnregisterStoragePropertyInterceptor(TButton::StaticClass(), Base);
    EXPECT_EQ(Pairs(), (TPairs{{u"TCustomForm", u"TFormStoragePropertyInterceptor"}}));
}

TEST_F(InterceptorRegistryTest, TheUnitRegistersTheFormInterceptorAndItsEndFreesTheRegistry) {
    // SetUp left the registry empty, so the one pair found afterwards comes from this call.
    InitPropFilerKxUnit();
    EXPECT_EQ(Pairs(), (TPairs{{u"TCustomForm", u"TFormStoragePropertyInterceptor"}}));
    DonePropFilerKxUnit();
    EXPECT_TRUE(Pairs().empty());
}

// --- Form interceptor ---

// Restores for a screen of a chosen density.
class TDensityInterceptor : public TFormStoragePropertyInterceptor {
public:
    int ScreenPPI = 96;

protected:
    // Stands in for the real screen's density, which makes the scaled bounds independent of the
    // machine the test runs on.
    int ScreenPixelsPerInch() const override { return ScreenPPI; }
};

class FormInterceptorTest : public ::testing::Test {
protected:
    void SetUp() override {
        InitPlatform();
        Form = New<TForm>(nullptr);
        // Left, top, width and height: as a rectangle the normal bounds are (100, 50, 500, 350),
        // the value the tests compare with.
        Form->SetBounds(100, 50, 400, 300);
    }
    void TearDown() override {
        // The interceptor goes before the form it targets. Tests that free it themselves leave the
        // pointer null, and FreeAndNil then does nothing.
        FreeAndNil(Interceptor);
        Form->Free();
    }

    TForm* Form = nullptr;
    TDensityInterceptor* Interceptor = nullptr;
};

TEST_F(FormInterceptorTest, AMaximisedFormGivesItsRestoredBounds) {
    Form->Show();
    Form->SetWindowState(wsMaximized);
    // Makes sure that maximising really changed the bounds; otherwise the checks below would pass
    // even for an interceptor that reads the current bounds.
    ASSERT_NE(Form->BoundsRect(), Rect(100, 50, 500, 350));
    Interceptor = New<TDensityInterceptor>(Form);
    EXPECT_EQ(Interceptor->Target(), Form);
    EXPECT_TRUE(Interceptor->NeedIntercept());
    EXPECT_EQ(Interceptor->Left(), 100);
    EXPECT_EQ(Interceptor->Top(), 50);
    EXPECT_EQ(Interceptor->Width(), 400);
    EXPECT_EQ(Interceptor->Height(), 300);
    EXPECT_EQ(Interceptor->WindowState(), wsMaximized);
    EXPECT_EQ(Interceptor->PixelsPerInch(), 96);
}

TEST_F(FormInterceptorTest, StoredPropertiesRestoreAMaximisedFormIntoAnother) {
    Form->Show();
    Form->SetWindowState(wsMaximized);
    Interceptor = New<TDensityInterceptor>(Form);
    TMemoryStream Stream;
    {
        TWriter Writer(Stream);
        Writer.WriteProperties(Interceptor);
        // The end mark is what stops the EndOfList loop of the reader below.
        Writer.WriteListEnd();
    }
    TForm* Other = New<TForm>(nullptr);
    Other->SetBounds(10, 10, 200, 100);
    auto* Restorer = New<TDensityInterceptor>(Other);
    Stream.Seek(0, soBeginning);
    {
        TReader Reader(Stream);
        while (!Reader.EndOfList()) {
            Reader.ReadProperty(Restorer);
        }
        Reader.ReadListEnd();
    }
    Restorer->Readed();
    EXPECT_EQ(Other->WindowState(), wsMaximized);
    EXPECT_EQ(Other->RestoredBounds(), Rect(100, 50, 500, 350));
    // Leaving the maximised state shows that the window really takes the restored bounds and does
    // not just report them.
    Other->SetWindowState(wsNormal);
    EXPECT_EQ(Other->BoundsRect(), Rect(100, 50, 500, 350));
    Restorer->Free();
    Other->Free();
}

TEST_F(FormInterceptorTest, BoundsScaleFromTheStoredDensityToTheScreensWithThePlatformsRounding) {
    struct TCase {
        const char* Name;
        std::optional<int> StoredPPI; // none: no density was read
        int ScreenPPI;
        TRect Read;     // left, top, right, bottom as read
        TRect Expected; // the form's bounds afterwards
    };
    // In the first case 101 * 1.5 = 151.5 gives 152 and -33 * 1.5 = -49.5 gives -50; the width 400
    // becomes 600, so the right edge is 752, and the height 301 becomes 451.5, so 452, and the
    // bottom edge 402. In the second the width 301 becomes 200.67, so 201, and the right edge 100
    // + 201 = 301.
    const TCase Cases[] = {
        {"96 to 144 by 1.5, halves away from zero", 96, 144, Rect(101, -33, 501, 268), Rect(152, -50, 752, 402)},
        {"144 to 96 by two thirds", 144, 96, Rect(150, 30, 451, 330), Rect(100, 20, 301, 220)},
        {"the same density", 96, 96, Rect(7, 9, 207, 109), Rect(7, 9, 207, 109)},
        {"no density read", std::nullopt, 144, Rect(7, 9, 207, 109), Rect(7, 9, 207, 109)},
        {"a zero density read", 0, 144, Rect(7, 9, 207, 109), Rect(7, 9, 207, 109)},
    };
    for (const TCase& C : Cases) {
        SCOPED_TRACE(C.Name);
        Interceptor = New<TDensityInterceptor>(Form);
        Interceptor->ScreenPPI = C.ScreenPPI;
        // Without this call the bounds stay as read even on a 144 screen, whereas an explicit 96
        // scales them by 1.5: a density counts when it was read, and a zero counts as none.
        if (C.StoredPPI) {
            Interceptor->SetPixelsPerInch(*C.StoredPPI);
        }
        Interceptor->SetLeft(C.Read.Left);
        Interceptor->SetTop(C.Read.Top);
        Interceptor->SetWidth(C.Read.Width());
        Interceptor->SetHeight(C.Read.Height());
        Interceptor->Readed();
        EXPECT_EQ(Form->BoundsRect(), C.Expected);
        // The next case needs an interceptor that has read nothing yet. The form is kept, so each
        // case sets all four bounds.
        FreeAndNil(Interceptor);
    }
}

TEST_F(FormInterceptorTest, ACentredFormBecomesDesignedOnlyWhenAPositionWasRead) {
    struct TCase {
        TPosition Position;
        bool PositionRead;
        TPosition Expected;
    };
    // A form centred on the screen or desktop would be centred again and lose the position read,
    // so it becomes poDesigned. Without a position read it stays centred, and poMainFormCenter is
    // kept even with one.
    const TCase Cases[] = {
        {poScreenCenter, true, poDesigned},
        {poDesktopCenter, true, poDesigned},
        {poScreenCenter, false, poScreenCenter},
        {poMainFormCenter, true, poMainFormCenter},
    };
    for (const TCase& C : Cases) {
        SCOPED_TRACE(testing::Message() << "position " << C.Position << ", read " << C.PositionRead);
        Form->SetPosition(C.Position);
        Interceptor = New<TDensityInterceptor>(Form);
        if (C.PositionRead) {
            // The top edge alone is enough to count as a position; the width set below is not, yet
            // it is applied in every case.
            Interceptor->SetTop(70);
        }
        Interceptor->SetWidth(320);
        Interceptor->Readed();
        EXPECT_EQ(Form->Position(), C.Expected);
        EXPECT_EQ(Form->Width(), 320);
        FreeAndNil(Interceptor);
    }
}

TEST_F(FormInterceptorTest, ATargetThatIsNotAFormIsRefused) {
    TButton* Button = New<TButton>(nullptr);
    // Both a component of another class and a null target must be refused with the same error.
    for (TObject* Target : {static_cast<TObject*>(Button), static_cast<TObject*>(nullptr)}) {
        try {
            New<TFormStoragePropertyInterceptor>(Target);
            ADD_FAILURE() << "accepted a target that is not a form";
        } catch (const EArgumentException& E) {
            EXPECT_NE(E.Message().find(u"must be a form"), String::npos);
        }
    }
    Button->Free();
}

} // namespace
} // namespace kx
