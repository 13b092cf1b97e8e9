// RichEdit.cpp: the rich edit's formats beside the window's text, its messages, streams,
// clipboard and undo. Painting and printing are in RichEditPaint.cpp.
#include "platform/ui/RichEdit.h"

#include "platform/classes/Stream.h"
#include "platform/rtl/Encoding.h"
#include "platform/rtl/Exceptions.h"
#include "platform/ui/Clipboard.h"
#include "platform/ui/Messages.h"
#include "platform/ui/WinApi.h"

#include <algorithm>

namespace kx {

namespace {

// Keeps character and paragraph formats in step with the text of a native edit window, and turns
// formatting, clipboard, stream and undo requests into changes of both. The attribute objects
// build a masked change and send it to the control as a message; the handlers merge it into the
// format tables. Edits made in the window arrive through Change, where SyncWithWindow compares the
// window's text with FShadow and adjusts FChars and FParas by the difference. Code that indexes
// those tables by window position therefore needs that sync to have run first. Undo snapshots
// store indexes into FFormats, so that table may only grow while snapshots exist; SetDocument
// clears both together.
constexpr std::size_t MaxUndoSteps = 100;

// The id is registered on the first call and kept in a static. Windows gives the same id to every
// program that registers this name, which is how RTF passes between applications.
UINT RtfClipboardFormat() {
    static const UINT Format = RegisterClipboardFormat(u"Rich Text Format");
    return Format;
}

// Counts LF only, so a CR LF pair counts once, and a range that ends between the two does not yet
// include the break. Start and End are offsets into Text and must lie within it.
int CountBreaks(const String& Text, std::size_t Start, std::size_t End) {
    return static_cast<int>(std::count(Text.begin() + Start, Text.begin() + End, u'\n'));
}

// Format is taken by value, so the result is a changed copy and members outside Mask keep their
// old values. ApplyCharFormat depends on the copy too: it passes an element of FFormats, which may
// be reallocated when the result is added.
TRtfCharFormat Merge(TRtfCharFormat Format, Cardinal Mask, const TRtfCharFormat& Change) {
    if (Mask & CFM_FACE) {
        Format.Name = Change.Name;
    }
    if (Mask & CFM_SIZE) {
        Format.Size = Change.Size;
    }
    if (Mask & CFM_COLOR) {
        Format.Color = Change.Color;
    }
    constexpr std::pair<Cardinal, TFontStyle> Styles[] = {{CFM_BOLD, TFontStyle::fsBold},
                                                          {CFM_ITALIC, TFontStyle::fsItalic},
                                                          {CFM_UNDERLINE, TFontStyle::fsUnderline},
                                                          {CFM_STRIKEOUT, TFontStyle::fsStrikeOut}};
    // A style bit in Mask means the style is decided by Change, in either direction. With CFM_BOLD
    // in Mask and no fsBold in Change, bold is switched off; without the bit, bold stays as it
    // was.
    for (const auto& [Bit, Style] : Styles) {
        if ((Mask & Bit) == 0) {
            continue;
        }
        if (Change.Style.Contains(Style)) {
            Format.Style.Include(Style);
        } else {
            Format.Style.Exclude(Style);
        }
    }
    return Format;
}

TRtfParaFormat Merge(TRtfParaFormat Format, Cardinal Mask, const TRtfParaFormat& Change) {
    if (Mask & PFM_ALIGNMENT) {
        Format.Alignment = Change.Alignment;
    }
    if (Mask & PFM_NUMBERING) {
        Format.Bullet = Change.Bullet;
    }
    if (Mask & PFM_FIRSTINDENT) {
        Format.FirstIndent = Change.FirstIndent;
    }
    if (Mask & PFM_LEFTINDENT) {
        Format.LeftIndent = Change.LeftIndent;
    }
    if (Mask & PFM_RIGHTINDENT) {
        Format.RightIndent = Change.RightIndent;
    }
    return Format;
}

// WM_CHAR delivers Ctrl with a letter as the letter's place in the alphabet, so Ctrl+C is 3,
// Ctrl+V 22, Ctrl+X 24 and Ctrl+Z 26. Zero means the key is an ordinary character and goes on to
// the memo.
UINT ClipboardKeyMessage(WPARAM Key) {
    switch (Key) {
    case 3:
        return WM_COPY;
    case 22:
        return WM_PASTE;
    case 24:
        return WM_CUT;
    case 26:
        return WM_UNDO;
    default:
        return 0;
    }
}

} // namespace

// --- TTextAttributes ---

TRtfCharFormat TTextAttributes::Get() const {
    if (FType == TAttributeType::atDefaultText) {
        return FOwner->FDefault;
    }
    const int Start = FOwner->SelStart();
    // A format chosen at the caret has no character to live on yet, so it is answered from FTyping
    // until the selection moves.
    if (FOwner->SelLength() == 0 && FOwner->FHasTyping) {
        return FOwner->FTyping;
    }
    // With no selection the character before the caret decides, as it does for inserted text in
    // SyncWithWindow. At position 0 the index is -1, which CharFormatAt clamps to the first
    // character.
    return FOwner->CharFormatAt(FOwner->SelLength() == 0 ? Start - 1 : Start);
}

// Starts with all attributes consistent and takes out those in which a later character differs
// from the first one selected. The cost grows with the length of the selection, and Style runs
// this scan on each call.
TConsistentAttributes TTextAttributes::ConsistentAttributes() const {
    TConsistentAttributes Result = TConsistentAttributes()
                                       .Include(TConsistentAttribute::caBold)
                                       .Include(TConsistentAttribute::caColor)
                                       .Include(TConsistentAttribute::caFace)
                                       .Include(TConsistentAttribute::caItalic)
                                       .Include(TConsistentAttribute::caSize)
                                       .Include(TConsistentAttribute::caStrikeOut)
                                       .Include(TConsistentAttribute::caUnderline);
    // The default format and a bare caret stand for a single format, so nothing can be mixed.
    if (FType == TAttributeType::atDefaultText || FOwner->SelLength() == 0) {
        return Result;
    }
    const int Start = FOwner->SelStart();
    const int End = Start + FOwner->SelLength();
    const TRtfCharFormat First = FOwner->CharFormatAt(Start);
    for (int I = Start + 1; I < End; ++I) {
        const Char Ch = FOwner->FShadow[I];
        // Line breaks show no formatting, so a break whose format differs from the text around it
        // must not make the selection look mixed.
        if (Ch == u'\r' || Ch == u'\n') {
            continue;
        }
        const TRtfCharFormat Other = FOwner->CharFormatAt(I);
        auto Differs = [&](bool Different, TConsistentAttribute Attribute) {
            if (Different) {
                Result.Exclude(Attribute);
            }
        };
        Differs(Other.Name != First.Name, TConsistentAttribute::caFace);
        Differs(Other.Size != First.Size, TConsistentAttribute::caSize);
        Differs(Other.Color != First.Color, TConsistentAttribute::caColor);
        Differs(Other.Style.Contains(TFontStyle::fsBold) != First.Style.Contains(TFontStyle::fsBold),
                TConsistentAttribute::caBold);
        Differs(Other.Style.Contains(TFontStyle::fsItalic) != First.Style.Contains(TFontStyle::fsItalic),
                TConsistentAttribute::caItalic);
        Differs(Other.Style.Contains(TFontStyle::fsUnderline) != First.Style.Contains(TFontStyle::fsUnderline),
                TConsistentAttribute::caUnderline);
        Differs(Other.Style.Contains(TFontStyle::fsStrikeOut) != First.Style.Contains(TFontStyle::fsStrikeOut),
                TConsistentAttribute::caStrikeOut);
    }
    return Result;
}

// Get answers with the first character's styles, and those that are not shared by the selection
// are then removed. If the first character is bold and italic and the next only bold, caItalic is
// missing from the consistent set and the result is bold alone.
TFontStyles TTextAttributes::Style() const {
    TFontStyles Result = Get().Style;
    const TConsistentAttributes Consistent = ConsistentAttributes();
    constexpr std::pair<TConsistentAttribute, TFontStyle> Styles[] = {
        {TConsistentAttribute::caBold, TFontStyle::fsBold},
        {TConsistentAttribute::caItalic, TFontStyle::fsItalic},
        {TConsistentAttribute::caUnderline, TFontStyle::fsUnderline},
        {TConsistentAttribute::caStrikeOut, TFontStyle::fsStrikeOut}};
    for (const auto& [Attribute, Style] : Styles) {
        if (!Consistent.Contains(Attribute)) {
            Result.Exclude(Style);
        }
    }
    return Result;
}

// Goes through Perform rather than calling the control's handler, so that a descendant can see the
// message and refuse it. Change lives on the stack, which is enough because Perform returns after
// the message has been handled.
void TTextAttributes::Apply(Cardinal Mask, const TRtfCharFormat& Format) {
    TRichCharFormat Change{Mask, Format};
    const WPARAM Which = FType == TAttributeType::atDefaultText ? SCF_DEFAULT : SCF_SELECTION;
    FOwner->Perform(EM_SETCHARFORMAT, Which, reinterpret_cast<LPARAM>(&Change));
}

void TTextAttributes::SetName(const String& Value) {
    TRtfCharFormat Format;
    Format.Name = Value;
    Apply(CFM_FACE, Format);
}

void TTextAttributes::SetSize(int Value) {
    TRtfCharFormat Format;
    // Sizes outside 1 to 1638 are pulled to the nearer limit, so 0 becomes 1.
    Format.Size = std::clamp(Value, 1, 1638);
    Apply(CFM_SIZE, Format);
}

void TTextAttributes::SetStyle(TFontStyles Value) {
    TRtfCharFormat Format;
    Format.Style = Value;
    // CFM_STYLES covers the four styles, so Value replaces the whole set: a style missing from it
    // is switched off.
    Apply(CFM_STYLES, Format);
}

void TTextAttributes::SetColor(TColor Value) {
    TRtfCharFormat Format;
    Format.Color = Value;
    Apply(CFM_COLOR, Format);
}

void TTextAttributes::Assign(const TPersistent* Source) {
    const auto* Other = dynamic_cast<const TTextAttributes*>(Source);
    if (Other == nullptr) {
        TPersistent::Assign(Source);
        return;
    }
    // Get reads the source before the message is sent, so copying between two attribute objects of
    // one control works on a finished copy. For a mixed selection the source's first character
    // supplies the values.
    Apply(CFM_FACE | CFM_SIZE | CFM_COLOR | CFM_STYLES, Other->Get());
}

// --- TParaAttributes ---

TRtfParaFormat TParaAttributes::Get() const {
    // The paragraph is looked up on each call, so the answer follows the caret and the object
    // holds no format of its own.
    return FOwner->ParaFormatAt(FOwner->ParagraphOf(FOwner->SelStart()));
}

void TParaAttributes::Apply(Cardinal Mask, const TRtfParaFormat& Format) {
    TRichParaFormat Change{Mask, Format};
    FOwner->Perform(EM_SETPARAFORMAT, 0, reinterpret_cast<LPARAM>(&Change));
}

void TParaAttributes::SetAlignment(TAlignment Value) {
    TRtfParaFormat Format;
    Format.Alignment = Value;
    Apply(PFM_ALIGNMENT, Format);
}

void TParaAttributes::SetNumbering(TNumberingStyle Value) {
    TRtfParaFormat Format;
    Format.Bullet = Value == TNumberingStyle::nsBullet;
    Apply(PFM_NUMBERING, Format);
}

void TParaAttributes::SetFirstIndent(int Value) {
    TRtfParaFormat Format;
    Format.FirstIndent = Value;
    Apply(PFM_FIRSTINDENT, Format);
}

void TParaAttributes::SetLeftIndent(int Value) {
    TRtfParaFormat Format;
    Format.LeftIndent = Value;
    Apply(PFM_LEFTINDENT, Format);
}

void TParaAttributes::SetRightIndent(int Value) {
    TRtfParaFormat Format;
    Format.RightIndent = Value;
    Apply(PFM_RIGHTINDENT, Format);
}

// --- TRichEditStrings ---

namespace {

// Splits at CR LF pairs only; a lone CR or LF stays in the line's text. The result has at least
// one entry: an empty text gives one empty line, and "a\r\n" gives "a" and an empty line.
std::vector<String> SplitParagraphs(const String& Text) {
    std::vector<String> Result(1);
    for (std::size_t I = 0; I < Text.size(); ++I) {
        if (Text[I] == u'\r' && I + 1 < Text.size() && Text[I + 1] == u'\n') {
            ++I;
            Result.emplace_back();
            continue;
        }
        Result.back() += Text[I];
    }
    return Result;
}

// The reverse of SplitParagraphs: breaks go between lines and none follows the last.
String JoinParagraphs(const std::vector<String>& Lines) {
    String Text;
    for (std::size_t I = 0; I < Lines.size(); ++I) {
        Text += (I > 0 ? u"\r\n" : u"") + Lines[I];
    }
    return Text;
}

} // namespace

Integer TRichEditStrings::Count() const {
    const String Text = FOwner->Text();
    // SplitParagraphs would give one empty line here, but an empty control counts as having no
    // lines.
    if (Text.empty()) {
        return 0;
    }
    return static_cast<Integer>(SplitParagraphs(Text).size());
}

String TRichEditStrings::Get(Integer Index) const {
    const std::vector<String> Lines = SplitParagraphs(FOwner->Text());
    if (Index < 0 || Index >= static_cast<Integer>(Lines.size())) {
        Error(u"List index out of bounds (%d)", Index);
    }
    return Lines[Index];
}

void TRichEditStrings::Put(Integer Index, const String& S) {
    std::vector<String> Lines = SplitParagraphs(FOwner->Text());
    if (Index < 0 || Index >= static_cast<Integer>(Lines.size())) {
        Error(u"List index out of bounds (%d)", Index);
    }
    int Start = 0;
    for (Integer I = 0; I < Index; ++I) {
        Start += static_cast<int>(Lines[I].size()) + 2;
    }
    // Replaces the line through the selection, so the window does the edit and the formats follow
    // as for typed text. The user's own selection is lost by this.
    FOwner->SetSelStart(Start);
    FOwner->SetSelLength(static_cast<int>(Lines[Index].size()));
    FOwner->SetSelText(S);
}

void TRichEditStrings::Insert(Integer Index, const String& S) {
    const String Text = FOwner->Text();
    // An empty text must give no lines here, so that index 0 counts as the end and the first line
    // is added without a break before it.
    std::vector<String> Lines = Text.empty() ? std::vector<String>() : SplitParagraphs(Text);
    if (Index < 0 || Index > static_cast<Integer>(Lines.size())) {
        Error(u"List index out of bounds (%d)", Index);
    }
    int Start = 0;
    for (Integer I = 0; I < Index; ++I) {
        Start += static_cast<int>(Lines[I].size()) + 2;
    }
    FOwner->SetSelLength(0);
    // The last line has no break after it, so a line added at the end brings its break in front.
    // Adding "c" to "ab" inserts "\r\nc", while inserting before an existing line puts the break
    // after the new text.
    if (Index == static_cast<Integer>(Lines.size())) {
        FOwner->SetSelStart(static_cast<int>(Text.size()));
        FOwner->SetSelText(Lines.empty() ? S : u"\r\n" + S);
        return;
    }
    FOwner->SetSelStart(Start);
    FOwner->SetSelLength(0);
    FOwner->SetSelText(S + u"\r\n");
}

void TRichEditStrings::Delete(Integer Index) {
    const std::vector<String> Lines = SplitParagraphs(FOwner->Text());
    if (Index < 0 || Index >= static_cast<Integer>(Lines.size())) {
        Error(u"List index out of bounds (%d)", Index);
    }
    int Start = 0;
    for (Integer I = 0; I < Index; ++I) {
        Start += static_cast<int>(Lines[I].size()) + 2;
    }
    int Length = static_cast<int>(Lines[Index].size());
    if (Index + 1 < static_cast<Integer>(Lines.size())) {
        Length += 2;
    } else if (Index > 0) {
        Start -= 2;
        Length += 2;
    }
    FOwner->SetSelStart(Start);
    FOwner->SetSelLength(Length);
    FOwner->SetSelText(String());
}

void TRichEditStrings::Clear() {
    FOwner->SetText(String());
}

String TRichEditStrings::Text() const {
    const String Text = FOwner->Text();
    // Ends the last line with a break, which SetText takes off again, so assigning Text back gives
    // the same lines.
    return Text.empty() ? Text : Text + u"\r\n";
}

void TRichEditStrings::SetText(const String& Value) {
    std::vector<String> Lines = SplitParagraphs(Value);
    if (Lines.size() > 1 && Lines.back().empty()) {
        Lines.pop_back(); // the break after the last line ends it, as in every string list
    }
    // This loads a new document: the lines get the default character format, and undo and Modified
    // are cleared.
    FOwner->SetDocument(PlainTextDocument(JoinParagraphs(Lines), FOwner->FDefault));
}

void TRichEditStrings::LoadFromStream(TStream& Stream) {
    FOwner->LoadFromStream(Stream);
}

void TRichEditStrings::SaveToStream(TStream& Stream) const {
    FOwner->SaveToStream(Stream);
}

// --- TCustomRichEdit ---

const TClassRef& TCustomRichEdit::StaticClass() {
    static const TClassRef Ref = MakeClassRef<TCustomRichEdit>(u"TCustomRichEdit", &TCustomMemo::StaticClass());
    return Ref;
}

const TClassRef& TRichEdit::StaticClass() {
    static const TClassRef Ref = MakeClassRef<TRichEdit>(u"TRichEdit", &TCustomRichEdit::StaticClass());
    return Ref;
}

void TCustomRichEdit::Create(TComponent* AOwner) {
    TCustomMemo::Create(AOwner);
    FSelAttributes.reset(New<TTextAttributes>(this, TAttributeType::atSelected));
    FDefAttributes.reset(New<TTextAttributes>(this, TAttributeType::atDefaultText));
    FParagraph.reset(New<TParaAttributes>(this));
    FRichLines.reset(New<TRichEditStrings>(this));
    // An empty text is still one paragraph, so FParas must start with one entry to satisfy
    // CheckInvariants.
    FParas.assign(1, TRtfParaFormat());
    TakeFontAsDefault();
}

// Only FDefault changes; characters already in the text keep their entries in FFormats. The cached
// measures are dropped because they may rest on the old default.
void TCustomRichEdit::TakeFontAsDefault() {
    FDefault.Name = Font()->Name();
    FDefault.Size = Font()->Size();
    FDefault.Style = Font()->Style();
    FDefault.Color = Font()->Color();
    Remeasure();
}

void TCustomRichEdit::CMFontChanged(TMessage& Message) {
    TCustomMemo::CMFontChanged(Message);
    TakeFontAsDefault();
    Invalidate();
}

void TCustomRichEdit::CreateWnd() {
    TCustomMemo::CreateWnd();
    // The layout keeps its own inset, so the window's default rectangle is the whole client area.
    Perform(EM_SETMARGINS, EC_LEFTMARGIN | EC_RIGHTMARGIN, 0);
    AttachLayout();
    // The window may already hold text when it is created, and the format tables must cover it
    // before they are indexed.
    SyncWithWindow();
}

// Out-of-range positions are clamped, so callers may pass -1 for the position before the text or
// the length for the one after it. With no characters at all the default format answers.
TRtfCharFormat TCustomRichEdit::CharFormatAt(int Index) const {
    if (FChars.empty()) {
        return FDefault;
    }
    return FFormats[FChars[std::clamp<int>(Index, 0, static_cast<int>(FChars.size()) - 1)]];
}

TRtfParaFormat TCustomRichEdit::ParaFormatAt(int Paragraph) const {
    return FParas[std::clamp<std::size_t>(Paragraph, 0, FParas.size() - 1)];
}

// The paragraph number is the count of LFs before Index. In "ab\r\ncd", index 3, between CR and
// LF, is still paragraph 0, and index 4 is paragraph 1.
int TCustomRichEdit::ParagraphOf(int Index) const {
    return CountBreaks(FShadow, 0, std::clamp<std::size_t>(Index, 0, FShadow.size()));
}

void TCustomRichEdit::CheckInvariants() const {
    Assert(FChars.size() == FShadow.size(), "a format per character");
    Assert(FParas.size() == static_cast<std::size_t>(CountBreaks(FShadow, 0, FShadow.size())) + 1,
           "a format per paragraph");
}

// Returns the index of an equal format, or appends it. Existing entries keep their places, because
// FChars and the undo snapshots refer to them by number.
Word TCustomRichEdit::FormatIndex(const TRtfCharFormat& Format) {
    const auto Found = std::find(FFormats.begin(), FFormats.end(), Format);
    if (Found != FFormats.end()) {
        return static_cast<Word>(Found - FFormats.begin());
    }
    FFormats.push_back(Format);
    return static_cast<Word>(FFormats.size() - 1);
}

// Lines the formats up with the window's new text: the changed middle takes the typing format.
void TCustomRichEdit::SyncWithWindow() {
    const String Now = Text();
    // This runs from several places for one change, and the calls after the first must stop here,
    // or they would add empty undo steps.
    if (Now == FShadow) {
        return;
    }
    const std::size_t OldSize = FShadow.size();
    const std::size_t NewSize = Now.size();
    std::size_t Prefix = 0;
    while (Prefix < OldSize && Prefix < NewSize && FShadow[Prefix] == Now[Prefix]) {
        ++Prefix;
    }
    std::size_t Suffix = 0;
    // The suffix may not reach into the prefix, or repeated characters would be counted twice.
    // Going from "aa" to "aaa", the prefix is 2 and the suffix is held at 0, which gives one
    // inserted character.
    while (Suffix < OldSize - Prefix && Suffix < NewSize - Prefix &&
           FShadow[OldSize - 1 - Suffix] == Now[NewSize - 1 - Suffix]) {
        ++Suffix;
    }
    // From "abcd" to "abXd" the prefix is 2 and the suffix 1, so one character is removed and one
    // inserted at position 2.
    const std::size_t Removed = OldSize - Prefix - Suffix;
    const std::size_t Inserted = NewSize - Prefix - Suffix;
    // A single character added exactly where the last insertion ended continues that step and
    // needs no new snapshot. If a character goes in at 5, FTypingEnd becomes 6, and the next one
    // at 6 joins it.
    const bool Typing = !FQuiet && Removed == 0 && Inserted == 1 && static_cast<int>(Prefix) == FTypingEnd;
    if (!FQuiet && !Typing) {
        PushUndo();
    }
    // Must be read before FChars is edited, since the format comes from the old character before
    // the change. At the start of the text the clamp picks the first old character, even if it is
    // being removed.
    const Word Format = FormatIndex(FHasTyping ? FTyping : CharFormatAt(static_cast<int>(Prefix) - 1));
    const int Paragraph = CountBreaks(FShadow, 0, Prefix);
    const int RemovedBreaks = CountBreaks(FShadow, Prefix, Prefix + Removed);
    const int InsertedBreaks = CountBreaks(Now, Prefix, Prefix + Inserted);
    FChars.erase(FChars.begin() + Prefix, FChars.begin() + Prefix + Removed);
    FChars.insert(FChars.begin() + Prefix, Inserted, Format);
    // A copy is needed: the erase below may remove this very entry, and the inserted paragraphs
    // take its format.
    const TRtfParaFormat Para = FParas[Paragraph];
    // Paragraphs removed whole lose their formats; a paragraph joined to the one before takes that one's.
    const bool AtParagraphStart = Prefix == 0 || FShadow[Prefix - 1] == u'\n';
    // In "a\r\nb\r\nc", removing "b\r\n" starts at a paragraph start, so entry 1 goes and "c"
    // keeps its own format. In "a\r\nb", removing the break starts inside paragraph 0, so entry 1
    // goes and the joined line keeps the format of "a".
    const int FirstGone = AtParagraphStart ? Paragraph : Paragraph + 1;
    FParas.erase(FParas.begin() + FirstGone, FParas.begin() + FirstGone + RemovedBreaks);
    FParas.insert(FParas.begin() + FirstGone, InsertedBreaks, Para);
    // The old text was needed up to here for the break counts and the paragraph start test; from
    // here on the tables match the new text.
    FShadow = Now;
    Reformat(static_cast<int>(Prefix));
    // Set after PushUndo, which resets it. Only a plain insertion by the user opens a run that
    // later typing can join.
    FTypingEnd = Removed == 0 && Inserted > 0 && !FQuiet ? static_cast<int>(Prefix + Inserted) : -1;
    Invalidate();
}

// Saves the state before a change, so it must be called while FShadow, FChars and FParas still
// hold the old state. Beyond MaxUndoSteps the oldest step is dropped.
void TCustomRichEdit::PushUndo() {
    if (FUndo.size() >= MaxUndoSteps) {
        FUndo.erase(FUndo.begin());
    }
    // The selection last seen by CheckSelectionChange is stored, because the window's own may have
    // moved with the edit already. It is -1 before the first check, which becomes 0.
    FUndo.push_back(TSnapshot{FShadow, FChars, FParas, FLastSelStart < 0 ? 0 : FLastSelStart,
                              FLastSelLength < 0 ? 0 : FLastSelLength});
    // Ends the typing run, so that a character typed after a formatting change gets its own step.
    FTypingEnd = -1;
}

// FQuiet keeps the change from making an undo step, setting Modified or raising the change event.
// The sync is called directly so that the tables fit the new text on return, whether or not the
// window reported the change.
void TCustomRichEdit::SetWindowTextQuietly(const String& Value) {
    FQuiet = true;
    const bool WasModified = Modified();
    SetText(Value);
    SyncWithWindow();
    FQuiet = false;
    SetModified(WasModified);
}

// Puts text and tables back as they were saved. The saved character indexes are still valid
// because FFormats has only grown since the snapshot was taken.
void TCustomRichEdit::Restore(const TSnapshot& Snapshot) {
    const bool WasModified = Modified();
    FQuiet = true;
    SetText(Snapshot.Text);
    // Assigning the three together replaces whatever SyncWithWindow derived from the text change,
    // which would have guessed the formats.
    FShadow = Snapshot.Text;
    FChars = Snapshot.Chars;
    FParas = Snapshot.Paras;
    Reformat(0);
    FQuiet = false;
    SetModified(WasModified);
    FHasTyping = false;
    FTypingEnd = -1;
    SetSelStart(Snapshot.SelStart);
    SetSelLength(Snapshot.SelLength);
    Invalidate();
}

void TCustomRichEdit::Undo() {
    Perform(EM_UNDO, 0, 0);
}

void TCustomRichEdit::WMUndo(TMessage& Message) {
    if (FUndo.empty() || ReadOnly()) {
        Message.Result = 0;
        return;
    }
    // The step is moved out and popped before Restore runs, so the list no longer holds it when
    // the window starts to send messages.
    const TSnapshot Snapshot = std::move(FUndo.back());
    FUndo.pop_back();
    Restore(Snapshot);
    // Restore put Modified back to its earlier value, but an undo is itself a change of the
    // document.
    SetModified(true);
    // Calls the memo's version directly: the tables are already restored, so no sync is needed.
    // This path does not look at FEventMask.
    TCustomMemo::Change();
    Message.Result = 1;
}

void TCustomRichEdit::Change() {
    // The sync comes before the FQuiet test because the tables must follow changes made by the
    // control as well; only Modified and the event are held back.
    SyncWithWindow();
    if (FQuiet) {
        return;
    }
    SetModified(true);
    if (FEventMask & ENM_CHANGE) {
        TCustomMemo::Change();
    }
}

void TCustomRichEdit::SelectionChange() {
    if (OnSelectionChange) {
        OnSelectionChange(this);
    }
}

// Compares the window's selection with the last one seen, since Dispatch calls this after each
// message it handles. Reading the selection sends messages that come back through Dispatch, and
// FCheckingSelection stops that recursion.
void TCustomRichEdit::CheckSelectionChange() {
    if (!HandleAllocated() || FCheckingSelection) {
        return;
    }
    FCheckingSelection = true;
    const int Start = SelStart();
    const int Length = SelLength();
    FCheckingSelection = false;
    if (Start == FLastSelStart && Length == FLastSelLength) {
        return;
    }
    FLastSelStart = Start;
    FLastSelLength = Length;
    // A format chosen at the caret holds only for that caret position. Text already typed with it
    // carries it on, since the next character takes the format of the one before.
    FHasTyping = false;
    if (FEventMask & ENM_SELCHANGE) {
        SelectionChange();
    }
}

void TCustomRichEdit::Dispatch(TMessage& Message) {
    switch (Message.Msg) {
    case EM_SETCHARFORMAT:
        EMSetCharFormat(Message);
        break;
    case EM_SETPARAFORMAT:
        EMSetParaFormat(Message);
        break;
    case EM_GETEVENTMASK:
        Message.Result = FEventMask;
        break;
    case EM_SETEVENTMASK:
        // The old mask is the answer, so a caller can switch events off for a while and then put
        // the mask back.
        Message.Result = FEventMask;
        FEventMask = Message.LParam;
        break;
    case EM_EXLINEFROMCHAR:
        Message.Result = Perform(EM_LINEFROMCHAR, static_cast<WPARAM>(Message.LParam), 0);
        break;
    case WM_CHAR:
        // The window's own clipboard and undo keys become messages, so this control (and a
        // descendant) does the work.
        if (const UINT Routed = ClipboardKeyMessage(Message.WParam); Routed != 0) {
            Perform(Routed, 0, 0);
            Message.Result = 0;
            break;
        }
        TCustomMemo::Dispatch(Message);
        break;
    case EM_CANUNDO:
        Message.Result = FUndo.empty() ? 0 : 1;
        break;
    case EM_EMPTYUNDOBUFFER:
        // The window keeps an undo buffer of its own, so the message is passed on after the
        // control's steps are dropped.
        FUndo.clear();
        FTypingEnd = -1;
        TCustomMemo::Dispatch(Message);
        break;
    default:
        TCustomMemo::Dispatch(Message);
        break;
    }
    CheckSelectionChange();
}

void TCustomRichEdit::ApplyCharFormat(int Start, int End, Cardinal Mask, const TRtfCharFormat& Format) {
    // Maps old format indexes to new ones, so each distinct format is merged and looked up once
    // however long the range is. 0xFFFF marks an index not yet mapped. The size taken here is
    // enough although FFormats grows in the loop, because characters still to be visited hold old
    // indexes.
    std::vector<Word> Mapped(FFormats.size(), 0xFFFF);
    for (int I = Start; I < End; ++I) {
        Word& Index = Mapped[FChars[I]];
        if (Index == 0xFFFF) {
            Index = FormatIndex(Merge(FFormats[FChars[I]], Mask, Format));
        }
        FChars[I] = Index;
    }
    Reformat(Start);
}

void TCustomRichEdit::EMSetCharFormat(TMessage& Message) {
    const auto* Change = reinterpret_cast<const TRichCharFormat*>(Message.LParam);
    Message.Result = 0;
    if (Change == nullptr) {
        return;
    }
    // SCF_DEFAULT is zero and has no bit to test, so it is recognised by equality before the
    // SCF_ALL bit is looked at.
    if (Message.WParam == SCF_DEFAULT) {
        FDefault = Merge(FDefault, Change->Mask, Change->Format);
        Remeasure();
        if (FShadow.empty()) {
            FHasTyping = false;
        }
        Invalidate();
        Message.Result = 1;
        return;
    }
    int Start = 0;
    int End = static_cast<int>(FShadow.size());
    if ((Message.WParam & SCF_ALL) == 0) {
        Start = SelStart();
        End = Start + SelLength();
    }
    if (Start == End && (Message.WParam & SCF_ALL) == 0) {
        // Nothing is selected, so the change is kept for the next insertion. Changes add up: bold
        // and then italic at the same caret give both, because the second starts from FTyping. No
        // undo step is made, as the text is unchanged.
        FTyping = Merge(FHasTyping ? FTyping : CharFormatAt(Start - 1), Change->Mask, Change->Format);
        FHasTyping = true;
        Message.Result = 1;
        return;
    }
    PushUndo();
    ApplyCharFormat(Start, End, Change->Mask, Change->Format);
    SetModified(true);
    Invalidate();
    Message.Result = 1;
}

void TCustomRichEdit::EMSetParaFormat(TMessage& Message) {
    const auto* Change = reinterpret_cast<const TRichParaFormat*>(Message.LParam);
    Message.Result = 0;
    if (Change == nullptr) {
        return;
    }
    const int First = ParagraphOf(SelStart());
    // The end position counts as touched. In "ab\r\ncd", a selection from 0 to 4 ends at the start
    // of paragraph 1, so both paragraphs change; a bare caret gives First equal to Last.
    const int Last = ParagraphOf(SelStart() + SelLength());
    PushUndo();
    for (int I = First; I <= Last && I < static_cast<int>(FParas.size()); ++I) {
        FParas[I] = Merge(FParas[I], Change->Mask, Change->Format);
    }
    Reformat(SelStart());
    SetModified(true);
    Invalidate();
    Message.Result = 1;
}

// Builds runs by joining neighbouring characters of equal format, and closes a paragraph at each
// CR LF within the range. Start and Length are clamped to the text, and a negative Length counts
// as 0. The result has a last paragraph even when the range is empty.
TRtfDocument TCustomRichEdit::Document(int Start, int Length) {
    SyncWithWindow();
    const int Size = static_cast<int>(FShadow.size());
    Start = std::clamp(Start, 0, Size);
    const int End = std::clamp(Start + std::max(Length, 0), Start, Size);
    TRtfDocument Result;
    TRtfParagraph Paragraph;
    int ParaIndex = ParagraphOf(Start);
    for (int I = Start; I < End; ++I) {
        const Char Ch = FShadow[I];
        if (Ch == u'\r' && I + 1 < End && FShadow[I + 1] == u'\n') {
            Paragraph.Format = FParas[ParaIndex++];
            Result.Paragraphs.push_back(std::move(Paragraph));
            Paragraph = TRtfParagraph();
            ++I;
            continue;
        }
        const TRtfCharFormat& Format = FFormats[FChars[I]];
        if (Paragraph.Runs.empty() || !(Paragraph.Runs.back().Format == Format)) {
            Paragraph.Runs.push_back(TRtfRun{String(), Format});
        }
        Paragraph.Runs.back().Text += Ch;
    }
    // The last paragraph has no break in the range to close it, so it is added here with the
    // format of the paragraph the range ends in.
    Paragraph.Format = FParas[std::min<std::size_t>(ParaIndex, FParas.size() - 1)];
    Result.Paragraphs.push_back(std::move(Paragraph));
    NormaliseDocument(Result);
    return Result;
}

void TCustomRichEdit::SetDocument(const TRtfDocument& Document) {
    // The text goes first, so that FShadow has its final length. The formats the sync derives on
    // the way are thrown away and rebuilt from the document's runs.
    SetWindowTextQuietly(DocumentText(Document));
    FFormats.clear();
    FChars.assign(FShadow.size(), 0);
    FParas.clear();
    std::size_t Pos = 0;
    for (const TRtfParagraph& Paragraph : Document.Paragraphs) {
        for (const TRtfRun& Run : Paragraph.Runs) {
            const Word Format = FormatIndex(Run.Format);
            std::fill_n(FChars.begin() + Pos, Run.Text.size(), Format);
            Pos += Run.Text.size();
        }
        if (Pos < FChars.size()) {
            // The CR and LF are in no run but need a format each. They take that of the character
            // before, or the default when the document opens with an empty paragraph. The last
            // paragraph ends at the end of the text and skips this.
            FChars[Pos] = FChars[Pos + 1] = Pos > 0 ? FChars[Pos - 1] : FormatIndex(FDefault);
            Pos += 2;
        }
        FParas.push_back(Paragraph.Format);
    }
    // Keeps at least one entry in the table when the document has no characters.
    if (FFormats.empty()) {
        FormatIndex(FDefault);
    }
    if (FParas.empty()) {
        FParas.emplace_back();
    }
    Remeasure();
    // The snapshots index the format table that was just rebuilt, so keeping them would restore
    // wrong formats.
    FUndo.clear();
    FTypingEnd = -1;
    FHasTyping = false;
    SetModified(false);
    Invalidate();
}

void TCustomRichEdit::LoadFromStream(TStream& Stream) {
    const Int64 Size = Stream.Size() - Stream.Position();
    TBytes Bytes(static_cast<std::size_t>(std::max<Int64>(Size, 0)));
    // Read may deliver fewer bytes than asked for, so the buffer is cut to what arrived before its
    // contents are examined.
    Bytes.resize(static_cast<std::size_t>(Stream.Read(Bytes.data(), static_cast<Int64>(Bytes.size()))));
    if (!FPlainText && IsRtf(Bytes.data(), Bytes.size())) {
        SetDocument(ReadRtf(Bytes.data(), Bytes.size()));
        return;
    }
    TTextEncoding Encoding = TTextEncoding::Ansi;
    std::size_t Bom = 0;
    // A byte order mark decides the encoding and Bom gives the bytes to skip. Without one, bytes
    // that form valid UTF-8 are read as such, and the rest as the ANSI code page.
    if (!DetectPreamble(Bytes.data(), Bytes.size(), Encoding, Bom) && IsValidUtf8(Bytes.data(), Bytes.size())) {
        Encoding = TTextEncoding::Utf8;
    }
    SetDocument(PlainTextDocument(DecodeBytes(Bytes.data() + Bom, Bytes.size() - Bom, Encoding), FDefault));
}

// Plain text goes out in the code page when it holds every character, else as UTF-8 with its mark.
void TCustomRichEdit::SaveToStream(TStream& Stream) {
    if (!FPlainText) {
        Stream.WriteBuffer(WriteRtf(Document(0, static_cast<int>(FShadow.size()))));
        return;
    }
    const String Value = Text();
    const TBytes Ansi = EncodeString(Value, TTextEncoding::Ansi);
    // The test is a round trip: a character the code page cannot hold comes back different, and
    // the text is then written as UTF-8.
    if (DecodeBytes(Ansi.data(), Ansi.size(), TTextEncoding::Ansi) == Value) {
        Stream.WriteBuffer(Ansi);
        return;
    }
    Stream.WriteBuffer(Preamble(TTextEncoding::Utf8));
    Stream.WriteBuffer(EncodeString(Value, TTextEncoding::Utf8));
}

void TCustomRichEdit::CopySelection() {
    if (SelLength() == 0) {
        return;
    }
    // Both clipboard formats are made from this one document, so the plain text and the RTF
    // describe the same selection.
    const TRtfDocument Selected = Document(SelStart(), SelLength());
    TClipboard& Board = *::kx::Clipboard();
    Board.Open();
    Board.SetAsText(DocumentText(Selected));
    if (!FPlainText) {
        Board.SetAsData(RtfClipboardFormat(), WriteRtf(Selected));
    }
    Board.Close();
}

void TCustomRichEdit::WMCopy(TMessage& Message) {
    CopySelection();
    Message.Result = 0;
}

void TCustomRichEdit::WMCut(TMessage& Message) {
    if (ReadOnly() || SelLength() == 0) {
        return;
    }
    CopySelection();
    // The removal is sent as WM_CLEAR, so a descendant can refuse it, and it follows the copy
    // because the selection is gone afterwards.
    Perform(WM_CLEAR, 0, 0);
    Message.Result = 0;
}

// Inserts the plain text first and then writes the pasted formats over the inserted positions.
// This relies on SetSelText having brought the change through SyncWithWindow, so that FChars and
// FParas already have room for it.
void TCustomRichEdit::PasteDocument(const TRtfDocument& Pasted) {
    const int Start = SelStart();
    SetSelText(DocumentText(Pasted));
    int Pos = Start;
    int Paragraph = ParagraphOf(Start);
    for (std::size_t P = 0; P < Pasted.Paragraphs.size(); ++P) {
        // The 2 steps over the CR LF between paragraphs. With Start 4 and the paragraphs "ab" and
        // "c", positions 4 to 5 and then 8 are filled. The first pasted paragraph joins the one at
        // the caret, which keeps its paragraph format.
        if (P > 0) {
            Pos += 2;
            FParas[++Paragraph] = Pasted.Paragraphs[P].Format;
        }
        for (const TRtfRun& Run : Pasted.Paragraphs[P].Runs) {
            const Word Format = FormatIndex(Run.Format);
            std::fill_n(FChars.begin() + Pos, Run.Text.size(), Format);
            Pos += static_cast<int>(Run.Text.size());
        }
    }
    Reformat(Start);
    Invalidate();
}

void TCustomRichEdit::WMPaste(TMessage& Message) {
    if (ReadOnly()) {
        return;
    }
    const TClipboard& Board = *::kx::Clipboard();
    Message.Result = 0;
    // A paste that brings no text (a picture alone, no owner, an empty text) would only take the
    // selection away: that is Delete's job.
    if (!FPlainText && Board.HasFormat(RtfClipboardFormat())) {
        const TBytes Bytes = Board.AsData(RtfClipboardFormat());
        const TRtfDocument Document = ReadRtf(Bytes.data(), Bytes.size());
        if (DocumentText(Document).empty()) {
            MessageBeep(0);
            return;
        }
        PasteDocument(Document);
        return;
    }
    const String Pasted = Board.AsText();
    if (Pasted.empty()) {
        MessageBeep(0);
        return;
    }
    // Plain text brings no formats, so SyncWithWindow gives it the typing format or that of the
    // character before it.
    SetSelText(Pasted);
}

} // namespace kx
