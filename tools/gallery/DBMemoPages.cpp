// DBMemoPages.cpp: see the header. Real memos on a form, one focused as a user would leave it.
#include "DBMemoPages.h"

#include "FoundationPages.h"

#include "editors/DBMemoKx.h"

#include "platform/classes/Strings.h"
#include "platform/graphics/GraphicsObjects.h"
#include "platform/ui/Forms.h"
#include "platform/ui/StdCtrls.h"

#include <string>

namespace kx {
namespace {

// Builds one form with four memos, each under its own label, puts them in different states and
// saves the window as a picture. PutMemo makes a label and memo pair owned by the form, so freeing
// the form at the end releases them all. Flags, colours and scroll bars are set before the form is
// shown; focus and caret follow once the first show has been handled, and a last repaint precedes
// the save.
TDBMemoKx* PutMemo(TForm* Form, int X, int Y, const String& Caption, const String& Text) {
    TLabel* L = New<TLabel>(Form);
    L->SetParent(Form);
    L->SetBounds(X, Y, 185, 13);
    L->SetCaption(Caption);
    TDBMemoKx* Memo = New<TDBMemoKx>(Form);
    Memo->SetParent(Form);
    Memo->SetBounds(X, Y + 16, 185, 89);
    Memo->Lines()->SetText(Text);
    return Memo;
}

} // namespace

void DBMemoPages(const char* Look) {
    TForm* Form = New<TForm>(nullptr);
    Form->SetCaption(u"TDBMemoKx");
    Form->SetFormBorderStyle(bsSingle);
    Form->SetBounds(40, 40, 420, 280);
    Form->Font()->SetName(u"Tahoma");
    Form->Font()->SetHeight(-11);
    Form->SetColor(clBtnFace);
    const String Text = u"Дача, ворота\r\nЗвонить после 9:00\r\nРезервный номер: +79001234567";
    TDBMemoKx* Plain = PutMemo(Form, 10, 10, u"3-D", Text);
    TDBMemoKx* Focused = PutMemo(Form, 210, 10, u"flat, focused", Text);
    Focused->SetFlat(true);
    TDBMemoKx* ReadOnly = PutMemo(Form, 10, 130, u"read-only, grey, border always", Text);
    ReadOnly->SetReadOnly(true);
    ReadOnly->SetFlat(true);
    ReadOnly->SetAlwaysShowBorder(true);
    ReadOnly->Font()->SetColor(clGray);
    // The shared text has three lines, so the added ones bring it to seven, and each added digit
    // is the number of its own line.
    TDBMemoKx* Scrolled = PutMemo(Form, 210, 130, u"scroll bars, no wrap", Text + u"\r\n4\r\n5\r\n6\r\n7");
    Scrolled->SetWordWrap(false);
    Scrolled->SetScrollBars(ssBoth);
    Form->Show();
    Application()->ProcessMessages();
    Focused->SetFocus();
    Focused->SetCaretPos({6, 1});
    Plain->Invalidate();
    Form->Repaint();
    Application()->ProcessMessages();
    SaveWindow(Form->Handle(), (std::string("dbmemo-") + Look + ".png").c_str());
    Form->Free();
}

} // namespace kx
