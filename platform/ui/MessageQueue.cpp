// MessageQueue.cpp: posting, sending, peeking and dispatching messages, timers and hooks.
// The queue holds posted and input messages in arrival order; WM_QUIT, WM_PAINT and WM_TIMER are
// never stored but made when the queue is asked and nothing else waits, as the classic queue
// does, so a paint or a timer never overtakes a posted message.
// Posted messages come before input. Input waits unaddressed and is resolved in place when a peek
// reaches it and its kind can match the peek's range, so a peek for other messages never decides
// its target early.
#include "platform/ui/WinApi.h"

#include "platform/ui/WindowInternal.h"

#include "platform/rtl/Clock.h"
#include "platform/rtl/Exceptions.h"

#include <algorithm>
#include <chrono>
#include <thread>

namespace kx {

namespace {

UInt64 NowMs() {
    return PlatformClock().TickCount64();
}

bool MatchesFilter(const TMsg& Msg, HWND Wnd, UINT Min, UINT Max) {
    if (Wnd == static_cast<HWND>(-1)) {
        if (Msg.Hwnd != 0) {
            return false;
        }
    } else if (Wnd != 0 && Msg.Hwnd != Wnd) {
        return false;
    }
    if (Min == 0 && Max == 0) {
        return true;
    }
    return Msg.Message >= Min && Msg.Message <= Max;
}

bool RangeHas(UINT Msg, UINT Min, UINT Max) {
    return (Min == 0 && Max == 0) || (Msg >= Min && Msg <= Max);
}

TMsg MakeMsg(HWND Wnd, UINT Message, WPARAM WParam, LPARAM LParam) {
    TMsg M;
    M.Hwnd = Wnd;
    M.Message = Message;
    M.WParam = WParam;
    M.LParam = LParam;
    M.Time = GetTickCount();
    M.PtX = WM().CursorPos.X;
    M.PtY = WM().CursorPos.Y;
    return M;
}

TTimerRec* FindTimer(HWND Wnd, NativeUInt Id) {
    for (TTimerRec& T : WM().Timers) {
        if (T.Wnd == Wnd && T.Id == Id) {
            return &T;
        }
    }
    return nullptr;
}

bool TakeTimerMessage(TMsg& Msg, HWND Wnd, UINT Min, UINT Max, bool Remove) {
    if (!RangeHas(WM_TIMER, Min, Max)) {
        return false;
    }
    const UInt64 Now = NowMs();
    TTimerRec* Best = nullptr;
    for (TTimerRec& T : WM().Timers) {
        if (T.Due > Now || (Wnd != 0 && T.Wnd != Wnd)) {
            continue;
        }
        if (!Best || T.Due < Best->Due) {
            Best = &T;
        }
    }
    if (!Best) {
        return false;
    }
    Msg = MakeMsg(Best->Wnd, WM_TIMER, Best->Id, Best->Proc ? 1 : 0);
    if (Remove) {
        // Missed intervals collapse into one message, as the classic timer does.
        Best->Due = Now + Best->Interval;
    }
    return true;
}

bool TakePaintMessage(TMsg& Msg, HWND Wnd, UINT Min, UINT Max) {
    if (!RangeHas(WM_PAINT, Min, Max) || Wnd == static_cast<HWND>(-1)) {
        return false;
    }
    const HWND Target = FindWindowToPaint(Wnd);
    if (Target == 0) {
        return false;
    }
    Msg = MakeMsg(Target, WM_PAINT, 0, 0);
    return true;
}

bool IsPosted(const TQueuedMsg& Entry) {
    return Entry.Input == TQueuedInput::None;
}

bool WantedInput(const TQueuedMsg& Entry, HWND Wnd, UINT Min, UINT Max) {
    switch (Entry.Input) {
    case TQueuedInput::None:
    case TQueuedInput::Resolving:
        return false;
    case TQueuedInput::Addressed:
        return MatchesFilter(Entry.Msg, Wnd, Min, Max);
    default:
        // Input always goes to a window.
        return Wnd != static_cast<HWND>(-1) && InputMayBecome(Entry.Input, Min, Max);
    }
}

std::deque<TQueuedMsg>::iterator FindSerial(UInt64 Serial) {
    auto& Queue = WM().Queue;
    return std::find_if(Queue.begin(), Queue.end(), [Serial](const TQueuedMsg& E) { return E.Serial == Serial; });
}

// Replaces the input entry by the messages it becomes. Resolving sends messages whose handlers
// may peek (the entry is marked so they pass over it) or empty the queue.
void ResolveEntry(UInt64 Serial) {
    auto It = FindSerial(Serial);
    const TQueuedMsg Raw = *It;
    It->Input = TQueuedInput::Resolving;
    std::vector<TMsg> Made;
    try {
        Made = ResolveInput(Raw);
    } catch (...) {
        // A throwing handler must not leave an entry that no peek takes and every wait sees.
        if (auto Left = FindSerial(Serial); Left != WM().Queue.end()) {
            WM().Queue.erase(Left);
        }
        throw;
    }
    It = FindSerial(Serial);
    if (It == WM().Queue.end()) {
        return;
    }
    It = WM().Queue.erase(It);
    for (const TMsg& M : Made) {
        It = std::next(WM().Queue.insert(It, TQueuedMsg{M, TQueuedInput::Addressed, WM().NextSerial++}));
    }
}

bool TakeEntry(std::deque<TQueuedMsg>::iterator It, TMsg& Msg, bool Remove) {
    Msg = It->Msg;
    if (Remove) {
        WM().Queue.erase(It);
    }
    return true;
}

// Posted messages first, then input, as the classic queue hands them out: a character a handler
// posts for an editor it just opened comes before the keys typed behind it.
bool TakeQueuedMessage(TMsg& Msg, HWND Wnd, UINT Min, UINT Max, bool Remove) {
    auto& Queue = WM().Queue;
    auto Posted = std::find_if(Queue.begin(), Queue.end(),
                               [&](const TQueuedMsg& E) { return IsPosted(E) && MatchesFilter(E.Msg, Wnd, Min, Max); });
    if (Posted != Queue.end()) {
        return TakeEntry(Posted, Msg, Remove);
    }
    for (;;) {
        auto It = std::find_if(Queue.begin(), Queue.end(),
                               [&](const TQueuedMsg& E) { return WantedInput(E, Wnd, Min, Max); });
        if (It == Queue.end()) {
            return false;
        }
        if (It->Input == TQueuedInput::Addressed) {
            return TakeEntry(It, Msg, Remove);
        }
        ResolveEntry(It->Serial);
    }
}

bool TakeQuitMessage(TMsg& Msg, HWND Wnd, UINT Min, UINT Max, bool Remove) {
    if (!WM().QuitPosted || !RangeHas(WM_QUIT, Min, Max) || (Wnd != 0 && Wnd != static_cast<HWND>(-1))) {
        return false;
    }
    Msg = MakeMsg(0, WM_QUIT, static_cast<WPARAM>(WM().QuitCode), 0);
    if (Remove) {
        WM().QuitPosted = false;
    }
    return true;
}

Char CharOfKey(Word Vk, bool Shift, bool Ctrl) {
    const bool Caps = (GetKeyState(VK_CAPITAL) & 1) != 0;
    if (Vk >= 'A' && Vk <= 'Z') {
        if (Ctrl) {
            return static_cast<Char>(Vk - 'A' + 1);
        }
        return (Shift != Caps) ? static_cast<Char>(Vk) : static_cast<Char>(Vk - 'A' + 'a');
    }
    if (Ctrl) {
        return 0;
    }
    if (Vk >= '0' && Vk <= '9') {
        static const char16_t Shifted[] = u")!@#$%^&*(";
        return Shift ? Shifted[Vk - '0'] : static_cast<Char>(Vk);
    }
    if (Vk >= VK_NUMPAD0 && Vk <= VK_NUMPAD0 + 9) {
        return static_cast<Char>('0' + Vk - VK_NUMPAD0);
    }
    switch (Vk) {
    case VK_SPACE:
        return u' ';
    case VK_RETURN:
        return u'\r';
    case VK_ESCAPE:
        return 0x1B;
    case VK_BACK:
        return 0x08;
    case VK_TAB:
        return u'\t';
    case VK_ADD:
        return u'+';
    case VK_SUBTRACT:
        return u'-';
    case VK_MULTIPLY:
        return u'*';
    case VK_DIVIDE:
        return u'/';
    case VK_DECIMAL:
        return u'.';
    default:
        return 0;
    }
}

void SetSyncKey(int Vk, bool Down) {
    Byte& S = WM().SyncKeyStates[Vk & 0xFF];
    if (Down && !(S & 0x80)) {
        S ^= 1;
    }
    S = Down ? (S | 0x80) : (S & 0x7F);
}

// GetKeyState answers for the message being handled, so a key's state follows the queue.
void SyncKeyState(const TMsg& Msg) {
    switch (Msg.Message) {
    case WM_KEYDOWN:
    case WM_SYSKEYDOWN:
    case WM_KEYUP:
    case WM_SYSKEYUP: {
        const bool Down = Msg.Message == WM_KEYDOWN || Msg.Message == WM_SYSKEYDOWN;
        const int Vk = static_cast<int>(Msg.WParam & 0xFF);
        SetSyncKey(Vk, Down);
        if (Vk == VK_LSHIFT || Vk == VK_RSHIFT) {
            SetSyncKey(VK_SHIFT, Down);
        } else if (Vk == VK_LCONTROL || Vk == VK_RCONTROL) {
            SetSyncKey(VK_CONTROL, Down);
        } else if (Vk == VK_LMENU || Vk == VK_RMENU) {
            SetSyncKey(VK_MENU, Down);
        }
        break;
    }
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK:
    case WM_LBUTTONUP:
        SetSyncKey(VK_LBUTTON, Msg.Message != WM_LBUTTONUP);
        break;
    case WM_RBUTTONDOWN:
    case WM_RBUTTONDBLCLK:
    case WM_RBUTTONUP:
        SetSyncKey(VK_RBUTTON, Msg.Message != WM_RBUTTONUP);
        break;
    case WM_MBUTTONDOWN:
    case WM_MBUTTONDBLCLK:
    case WM_MBUTTONUP:
        SetSyncKey(VK_MBUTTON, Msg.Message != WM_MBUTTONUP);
        break;
    default:
        break;
    }
}

} // namespace

void QueueInput(TQueuedInput Input, UINT Msg, WPARAM WParam, LPARAM LParam) {
    WM().Queue.push_back(TQueuedMsg{MakeMsg(0, Msg, WParam, LParam), Input, WM().NextSerial++});
}

void RemoveWindowTimers(HWND Wnd) {
    auto& Timers = WM().Timers;
    Timers.erase(std::remove_if(Timers.begin(), Timers.end(), [Wnd](const TTimerRec& T) { return T.Wnd == Wnd; }),
                 Timers.end());
}

void PurgeWindowMessages(HWND Wnd) {
    auto& Queue = WM().Queue;
    Queue.erase(std::remove_if(Queue.begin(), Queue.end(),
                               [Wnd](const TQueuedMsg& E) {
                                   return (E.Input == TQueuedInput::None || E.Input == TQueuedInput::Addressed) &&
                                          E.Msg.Hwnd == Wnd;
                               }),
                Queue.end());
}

void ResetQueue() {
    TWindowManager& M = WM();
    M.Queue.clear();
    M.QuitPosted = false;
    M.Timers.clear();
}

bool PostMessage(HWND Wnd, UINT Msg, WPARAM WParam, LPARAM LParam) {
    if (Wnd != 0 && !IsWindow(Wnd)) {
        return false;
    }
    WM().Queue.push_back(TQueuedMsg{MakeMsg(Wnd, Msg, WParam, LParam), TQueuedInput::None, WM().NextSerial++});
    return true;
}

LRESULT SendMessage(HWND Wnd, UINT Msg, WPARAM WParam, LPARAM LParam) {
    TWndRec* W = FindWnd(Wnd);
    if (!W) {
        return 0;
    }
    if (HasHooks(WH_CALLWNDPROC)) {
        TMessage Info{Msg, WParam, LParam, static_cast<LRESULT>(Wnd)};
        CallHooks(WH_CALLWNDPROC, 0, 0, reinterpret_cast<LPARAM>(&Info));
    }
    // A copy: the procedure may replace itself (subclassing) while it runs.
    const TWndProc Proc = W->Proc;
    if (!Proc) {
        return DefWindowProc(Wnd, Msg, WParam, LParam);
    }
    return Proc(Wnd, Msg, WParam, LParam);
}

void PostQuitMessage(int ExitCode) {
    WM().QuitPosted = true;
    WM().QuitCode = ExitCode;
}

bool PeekMessage(TMsg& Msg, HWND Wnd, UINT Min, UINT Max, UINT RemoveFlags) {
    const bool Remove = (RemoveFlags & PM_REMOVE) != 0;
    if (WM().Queue.empty()) {
        UiBackend().Poll();
    }
    bool Found = TakeQueuedMessage(Msg, Wnd, Min, Max, Remove) || TakeQuitMessage(Msg, Wnd, Min, Max, Remove) ||
                 TakePaintMessage(Msg, Wnd, Min, Max) || TakeTimerMessage(Msg, Wnd, Min, Max, Remove);
    if (!Found) {
        return false;
    }
    if (Remove) {
        SyncKeyState(Msg);
        WM().LastMessageTime = Msg.Time;
        WM().LastMessagePos = {Msg.PtX, Msg.PtY};
    }
    if (HasHooks(WH_GETMESSAGE)) {
        CallHooks(WH_GETMESSAGE, 0, Remove ? PM_REMOVE : PM_NOREMOVE, reinterpret_cast<LPARAM>(&Msg));
    }
    return true;
}

bool GetMessage(TMsg& Msg, HWND Wnd, UINT Min, UINT Max) {
    while (!PeekMessage(Msg, Wnd, Min, Max, PM_REMOVE)) {
        WaitMessage();
    }
    return Msg.Message != WM_QUIT;
}

// An entry being resolved does not count: a loop nested in its resolution would never wait.
bool HasPendingMessages() {
    const auto& Queue = WM().Queue;
    return std::any_of(Queue.begin(), Queue.end(),
                       [](const TQueuedMsg& E) { return E.Input != TQueuedInput::Resolving; });
}

LPARAM GetMessageExtraInfo() {
    return 0;
}

void BroadcastSettingChange() {
    for (HWND Wnd : GetTopLevelWindows()) {
        if (IsWindow(Wnd)) {
            SendMessage(Wnd, WM_SETTINGCHANGE, 0, 0);
        }
    }
}

bool MessageBeep(UINT Type) {
    UiBackend().Beep(Type);
    return true;
}

void WaitMessage() {
    if (HasPendingMessages() || WM().QuitPosted) {
        return;
    }
    if (!UiBackend().Wait(MsUntilNextTimer())) {
        throw EInvalidOperation(u"The message loop waits for input, but no input and no timer can come");
    }
}

bool WaitWithoutDisplay(Int64 MaxWaitMs) {
    if (MaxWaitMs < 0) {
        return false;
    }
    if (auto* Clock = dynamic_cast<TVirtualClock*>(&PlatformClock())) {
        Clock->Advance(static_cast<UInt64>(MaxWaitMs));
    } else {
        std::this_thread::sleep_for(std::chrono::milliseconds(MaxWaitMs));
    }
    return true;
}

bool TranslateMessage(const TMsg& Msg) {
    if (Msg.Message != WM_KEYDOWN && Msg.Message != WM_SYSKEYDOWN) {
        return false;
    }
    const bool Shift = GetKeyState(VK_SHIFT) < 0;
    const bool Ctrl = GetKeyState(VK_CONTROL) < 0 && Msg.Message == WM_KEYDOWN;
    const Char Ch = (Msg.LParam >> 48) == 1 ? static_cast<Char>((Msg.LParam >> 32) & 0xFFFF)
                                            : CharOfKey(static_cast<Word>(Msg.WParam), Shift, Ctrl);
    if (Ch == 0) {
        return false;
    }
    // The character comes next, before anything queued after the key.
    TMsg CharMsg = Msg;
    CharMsg.Message = Msg.Message == WM_KEYDOWN ? WM_CHAR : WM_SYSCHAR;
    CharMsg.WParam = Ch;
    WM().Queue.push_front(TQueuedMsg{CharMsg, TQueuedInput::None, WM().NextSerial++});
    return true;
}

LRESULT DispatchMessage(const TMsg& Msg) {
    if (Msg.Message == WM_TIMER && Msg.LParam != 0) {
        TTimerRec* T = FindTimer(Msg.Hwnd, Msg.WParam);
        if (T && T->Proc) {
            const TTimerProc Proc = T->Proc;
            Proc(Msg.Hwnd, WM_TIMER, Msg.WParam, Msg.Time);
        }
        return 0;
    }
    if (Msg.Hwnd == 0) {
        return 0;
    }
    return SendMessage(Msg.Hwnd, Msg.Message, Msg.WParam, Msg.LParam);
}

Cardinal GetMessageTime() {
    return WM().LastMessageTime;
}
TPoint GetMessagePos() {
    return WM().LastMessagePos;
}

NativeUInt SetTimer(HWND Wnd, NativeUInt IdEvent, UINT Elapse, TTimerProc Proc) {
    if (Wnd != 0 && !IsWindow(Wnd)) {
        return 0;
    }
    // The classic minimum interval; it also keeps a zero interval from starving the queue.
    const UINT Interval = std::max<UINT>(Elapse, 10);
    if (Wnd == 0 && IdEvent == 0) {
        IdEvent = ++WM().NextTimerId;
    }
    TTimerRec* T = FindTimer(Wnd, IdEvent);
    if (!T) {
        WM().Timers.push_back(TTimerRec{});
        T = &WM().Timers.back();
    }
    T->Wnd = Wnd;
    T->Id = IdEvent;
    T->Interval = Interval;
    T->Due = NowMs() + Interval;
    T->Proc = std::move(Proc);
    T->Cosmetic = false;
    return Wnd == 0 ? IdEvent : (IdEvent == 0 ? 1 : IdEvent);
}

NativeUInt SetCosmeticTimer(HWND Wnd, NativeUInt IdEvent, UINT Elapse) {
    const NativeUInt Id = SetTimer(Wnd, IdEvent, Elapse);
    if (TTimerRec* T = Id != 0 ? FindTimer(Wnd, Id) : nullptr) {
        T->Cosmetic = true;
    }
    return Id;
}

bool KillTimer(HWND Wnd, NativeUInt IdEvent) {
    auto& Timers = WM().Timers;
    auto It =
        std::find_if(Timers.begin(), Timers.end(), [&](const TTimerRec& T) { return T.Wnd == Wnd && T.Id == IdEvent; });
    if (It == Timers.end()) {
        return false;
    }
    Timers.erase(It);
    // A WM_TIMER of this timer may be waiting already: take it out, it must not fire any more.
    auto& Queue = WM().Queue;
    Queue.erase(std::remove_if(Queue.begin(), Queue.end(),
                               [&](const TQueuedMsg& E) {
                                   return E.Msg.Message == WM_TIMER && E.Msg.Hwnd == Wnd && E.Msg.WParam == IdEvent;
                               }),
                Queue.end());
    return true;
}

Int64 MsUntilNextTimer(bool CountCosmetic) {
    bool Any = false;
    UInt64 Earliest = 0;
    for (const TTimerRec& T : WM().Timers) {
        if (T.Cosmetic && !CountCosmetic) {
            continue;
        }
        Earliest = Any ? std::min(Earliest, T.Due) : T.Due;
        Any = true;
    }
    if (!Any) {
        return -1;
    }
    const UInt64 Now = NowMs();
    return Earliest <= Now ? 0 : static_cast<Int64>(Earliest - Now);
}

HHOOK SetWindowsHookEx(int HookKind, THookProc Proc) {
    if (!Proc || (HookKind != WH_CBT && HookKind != WH_GETMESSAGE && HookKind != WH_CALLWNDPROC)) {
        return 0;
    }
    THookRec H;
    H.Handle = WM().NextHook++;
    H.Kind = HookKind;
    H.Proc = std::move(Proc);
    WM().Hooks.insert(WM().Hooks.begin(), std::move(H));
    return WM().Hooks.front().Handle;
}

bool UnhookWindowsHookEx(HHOOK Hook) {
    auto& Hooks = WM().Hooks;
    auto It = std::find_if(Hooks.begin(), Hooks.end(), [Hook](const THookRec& H) { return H.Handle == Hook; });
    if (It == Hooks.end()) {
        return false;
    }
    Hooks.erase(It);
    return true;
}

LRESULT CallNextHookEx(HHOOK Hook, int Code, WPARAM WParam, LPARAM LParam) {
    const auto& Hooks = WM().Hooks;
    auto It = std::find_if(Hooks.begin(), Hooks.end(), [Hook](const THookRec& H) { return H.Handle == Hook; });
    if (It == Hooks.end()) {
        return 0;
    }
    const int Kind = It->Kind;
    for (++It; It != Hooks.end(); ++It) {
        if (It->Kind == Kind) {
            const THookProc Proc = It->Proc;
            return Proc(Code, WParam, LParam);
        }
    }
    return 0;
}

bool HasHooks(int Kind) {
    return std::any_of(WM().Hooks.begin(), WM().Hooks.end(), [Kind](const THookRec& H) { return H.Kind == Kind; });
}

LRESULT CallHooks(int Kind, int Code, WPARAM WParam, LPARAM LParam) {
    for (const THookRec& H : WM().Hooks) {
        if (H.Kind == Kind) {
            const THookProc Proc = H.Proc; // the hook may unhook itself
            return Proc(Code, WParam, LParam);
        }
    }
    return 0;
}

} // namespace kx
