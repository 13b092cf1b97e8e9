// Tests of the window manager: clipping and invalidation as seen in the window images, mouse
// routing (capture, double clicks) and activation of pop-ups.
#include "platform/ui/WinApi.h"

#include "platform/backend/headless/HeadlessBackend.h"
#include "platform/graphics/Bitmap.h"
#include "platform/graphics/Canvas.h"
#include "platform/graphics/Color.h"
#include "platform/graphics/Gdi.h"
#include "platform/graphics/GraphicsObjects.h"
#include "platform/rtl/Clock.h"
#include "platform/ui/PlatformInit.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <functional>

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <vector>

namespace kx {
namespace {

// A window that fills its update region with its colour and counts what it was asked to paint.
struct TPainted {
    TColor Color = clWhite;
    std::vector<TRect> PaintRects;
    std::vector<UINT> Mouse;
    std::vector<TPoint> MousePos;
};

class WindowManagerTest : public ::testing::Test {
protected:
    void SetUp() override {
        InitPlatform();
        Pump();
    }
    void TearDown() override {
        for (HWND W : Made) {
            DestroyWindow(W);
        }
    }

    HWND Make(HWND Parent, TRect R, TColor Color, Cardinal Style = 0, Cardinal ExStyle = 0) {
        TCreateWindowParams P;
        P.Style = (Parent && !(Style & WS_POPUP) ? WS_CHILD : 0) | WS_VISIBLE | Style;
        P.ExStyle = ExStyle;
        P.ClassStyle = CS_DBLCLKS;
        P.Parent = Parent;
        P.X = R.Left;
        P.Y = R.Top;
        P.Width = R.Width();
        P.Height = R.Height();
        auto Data = std::make_shared<TPainted>();
        Data->Color = Color;
        P.WndProc = [this, Data](HWND Wnd, UINT Msg, WPARAM W, LPARAM L) -> LRESULT {
            State[Wnd] = Data;
            if (Msg == WM_NCHITTEST && Wnd == TransparentWnd) {
                return HTTRANSPARENT;
            }
            if (Msg == WM_PAINT) {
                TPaintStruct Ps;
                HDC Dc = BeginPaint(Wnd, Ps);
                Data->PaintRects.push_back(Ps.RcPaint);
                Dc->Brush()->SetColor(Data->Color);
                TRect Client;
                GetClientRect(Wnd, Client);
                Dc->FillRect(Client); // deliberately everything: clipping must keep it inside
                EndPaint(Wnd, Ps);
                return 0;
            }
            if ((Msg >= WM_MOUSEFIRST && Msg <= WM_MOUSELAST) || Msg == WM_CAPTURECHANGED) {
                Data->Mouse.push_back(Msg);
                Data->MousePos.push_back({LParamX(L), LParamY(L)});
            }
            return DefWindowProc(Wnd, Msg, W, L);
        };
        const HWND Wnd = CreateWindowEx(P);
        State[Wnd] = Data;
        if (!Parent || (Style & WS_POPUP)) {
            Made.push_back(Wnd);
        }
        return Wnd;
    }

    void Pump() {
        TMsg M;
        while (PeekMessage(M, 0, 0, 0, PM_REMOVE)) {
            TranslateMessage(M);
            DispatchMessage(M);
        }
    }

    TVirtualClockScope Clock;
    HWND TransparentWnd = 0; // answers HTTRANSPARENT to WM_NCHITTEST
    std::vector<HWND> Made;
    std::map<HWND, std::shared_ptr<TPainted>> State;
};

TEST_F(WindowManagerTest, ChildClipsItsParentsPainting) {
    const HWND Top = Make(0, Bounds(100, 100, 100, 80), clRed, WS_POPUP);
    const HWND Child = Make(Top, Bounds(20, 10, 30, 20), clBlue);
    Pump();
    const TWindowImage Image = GetWindowImage(Top);
    EXPECT_EQ(Image.PixelColor(5, 5), static_cast<Integer>(ColorToRGB(clRed)));
    EXPECT_EQ(Image.PixelColor(20, 10), static_cast<Integer>(ColorToRGB(clBlue)));
    EXPECT_EQ(Image.PixelColor(49, 29), static_cast<Integer>(ColorToRGB(clBlue)));
    EXPECT_EQ(Image.PixelColor(50, 30), static_cast<Integer>(ColorToRGB(clRed)));
    // The parent repaints everything again: the child's pixels stay.
    InvalidateRect(Top, nullptr, true);
    Pump();
    EXPECT_EQ(GetWindowImage(Top).PixelColor(30, 20), static_cast<Integer>(ColorToRGB(clBlue)));
    EXPECT_EQ(GetWindowImage(Child).PixelColor(0, 0), static_cast<Integer>(ColorToRGB(clBlue)));
}

// A top-level window's image follows its size: sized several times while hidden and then shown, it
// is painted whole at the last size; grown while shown, its new part is painted too. A window that
// becomes a child has no image of its own.
TEST_F(WindowManagerTest, ATopLevelWindowsImageFollowsItsSize) {
    const HWND Top = Make(0, Bounds(0, 0, 40, 30), clRed, WS_POPUP);
    ShowWindow(Top, SW_HIDE);
    Pump();
    for (const int Width : {50, 70, 60}) {
        MoveWindow(Top, 0, 0, Width, 45, true);
    }
    ShowWindow(Top, SW_SHOWNOACTIVATE);
    Pump();
    const TWindowImage Shown = GetWindowImage(Top);
    ASSERT_EQ(Shown.Width, 60);
    EXPECT_EQ(Shown.PixelColor(59, 44), static_cast<Integer>(ColorToRGB(clRed)));

    State[Top]->Color = clGreen;
    MoveWindow(Top, 0, 0, 80, 50, true);
    Pump();
    const TWindowImage Grown = GetWindowImage(Top);
    ASSERT_EQ(Grown.Width, 80);
    EXPECT_EQ(Grown.PixelColor(79, 49), static_cast<Integer>(ColorToRGB(clGreen)));

    const HWND Host = Make(0, Bounds(0, 0, 100, 100), clWhite, WS_POPUP);
    SetParent(Top, Host);
    EXPECT_EQ(GetWindowSurface(Top), nullptr);
    EXPECT_NE(GetWindowSurface(Host), nullptr);
    SetParent(Top, 0);
    Pump();
    EXPECT_NE(GetWindowSurface(Top), nullptr);
}

TEST_F(WindowManagerTest, InvalidatingARectangleRepaintsOnlyIt) {
    const HWND Top = Make(0, Bounds(0, 0, 100, 100), clWhite, WS_POPUP);
    Pump();
    State[Top]->PaintRects.clear();
    State[Top]->Color = clGreen;
    const TRect R = Rect(10, 20, 30, 40);
    InvalidateRect(Top, &R, false);
    Pump();
    ASSERT_EQ(State[Top]->PaintRects.size(), 1u);
    EXPECT_EQ(State[Top]->PaintRects[0], R);
    const TWindowImage Image = GetWindowImage(Top);
    EXPECT_EQ(Image.PixelColor(10, 20), static_cast<Integer>(ColorToRGB(clGreen)));
    EXPECT_EQ(Image.PixelColor(29, 39), static_cast<Integer>(ColorToRGB(clGreen)));
    EXPECT_EQ(Image.PixelColor(30, 39), static_cast<Integer>(ColorToRGB(clWhite)));
    EXPECT_EQ(Image.PixelColor(9, 20), static_cast<Integer>(ColorToRGB(clWhite)));
}

TEST_F(WindowManagerTest, MovingAChildRepaintsWhatItUncovers) {
    const HWND Top = Make(0, Bounds(0, 0, 100, 100), clRed, WS_POPUP);
    const HWND Child = Make(Top, Bounds(0, 0, 20, 20), clBlue);
    Pump();
    MoveWindow(Child, 50, 50, 20, 20, true);
    Pump();
    const TWindowImage Image = GetWindowImage(Top);
    EXPECT_EQ(Image.PixelColor(5, 5), static_cast<Integer>(ColorToRGB(clRed)));
    EXPECT_EQ(Image.PixelColor(55, 55), static_cast<Integer>(ColorToRGB(clBlue)));
}

TEST_F(WindowManagerTest, KeyColouredPixelsOfALayeredPopupLetClicksThrough) {
    const HWND Below = Make(0, Bounds(300, 300, 200, 100), clWhite, WS_POPUP);
    // The pop-up is key-coloured except for its child on the right half.
    const HWND Popup = Make(0, Bounds(300, 300, 200, 100), clFuchsia, WS_POPUP, WS_EX_LAYERED);
    const HWND Solid = Make(Popup, Bounds(100, 0, 100, 100), clNavy);
    Pump();
    ASSERT_TRUE(SetLayeredWindowAttributes(Popup, clFuchsia, 255, LWA_COLORKEY));
    Integer Key = 0;
    Byte Alpha = 0;
    Cardinal Flags = 0;
    ASSERT_TRUE(GetLayeredWindowAttributes(Popup, Key, Alpha, Flags));
    EXPECT_EQ(Key, static_cast<Integer>(ColorToRGB(clFuchsia)));
    EXPECT_EQ(Flags, LWA_COLORKEY);

    EXPECT_EQ(WindowFromPoint({350, 350}), Below);
    EXPECT_EQ(WindowFromPoint({450, 350}), Solid);
    auto PressAt = [this](HWND Wnd) -> TPoint {
        const auto& Mouse = State[Wnd]->Mouse;
        const auto It = std::find(Mouse.begin(), Mouse.end(), WM_LBUTTONDOWN);
        return It == Mouse.end() ? TPoint{-1, -1} : State[Wnd]->MousePos[It - Mouse.begin()];
    };
    // The solid part first: a click below would bring the window below to the front.
    HeadlessBackend().Click({450, 350});
    Pump();
    EXPECT_EQ(PressAt(Solid), (TPoint{50, 50}));
    HeadlessBackend().Click({350, 350});
    Pump();
    EXPECT_EQ(PressAt(Below), (TPoint{50, 50}));
    EXPECT_EQ(PressAt(Popup), (TPoint{-1, -1}));
    SetWindowPos(Popup, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);

    // Without the key flag the whole pop-up takes the mouse again.
    SetLayeredWindowAttributes(Popup, clFuchsia, 255, 0);
    EXPECT_EQ(WindowFromPoint({350, 350}), Popup);
}

// A pop-up answering HTTRANSPARENT (a hint over the cell it explains) lets the mouse through to
// the window beneath it; before, the point found the pop-up and the mouse reached no window.
TEST_F(WindowManagerTest, ATransparentPopupLetsTheMouseThroughToTheWindowBelow) {
    const HWND Below = Make(0, Bounds(300, 300, 200, 100), clWhite, WS_POPUP);
    const HWND Hint = Make(0, Bounds(320, 320, 100, 20), clYellow, WS_POPUP, WS_EX_TOPMOST | WS_EX_NOACTIVATE);
    Pump();
    EXPECT_EQ(WindowFromPoint({350, 330}), Hint);
    TransparentWnd = Hint;
    EXPECT_EQ(WindowFromPoint({350, 330}), Below);
    State[Below]->Mouse.clear();
    HeadlessBackend().MouseMove({350, 330});
    Pump();
    ASSERT_FALSE(State[Below]->Mouse.empty());
    EXPECT_EQ(State[Below]->Mouse.back(), WM_MOUSEMOVE);
    EXPECT_EQ(State[Below]->MousePos.back(), (TPoint{50, 30}));
}

TEST_F(WindowManagerTest, MonitorFromRectTakesTheLargestShareElseTheNearest) {
    const std::vector<TMonitorInfo> Saved = GetMonitors();
    const TMonitorInfo Left{Rect(0, 0, 1000, 800), Rect(0, 0, 1000, 760), true};
    const TMonitorInfo Right{Rect(1000, 0, 2000, 800), Rect(1000, 0, 2000, 800), false};
    SetMonitors({Left, Right});
    struct Case {
        TRect R;
        bool OnRight;
        const char* What;
    };
    const Case Cases[] = {
        {Rect(100, 100, 200, 200), false, "inside the first"},
        {Rect(900, 100, 1200, 200), true, "mostly on the second"},
        {Rect(2500, 900, 2600, 950), true, "off screen, nearest to the second"},
        {Rect(-300, -300, -200, -200), false, "off screen, nearest to the first"},
    };
    for (const Case& C : Cases) {
        SCOPED_TRACE(C.What);
        EXPECT_EQ(MonitorFromRect(C.R).WorkareaRect(), C.OnRight ? Right.WorkArea : Left.WorkArea);
    }
    SetMonitors(Saved);
}

TEST_F(WindowManagerTest, SettingChangeReachesEveryTopLevelWindowOnly) {
    std::map<HWND, int> Heard;
    auto Listen = [&Heard](HWND Parent) {
        TCreateWindowParams P;
        P.Style = Parent ? WS_CHILD | WS_VISIBLE : WS_POPUP;
        P.Parent = Parent;
        P.Width = P.Height = 10;
        P.WndProc = [&Heard](HWND Wnd, UINT Msg, WPARAM W, LPARAM L) -> LRESULT {
            if (Msg == WM_SETTINGCHANGE) {
                ++Heard[Wnd];
            }
            return DefWindowProc(Wnd, Msg, W, L);
        };
        return CreateWindowEx(P);
    };
    const HWND Hidden = Listen(0);
    const HWND Child = Listen(Hidden);
    BroadcastSettingChange();
    EXPECT_EQ(Heard[Hidden], 1);
    EXPECT_EQ(Heard[Child], 0);
    DestroyWindow(Hidden);
}

TEST_F(WindowManagerTest, ClickBecomesDownAndUpAndAFastSecondClickADoubleClick) {
    const HWND Top = Make(0, Bounds(200, 200, 100, 100), clWhite, WS_POPUP);
    Pump();
    auto& Mouse = State[Top]->Mouse;
    struct ClickCase {
        UInt64 Wait;
        int DX;
        UINT Expected;
        const char* What;
    };
    const ClickCase Cases[] = {
        {0, 0, WM_LBUTTONDOWN, "first click"},
        {100, 1, WM_LBUTTONDBLCLK, "fast and near: double click"},
        {100, 0, WM_LBUTTONDOWN, "the press after a double click starts over"},
        {501, 0, WM_LBUTTONDOWN, "too slow"},
        {100, 3, WM_LBUTTONDOWN, "too far (4-pixel rectangle)"},
    };
    for (const ClickCase& Case : Cases) {
        SCOPED_TRACE(Case.What);
        Clock.Advance(Case.Wait);
        Mouse.clear();
        HeadlessBackend().Click({210 + Case.DX, 210});
        Pump();
        std::vector<UINT> Buttons;
        for (UINT M : Mouse) {
            if (M != WM_MOUSEMOVE) {
                Buttons.push_back(M);
            }
        }
        ASSERT_EQ(Buttons.size(), 2u);
        EXPECT_EQ(Buttons[0], Case.Expected);
        EXPECT_EQ(Buttons[1], static_cast<UINT>(WM_LBUTTONUP));
    }
}

TEST_F(WindowManagerTest, CaptureRoutesMouseMovesInTheCapturingWindowsCoordinates) {
    const HWND Top = Make(0, Bounds(0, 0, 200, 100), clWhite, WS_POPUP);
    const HWND Left = Make(Top, Bounds(0, 0, 100, 100), clRed);
    const HWND Right = Make(Top, Bounds(100, 0, 100, 100), clBlue);
    Pump();
    HeadlessBackend().MouseMove({150, 50});
    Pump();
    EXPECT_EQ(State[Right]->Mouse.size(), 1u);
    SetCapture(Left);
    HeadlessBackend().MouseMove({160, 60});
    Pump();
    ASSERT_FALSE(State[Left]->Mouse.empty());
    EXPECT_EQ(State[Left]->Mouse.back(), static_cast<UINT>(WM_MOUSEMOVE));
    EXPECT_EQ(State[Left]->MousePos.back(), (TPoint{160, 60})); // outside its own client area
    EXPECT_EQ(State[Right]->Mouse.size(), 1u);
    ReleaseCapture();
    EXPECT_EQ(State[Left]->Mouse.back(), static_cast<UINT>(WM_CAPTURECHANGED));
    HeadlessBackend().MouseMove({170, 60});
    Pump();
    EXPECT_EQ(State[Right]->Mouse.size(), 2u);
}

// Regression: input used to find its window when it arrived, so moves injected together with the
// press whose handler takes the capture went to the window under the pointer instead.
TEST_F(WindowManagerTest, PressCaptureMoveReleaseInOneBurstStaysWithTheCapturingWindow) {
    const HWND Top = Make(0, Bounds(0, 0, 200, 100), clWhite, WS_POPUP);
    const HWND Left = Make(Top, Bounds(0, 0, 100, 100), clRed);
    const HWND Right = Make(Top, Bounds(100, 0, 100, 100), clBlue);
    const TWndProc Inner = GetWindowProc(Left);
    SetWindowProc(Left, [Inner](HWND Wnd, UINT Msg, WPARAM W, LPARAM L) -> LRESULT {
        if (Msg == WM_LBUTTONDOWN) {
            SetCapture(Wnd);
        }
        const LRESULT Result = CallWindowProc(Inner, Wnd, Msg, W, L);
        if (Msg == WM_LBUTTONUP) {
            ReleaseCapture();
        }
        return Result;
    });
    SetActiveWindow(Top);
    Pump();
    HeadlessBackend().MouseDown({50, 50}); // a move to the point, then the press
    HeadlessBackend().MouseMove({150, 50});
    HeadlessBackend().MouseMove({160, 60});
    HeadlessBackend().MouseUp({160, 60});
    HeadlessBackend().MouseMove({170, 60});
    Pump();
    const std::vector<UINT> Expected = {WM_MOUSEMOVE, WM_LBUTTONDOWN, WM_MOUSEMOVE,
                                        WM_MOUSEMOVE, WM_LBUTTONUP,   WM_CAPTURECHANGED};
    EXPECT_EQ(State[Left]->Mouse, Expected);
    ASSERT_GE(State[Left]->MousePos.size(), 5u);
    EXPECT_EQ(State[Left]->MousePos[3], (TPoint{160, 60})); // the capturing window's coordinates
    EXPECT_EQ(State[Left]->MousePos[4], (TPoint{160, 60}));
    // Only the move after the release goes by the pointer again.
    EXPECT_EQ(State[Right]->Mouse, std::vector<UINT>{WM_MOUSEMOVE});
    EXPECT_EQ(State[Right]->MousePos, std::vector<TPoint>{(TPoint{70, 60})});
}

TEST_F(WindowManagerTest, KeysGoToTheFocusOfTheMomentTheyAreTaken) {
    const HWND Top = Make(0, Bounds(0, 0, 200, 100), clWhite, WS_POPUP);
    const HWND First = Make(Top, Bounds(0, 0, 100, 100), clRed);
    const HWND Second = Make(Top, Bounds(100, 0, 100, 100), clBlue);
    std::vector<std::pair<HWND, WPARAM>> Keys;
    for (HWND Wnd : {First, Second}) {
        const TWndProc Inner = GetWindowProc(Wnd);
        SetWindowProc(Wnd, [&Keys, Inner, Second](HWND Wnd, UINT Msg, WPARAM W, LPARAM L) -> LRESULT {
            if (Msg == WM_KEYDOWN) {
                Keys.push_back({Wnd, W});
                SetFocus(Second); // the first key moves the focus, as a Tab does
            }
            return CallWindowProc(Inner, Wnd, Msg, W, L);
        });
    }
    SetActiveWindow(Top);
    SetFocus(First);
    Pump();
    HeadlessBackend().KeyDown('A');
    HeadlessBackend().KeyDown('B');
    Pump();
    const std::vector<std::pair<HWND, WPARAM>> Expected = {{First, 'A'}, {Second, 'B'}};
    EXPECT_EQ(Keys, Expected);
    HeadlessBackend().KeyUp('A');
    HeadlessBackend().KeyUp('B');
    Pump();
}

// The classic caption's colour at column X of a bar starting at Left, Width pixels wide: a
// horizontal gradient from From at the left to To at the right (DESIGN 5.8).
TColorRef CaptionGradientAt(int X, int Left, int Width, TColor From, TColor To) {
    const TColorRef A = ColorToRGB(From), B = ColorToRGB(To);
    const double T = double(X - Left) / (Width - 1);
    auto Mix = [T](int P, int Q) { return static_cast<Byte>(P + (Q - P) * T + 0.5); };
    return RGB(Mix(GetRValue(A), GetRValue(B)), Mix(GetGValue(A), GetGValue(B)), Mix(GetBValue(A), GetBValue(B)));
}

bool CloseTo(TColorRef A, TColorRef B) {
    return std::abs(GetRValue(A) - GetRValue(B)) <= 1 && std::abs(GetGValue(A) - GetGValue(B)) <= 1 &&
           std::abs(GetBValue(A) - GetBValue(B)) <= 1;
}

int Brightness(TColorRef C) {
    return GetRValue(C) + GetGValue(C) + GetBValue(C);
}

TEST_F(WindowManagerTest, CaptionBarShowsTheWindowText) {
    const HWND Top = Make(0, Bounds(100, 100, 200, 100), clWhite, WS_CAPTION | WS_SYSMENU | WS_THICKFRAME);
    SetActiveWindow(Top);
    // A 4-pixel frame, then the 18-pixel bar; the close button sits at its right end.
    constexpr int BarLeft = 4, BarWidth = 192;
    struct CaptionCase {
        const char16_t* Text;
        bool Drawn;
        const char* What;
    };
    const CaptionCase Cases[] = {
        {u"", false, "without text the bar is plain"},
        {u"Settings", true, "the text shows on the bar"},
    };
    for (const CaptionCase& Case : Cases) {
        SCOPED_TRACE(Case.What);
        SetWindowText(Top, Case.Text);
        Pump();
        const TWindowImage Image = GetWindowImage(Top);
        int TextPixels = 0;
        for (int Y = 5; Y < 21; ++Y) {
            for (int X = 6; X < 120; ++X) {
                const TColorRef Bar = CaptionGradientAt(X, BarLeft, BarWidth, clActiveCaption, clGradientActiveCaption);
                TextPixels += CloseTo(static_cast<TColorRef>(Image.PixelColor(X, Y)), Bar) ? 0 : 1;
            }
        }
        EXPECT_EQ(TextPixels > 0, Case.Drawn);
        EXPECT_FALSE(CloseTo(static_cast<TColorRef>(Image.PixelColor(187, 12)),
                             CaptionGradientAt(187, BarLeft, BarWidth, clActiveCaption, clGradientActiveCaption)))
            << "the close button";
    }
}

// The caption's text used to be drawn on the device context's state of before its font and brush
// were chosen: black text on a white box across the bar. Now the bar is the gradient of the
// active or inactive caption and its text white, with the gradient showing around the letters.
TEST_F(WindowManagerTest, CaptionBarIsAGradientWithWhiteTextAndNoBox) {
    const HWND Top = Make(0, Bounds(100, 100, 200, 100), clWhite, WS_CAPTION | WS_SYSMENU | WS_THICKFRAME);
    const HWND Other = Make(0, Bounds(400, 100, 100, 100), clWhite, WS_CAPTION | WS_THICKFRAME);
    SetWindowText(Top, u"Settings");
    constexpr int BarLeft = 4, BarTop = 4, BarWidth = 192, BarHeight = 18, TextEnd = 150;
    struct StateCase {
        HWND Active;
        TColor From;
        TColor To;
        const char* What;
    };
    const StateCase Cases[] = {
        {Top, clActiveCaption, clGradientActiveCaption, "active"},
        {Other, clInactiveCaption, clGradientInactiveCaption, "inactive"},
    };
    for (const StateCase& Case : Cases) {
        SCOPED_TRACE(Case.What);
        SetActiveWindow(Case.Active);
        Pump();
        const TWindowImage Image = GetWindowImage(Top);
        EXPECT_EQ(static_cast<TColorRef>(Image.PixelColor(BarLeft, BarTop)), ColorToRGB(Case.From));
        int Ink = 0, Lightest = 0;
        TRect InkBox = Rect(TextEnd, BarTop + BarHeight, 0, 0);
        for (int Y = BarTop; Y < BarTop + BarHeight; ++Y) {
            for (int X = BarLeft; X < TextEnd; ++X) {
                const TColorRef Bar = CaptionGradientAt(X, BarLeft, BarWidth, Case.From, Case.To);
                const TColorRef Pixel = static_cast<TColorRef>(Image.PixelColor(X, Y));
                if (CloseTo(Pixel, Bar)) {
                    continue;
                }
                ASSERT_GT(Brightness(Pixel), Brightness(Bar)) << "dark text pixel at " << X << "," << Y;
                Lightest = std::max(Lightest, Brightness(Pixel));
                InkBox = Rect(std::min(InkBox.Left, X), std::min(InkBox.Top, Y), std::max(InkBox.Right, X + 1),
                              std::max(InkBox.Bottom, Y + 1));
                ++Ink;
            }
        }
        EXPECT_EQ(Lightest, 3 * 255) << "white text";
        ASSERT_GT(Ink, 0);
        // Letters cover part of their box; a box drawn behind the text would cover all of it.
        EXPECT_LT(Ink, InkBox.Width() * InkBox.Height() * 3 / 4);
    }
}

TEST_F(WindowManagerTest, PopupDoesNotTakeActivationOrFocus) {
    const HWND Main = Make(0, Bounds(0, 0, 300, 300), clWhite, WS_POPUP);
    const HWND Edit = Make(Main, Bounds(10, 10, 50, 20), clWhite);
    SetActiveWindow(Main);
    SetFocus(Edit);
    const HWND Popup = Make(0, Bounds(400, 400, 50, 50), clYellow, WS_POPUP, WS_EX_TOPMOST | WS_EX_NOACTIVATE);
    Pump();
    EXPECT_EQ(GetActiveWindow(), Main);
    EXPECT_EQ(GetFocus(), Edit);
    HeadlessBackend().Click({410, 410});
    Pump();
    EXPECT_EQ(GetActiveWindow(), Main);
    EXPECT_EQ(GetFocus(), Edit);
    ASSERT_GE(State[Popup]->Mouse.size(), 2u); // the pop-up still gets the click
    EXPECT_EQ(GetTopLevelWindows().front(), Popup);
}

TEST_F(WindowManagerTest, ScrollWindowMovesPixelsAndInvalidatesTheUncoveredStrip) {
    const HWND Top = Make(0, Bounds(0, 0, 100, 100), clWhite, WS_POPUP);
    Pump();
    HDC Dc = GetDC(Top);
    Dc->Brush()->SetColor(clRed);
    Dc->FillRect(Rect(0, 0, 100, 10));
    ReleaseDC(Top, Dc);
    TRect Uncovered;
    ScrollWindowEx(Top, 0, 20, nullptr, nullptr, nullptr, &Uncovered, SW_INVALIDATE);
    EXPECT_EQ(Uncovered, Rect(0, 0, 100, 20));
    EXPECT_EQ(GetWindowImage(Top).PixelColor(50, 25), static_cast<Integer>(ColorToRGB(clRed)));
    TRect Pending;
    EXPECT_TRUE(GetUpdateRect(Top, &Pending, false));
    EXPECT_EQ(Pending, Uncovered);
}

// A device context takes the image the last one of its size gave back, but as a new one would be:
// transparent where the window does not show, the window's pixels where it does. An image still
// held elsewhere is not taken again.
TEST_F(WindowManagerTest, ADeviceContextsImageIsTakenAgainAsIfNew) {
    const HWND Top = Make(0, Bounds(0, 0, 100, 100), clWhite, WS_POPUP);
    const HWND Child = Make(Top, Bounds(0, 0, 60, 40), clBlue);
    Make(Top, Bounds(40, 0, 60, 40), clYellow); // covers the child's right third
    Pump();
    // The DC's pixels, copied into a transparent picture.
    const auto PixelsOf = [](HDC Dc) {
        auto Copy = std::make_unique<TBitmap>();
        Copy->SetPixelFormat(pf32bit);
        Copy->SetSize(60, 40);
        BitBlt(Copy->Canvas(), 0, 0, 60, 40, Dc, 0, 0, SRCCOPY);
        return Copy;
    };
    HDC Dc = GetDC(Child);
    const void* First = Dc->Surface();
    // Scribbles over all of it, past the clip too, as code reading back its own pixels could.
    Dc->SelectClipRegion(nullptr);
    Dc->Brush()->SetColor(clRed);
    Dc->FillRect(Rect(0, 0, 60, 40));
    ReleaseDC(Child, Dc);

    // A DC of another size in between takes an image of its own.
    HDC Other = GetDC(Top);
    EXPECT_NE(Other->Surface(), First);
    EXPECT_EQ(Other->Width(), 100);
    Dc = GetDC(Child);
    EXPECT_EQ(Dc->Surface(), First) << "the same image again";
    ReleaseDC(Top, Other);
    const auto Again = PixelsOf(Dc);
    EXPECT_EQ(Again->ScanLine(20)[50], 0u) << "hidden by the sibling: as a new image";
    EXPECT_EQ(Again->ScanLine(20)[10] & 0xFFFFFFu, 0xFF0000u) << "the window's pixel where it shows";
    TCanvas* Holder = New<TCanvas>();
    Holder->SetSurface(Dc->Surface());
    ReleaseDC(Child, Dc);
    Dc = GetDC(Child);
    EXPECT_NE(Dc->Surface(), Holder->Surface()) << "still held elsewhere";
    ReleaseDC(Child, Dc);
    Holder->Free();
}
} // namespace
} // namespace kx
