// DBEditKxRandomRunTest.cpp: a random run over boxes bound to one table (two edit boxes on one
// wide string field, a memo, two date boxes on one date field, a check box, a masked box on a
// short wide field, a box on an 8-bit field), an unbound box and an unbound masked box: typing
// Latin, Cyrillic, characters the 8-bit code page lacks and characters outside the Basic
// Multilingual Plane, pasting, Delete and Backspace in the mask, dates typed over the text
// selected, from the start of the date shown or from a click into it, Esc, focus moves, record
// moves from code and read-only switches, over records whose fields are Null too.
// A model holds what each field of each record and the focused box must hold (for the masked box,
// its edit text place by place); after every step the boxes and the current record are compared
// with it, and after every record move the whole table, so nothing typed is lost, split in half
// or written to another record.
#include "EditorsTestSupport.h"

#include "editors/DBCheckBoxKx.h"
#include "editors/DBDateTimeEditKx.h"
#include "editors/DBMemoKx.h"
#include "platform/rtl/FormatSettings.h"
#include "platform/ui/Clipboard.h"
#include "platform/ui/StdEdit.h"
#include "platform/ui/WinApi.h"
#include "tests/memtable/MemTableKxTestSupport.h"

#include <optional>
#include <random>

namespace kx::test {
namespace {

constexpr int TitleSize = 10;
constexpr int FreeLimit = 12;
constexpr int RowCount = 3;
// Any-character places around a literal; the model below knows this layout.
constexpr const Char* FreeMask = u"cc-ccc;1;_";
constexpr int MaskPlaces = 6;
constexpr int MaskLiteral = 2;
// The bound masked box has FreeMask's places on a wide field shorter than they may hold.
constexpr int CodeSize = 7;
constexpr int AnsiSize = 8;

enum class TKind { Title, Note, Stamp, Flag, Free, Masked, Code, Ansi };

struct TRow {
    String Title;
    String Note;
    Variant Stamp; // Null or a date
    Variant Flag;  // Null or a Boolean
    String Code;   // as stored, "" for Null
    String Ansi;
};

struct TBox {
    TWinControl* Control;
    TKind Kind;
    bool ReadOnly = false;
};

// Appends whole characters of Text to Base while they fit in Limit units: each typed character on
// its own, or (Paste) the longest leading part.
String Fitted(const String& Base, const String& Text, int Limit, bool Paste) {
    String Result = Base;
    for (std::size_t I = 0; I < Text.size();) {
        const std::size_t Units = IsHighSurrogate(Text[I]) ? 2 : 1;
        if (static_cast<int>(Result.size() + Units) <= Limit) {
            Result += Text.substr(I, Units);
        } else if (Paste) {
            break;
        }
        I += Units;
    }
    return Result;
}

// A text's whole characters, a surrogate pair as one.
std::vector<String> WholeChars(const String& Text) {
    std::vector<String> Chars;
    for (std::size_t I = 0; I < Text.size(); ++I) {
        if (SplitsSurrogatePair(Text, I)) {
            Chars.back() += Text[I];
            continue;
        }
        Chars.emplace_back(1, Text[I]);
    }
    return Chars;
}

String Joined(const std::vector<String>& Chars) {
    String Text;
    for (const String& C : Chars) {
        Text += C;
    }
    return Text;
}

// Of the pool's characters, those Windows-1251 has: ASCII and the Russian letters.
bool InCodePage(Char C) {
    return C < 0x80 || (C >= 0x0410 && C <= 0x044F) || C == 0x0401 || C == 0x0451;
}

// A masked edit text's value as the box writes it: blanks as spaces.
String MaskedText(const std::vector<String>& Places) {
    String Text;
    for (const String& C : Places) {
        Text += C == u"_" ? String(u" ") : C;
    }
    return Text;
}

// What the field keeps of the edit text (its size cuts only the blanks at the end), and the edit
// text a stored value shows.
String CodeStored(const String& EditText) {
    return MaskedText(WholeChars(EditText)).substr(0, CodeSize);
}
String CodeShown(const String& Stored) {
    std::vector<String> Chars = WholeChars(Stored);
    Chars.resize(MaskPlaces, u" ");
    Chars[MaskLiteral] = u"-";
    for (String& C : Chars) {
        C = C == u" " ? String(u"_") : C;
    }
    return Joined(Chars);
}

int NextPlace(int From) {
    return From == MaskLiteral ? From + 1 : std::min(From, MaskPlaces);
}

bool SameValue(const Variant& A, const Variant& B) {
    if (VarIsNull(A) || VarIsNull(B)) {
        return VarIsNull(A) == VarIsNull(B);
    }
    return VariantsEqual(A, B);
}

class DBEditKxRandomRunTest : public EditorsFixture {
protected:
    void SetUp() override {
        Settings.emplace(DottedDateSettings());
        EditorsFixture::SetUp();
        Wide = MakeWideEditorsTable(TitleSize);
        AddString(Wide, u"Code", CodeSize, true);
        AddString(Wide, u"Ansi", AnsiSize, false);
        Wide->Open();
        Rows = {
            TRow{u"one", u"first\r\nline", VarFromDateTime(EncodeDate(2024, 3, 1)), Variant(true), u"ab-c", u"\u0436x"},
            TRow{u"\u0401\u0436", u"", VarFromDateTime(EncodeDate(2024, 3, 2)), Variant(false)},
            TRow{u"", u"", Null(), Null()}};
        for (int I = 0; I < RowCount; ++I) {
            Wide->Append();
            Wide->FieldByName(u"ID")->SetAsInteger(I + 1);
            WriteRow(Rows[I]);
            Wide->Post();
        }
        Wide->First();
        WideSource = New<TDataSource>(nullptr);
        WideSource->SetDataSet(Wide);
        PutBoxes();
    }
    void TearDown() override {
        EditorsFixture::TearDown();
        WideSource->Free();
        Wide->Free();
        Settings.reset();
    }

    void WriteRow(const TRow& Row) {
        Wide->FieldByName(u"Title")->SetValue(Row.Title.empty() ? Null() : Variant(Row.Title));
        Wide->FieldByName(u"Note")->SetValue(Row.Note.empty() ? Null() : Variant(Row.Note));
        Wide->FieldByName(u"Stamp")->SetValue(Row.Stamp);
        Wide->FieldByName(u"Flag")->SetValue(Row.Flag);
        Wide->FieldByName(u"Code")->SetValue(Row.Code.empty() ? Null() : Variant(Row.Code));
        Wide->FieldByName(u"Ansi")->SetValue(Row.Ansi.empty() ? Null() : Variant(Row.Ansi));
    }

    template <class T> T* Put(int Y, const String& FieldName, TKind Kind) {
        auto* Box = New<T>(Form);
        Box->SetParent(Form);
        Box->SetBounds(10, Y, 140, 21);
        if (!FieldName.empty()) {
            Box->SetDataSource(WideSource);
            Box->SetDataField(FieldName);
        }
        Boxes.push_back(TBox{Box, Kind});
        return Box;
    }
    void PutBoxes() {
        Put<TDBEditKx>(2, u"Title", TKind::Title);
        Put<TDBEditKx>(24, u"Title", TKind::Title);
        Put<TDBMemoKx>(46, u"Note", TKind::Note)->SetHeight(40);
        Put<TDBDateTimeEditKx>(88, u"Stamp", TKind::Stamp);
        Put<TDBDateTimeEditKx>(110, u"Stamp", TKind::Stamp);
        Put<TDBCheckBoxKx>(132, u"Flag", TKind::Flag);
        Put<TDBEditKx>(0, u"Code", TKind::Code)->SetEditMask(FreeMask);
        Boxes.back().Control->SetBounds(160, 24, 140, 21);
        Put<TDBEditKx>(0, u"Ansi", TKind::Ansi)->SetBounds(160, 46, 140, 21);
        Put<TDBEditKx>(154, String(), TKind::Free)->SetMaxLength(FreeLimit);
        Put<TDBEditKx>(176, String(), TKind::Masked)->SetEditMask(FreeMask);
        MaskedValue = u"__-___";
        Neutral = New<TEdit>(Form);
        Neutral->SetParent(Form);
        Neutral->SetBounds(160, 2, 100, 21);
    }

    int Current() const { return Wide->FieldByName(u"ID")->AsInteger() - 1; }
    TRow& Row() { return Rows[Current()]; }
    TBox* FocusedBox() { return Focused < 0 ? nullptr : &Boxes[Focused]; }

    // What a field, or the unbound box's own value, holds in the model.
    Variant ModelValue(TKind Kind) {
        switch (Kind) {
        case TKind::Title:
            return Variant(Row().Title);
        case TKind::Note:
            return Variant(Row().Note);
        case TKind::Stamp:
            return Row().Stamp;
        case TKind::Flag:
            return Row().Flag;
        case TKind::Free:
            return Variant(FreeValue);
        case TKind::Masked:
            return Variant(MaskedValue);
        case TKind::Code:
            return Variant(CodeShown(Row().Code));
        case TKind::Ansi:
            return Variant(Row().Ansi);
        }
        return Null();
    }
    void SetModelValue(TKind Kind, const Variant& Value) {
        switch (Kind) {
        case TKind::Title:
            Row().Title = Value.AsString();
            break;
        case TKind::Note:
            Row().Note = Value.AsString();
            break;
        case TKind::Stamp:
            Row().Stamp = Value;
            break;
        case TKind::Flag:
            Row().Flag = Value;
            break;
        case TKind::Free:
            FreeValue = Value.AsString();
            break;
        case TKind::Masked:
            MaskedValue = Value.AsString();
            break;
        case TKind::Code:
            Row().Code = CodeStored(Value.AsString());
            break;
        case TKind::Ansi:
            Row().Ansi = Value.AsString();
            break;
        }
    }
    // Leaving a box, or posting its record, writes what the user changed in it.
    void CommitPending() {
        if (TBox* Box = FocusedBox(); Box && Pending) {
            SetModelValue(Box->Kind, *Pending);
        }
        Pending.reset();
    }

    void FocusBox(int Index) {
        if (Index == Focused) {
            return; // the control has the focus already: no exit, nothing written
        }
        CommitPending();
        Focused = Index;
        ASSERT_NO_THROW(Focus(Index < 0 ? static_cast<TWinControl*>(Neutral) : Boxes[Index].Control));
    }

    String RandomText(std::mt19937& Random) {
        static const char16_t* const Pool[] = {u"a",          u"Z", u"\u0436", u"\u0401", u"\U0001F600",
                                               u"\U0001F389", u"7", u"\u4E2D", u"\u00E9"};
        String Text;
        const int Count = 1 + static_cast<int>(Random() % 3);
        for (int I = 0; I < Count; ++I) {
            Text += Pool[Random() % std::size(Pool)];
        }
        return Text;
    }

    bool IsTextKind(TKind Kind) const {
        return Kind == TKind::Title || Kind == TKind::Note || Kind == TKind::Free || Kind == TKind::Ansi;
    }
    int LimitOf(TKind Kind) const {
        return Kind == TKind::Title  ? TitleSize
               : Kind == TKind::Free ? FreeLimit
               : Kind == TKind::Ansi ? AnsiSize
                                     : 0x7FFFFFFE;
    }
    // Whether a masked box's field stores its edit text whole; the blanks at the end may be cut.
    bool Holds(TKind Kind, const std::vector<String>& Places) const {
        const String Text = MaskedText(Places);
        return Kind != TKind::Code || Text.find_last_not_of(u' ') + 1 <= CodeSize;
    }

    void TypeOrPaste(std::mt19937& Random, bool Paste) {
        TBox* Box = FocusedBox();
        if (Box && (Box->Kind == TKind::Masked || Box->Kind == TKind::Code)) {
            EditMasked(Random, Paste);
            return;
        }
        if (!Box || !IsTextKind(Box->Kind)) {
            return;
        }
        auto* Edit = static_cast<TCustomDBEditKx*>(Box->Control);
        const String Text = RandomText(Random);
        const String Base = Pending ? Pending->AsString() : ModelValue(Box->Kind).AsString();
        Edit->SetSelStart(static_cast<int>(Edit->Text().size()));
        if (Paste) {
            Clipboard()->SetAsText(Text);
            Stroke('V', false, true);
        } else {
            Type(Text);
        }
        if (Box->ReadOnly) {
            return;
        }
        // An 8-bit field's box refuses each character its code page lacks, and a paste holding one.
        String Taken = Text;
        if (Box->Kind == TKind::Ansi) {
            std::erase_if(Taken, [](Char C) { return !InCodePage(C); });
            Taken = Paste && Taken != Text ? String() : Taken;
        }
        // An auto-sized box takes a paste whole or not at all; the window of another stops at the limit.
        const bool Whole = Paste && Edit->AutoSize();
        const String Result = !Whole ? Fitted(Base, Taken, LimitOf(Box->Kind), Paste)
                              : static_cast<int>(Base.size() + Taken.size()) <= LimitOf(Box->Kind) ? Base + Taken
                                                                                                   : Base;
        if (Result == Base) {
            return;
        }
        // An auto-sized box writes a paste at once through its text path.
        if (Paste && Edit->AutoSize()) {
            SetModelValue(Box->Kind, Variant(Result));
            Pending.reset();
            return;
        }
        Pending = Variant(Result);
    }

    // Types, pastes, deletes or backspaces at a random place of a masked box. Every character of
    // the pool fits an any-character place; typing past the last place, or what its field cannot
    // hold, is refused, and a paste that does not fit whole is refused whole.
    void EditMasked(std::mt19937& Random, bool Paste) {
        TBox& Box = *FocusedBox();
        auto* Edit = static_cast<TCustomDBEditKx*>(Box.Control);
        const String Base = Pending ? Pending->AsString() : ModelValue(Box.Kind).AsString();
        std::vector<String> Places = WholeChars(Base);
        int Caret = static_cast<int>(Random() % (MaskPlaces + 1));
        Edit->SetSelStart(static_cast<int>(Joined({Places.begin(), Places.begin() + Caret}).size()));
        Edit->SetSelLength(0);
        const unsigned Action = Paste ? 3 : Random() % 3;
        const String Text = RandomText(Random);
        if (Action == 0) {
            Type(Text);
            for (const String& C : WholeChars(Text)) {
                const int Place = NextPlace(Caret);
                std::vector<String> Tried = Places;
                if (Place < MaskPlaces && Holds(Box.Kind, (Tried[Place] = C, Tried))) {
                    Places = Tried;
                    Caret = NextPlace(Place + 1);
                }
            }
        } else if (Action == 1) {
            Stroke(VK_DELETE);
            if (NextPlace(Caret) < MaskPlaces) {
                Places[NextPlace(Caret)] = u"_";
            }
        } else if (Action == 2) {
            Stroke(VK_BACK);
            const int Place = Caret - 1 == MaskLiteral ? Caret - 2 : Caret - 1;
            if (Place >= 0) {
                Places[Place] = u"_";
            }
        } else {
            Clipboard()->SetAsText(Text);
            Stroke('V', false, true);
            std::vector<String> Tried = Places;
            bool Fits = true;
            for (const String& C : WholeChars(Text)) {
                Caret = NextPlace(Caret);
                if (Caret >= MaskPlaces) {
                    Fits = false;
                    break;
                }
                Tried[Caret++] = C;
            }
            if (Fits && Holds(Box.Kind, Tried)) {
                Places = Tried;
            }
        }
        const String Result = Joined(Places);
        if (!Box.ReadOnly && Result != Base) {
            Pending = Variant(Result);
        }
    }

    void TypeDate(std::mt19937& Random) {
        TBox* Box = FocusedBox();
        if (!Box || Box->Kind != TKind::Stamp) {
            return;
        }
        const int Day = 1 + static_cast<int>(Random() % 28);
        const int Month = 1 + static_cast<int>(Random() % 12);
        const int Year = 2000 + static_cast<int>(Random() % 30);
        // Some with their separators and single-digit elements, some as bare digits.
        const bool Dots = Random() % 2 == 0;
        const String Text = Dots ? IntToStr(Day) + u"." + IntToStr(Month) + u"." + IntToStr(Year)
                                 : FormatDateTime(u"ddmmyyyy", EncodeDate(Year, Month, Day));
        // Over the text selected, from the start of the date the box shows, or from a click into its
        // middle, where a date that cannot go in as typed beeps and is taken back with Esc.
        auto* Edit = static_cast<TCustomDBEditKx*>(Box->Control);
        if (const unsigned Start = Random() % 3; Start == 0) {
            Edit->SelectAll();
        } else if (Start == 1) {
            Stroke(VK_HOME);
        } else {
            const auto Place = 1 + Random() % (Edit->EditText().size() - 1);
            const auto Point = static_cast<LPARAM>(Edit->Perform(EM_POSFROMCHAR, Place, 0));
            HeadlessBackend().Click(Edit->ClientToScreen({LParamX(Point) + 1, LParamY(Point) + 2}));
            Application()->ProcessMessages();
        }
        const int Beeps = HeadlessBackend().BeepCount();
        Type(Text);
        if (HeadlessBackend().BeepCount() != Beeps) {
            Escape();
            return;
        }
        if (!Box->ReadOnly) {
            Pending = VarFromDateTime(EncodeDate(Year, Month, Day));
        }
    }

    void Toggle() {
        TBox* Box = FocusedBox();
        if (!Box || Box->Kind != TKind::Flag) {
            return;
        }
        Stroke(VK_SPACE);
        if (Box->ReadOnly) {
            return;
        }
        const Variant Shown = Pending ? *Pending : Row().Flag;
        Pending = Variant(VarIsNull(Shown) ? true : !Shown.AsBoolean());
    }

    void Escape() {
        TBox* Box = FocusedBox();
        if (!Box) {
            return;
        }
        Stroke(VK_ESCAPE);
        Pending.reset();
    }

    void MoveRecord(std::mt19937& Random) {
        // Posting the record writes the focused box's change into it, not into the next one.
        if (TBox* Box = FocusedBox(); Box && Box->Kind != TKind::Free && Box->Kind != TKind::Masked) {
            CommitPending();
        }
        switch (Random() % 4) {
        case 0:
            ASSERT_NO_THROW(Wide->Next());
            break;
        case 1:
            ASSERT_NO_THROW(Wide->Prior());
            break;
        case 2:
            ASSERT_NO_THROW(Wide->First());
            break;
        default:
            ASSERT_NO_THROW(Wide->Last());
            break;
        }
        Application()->ProcessMessages();
        CheckWholeTable();
    }

    void SwitchReadOnly(std::mt19937& Random) {
        const int Index = static_cast<int>(Random() % Boxes.size());
        TBox& Box = Boxes[Index];
        Box.ReadOnly = !Box.ReadOnly;
        if (auto* Check = dynamic_cast<TDBCheckBoxKx*>(Box.Control)) {
            Check->SetReadOnly(Box.ReadOnly);
            // The check box's read-only state is its link's: a change made while editing is dropped.
            if (Index == Focused && Box.ReadOnly) {
                Pending.reset();
            }
            return;
        }
        static_cast<TCustomDBEditKx*>(Box.Control)->SetReadOnly(Box.ReadOnly);
    }

    void CheckBoxes() {
        for (int I = 0; I < static_cast<int>(Boxes.size()); ++I) {
            const TBox& Box = Boxes[I];
            SCOPED_TRACE(testing::Message() << "box " << I);
            const Variant Expected = I == Focused && Pending ? *Pending : ModelValue(Box.Kind);
            if (auto* Check = dynamic_cast<TDBCheckBoxKx*>(Box.Control)) {
                const TCheckBoxState State =
                    VarIsNull(Expected) ? cbGrayed : (Expected.AsBoolean() ? cbChecked : cbUnchecked);
                EXPECT_EQ(Check->State(), State);
                continue;
            }
            if (auto* Date = dynamic_cast<TDBDateTimeEditKx*>(Box.Control)) {
                EXPECT_TRUE(SameValue(Date->Value(), Expected))
                    << Utf16ToUtf8(Date->EditText()) << " for " << Utf16ToUtf8(VarToStrSafe(Expected));
                continue;
            }
            if (Box.Kind == TKind::Code) { // unfocused, it shows its field's display text: blanks as spaces
                const String Text = static_cast<TCustomDBEditKx*>(Box.Control)->Text();
                EXPECT_EQ(Utf16ToUtf8(Text), Utf16ToUtf8(MaskedText(WholeChars(Expected.AsString()))));
                continue;
            }
            if (Box.Kind == TKind::Masked) {
                const String Shown = static_cast<TCustomDBEditKx*>(Box.Control)->EditText();
                EXPECT_FALSE(HasLoneSurrogate(Shown));
                EXPECT_EQ(Utf16ToUtf8(Shown), Utf16ToUtf8(Expected.AsString()));
                continue;
            }
            const String Text = static_cast<TCustomDBEditKx*>(Box.Control)->Text();
            EXPECT_FALSE(HasLoneSurrogate(Text));
            EXPECT_EQ(Utf16ToUtf8(Text), Utf16ToUtf8(Expected.AsString()));
        }
    }

    void CheckCurrentRecord() {
        const TRow& R = Row();
        EXPECT_EQ(Utf16ToUtf8(Wide->FieldByName(u"Title")->AsString()), Utf16ToUtf8(R.Title));
        EXPECT_EQ(Utf16ToUtf8(Wide->FieldByName(u"Note")->AsString()), Utf16ToUtf8(R.Note));
        EXPECT_TRUE(SameValue(Wide->FieldByName(u"Stamp")->Value(), R.Stamp));
        EXPECT_TRUE(SameValue(Wide->FieldByName(u"Flag")->Value(), R.Flag));
        EXPECT_EQ(Utf16ToUtf8(Wide->FieldByName(u"Code")->AsString()), Utf16ToUtf8(R.Code));
        EXPECT_EQ(Utf16ToUtf8(Wide->FieldByName(u"Ansi")->AsString()), Utf16ToUtf8(R.Ansi));
    }

    void CheckWholeTable() {
        ASSERT_EQ(Wide->State(), dsBrowse);
        const int Back = Current() + 1;
        Wide->DisableControls();
        int Seen = 0;
        for (Wide->First(); !Wide->Eof(); Wide->Next()) {
            SCOPED_TRACE(testing::Message() << "record " << Current() + 1);
            CheckCurrentRecord();
            ++Seen;
        }
        Wide->Locate(u"ID", Variant(Back), {});
        Wide->EnableControls();
        EXPECT_EQ(Seen, RowCount);
    }

    void Run(unsigned Seed, int Steps) {
        std::mt19937 Random(Seed);
        for (int Step = 0; Step < Steps && !HasFatalFailure(); ++Step) {
            const unsigned Op = Random() % 16;
            SCOPED_TRACE(testing::Message() << "seed " << Seed << ", step " << Step << ", op " << Op);
            if (Op < 3) {
                const bool Preferred = PreferredBox >= 0 && Random() % 2 == 0;
                FocusBox(Preferred ? PreferredBox : static_cast<int>(Random() % (Boxes.size() + 1)) - 1);
            } else if (Op < 6) {
                TypeOrPaste(Random, false);
            } else if (Op < 8) {
                TypeOrPaste(Random, true);
            } else if (Op < 10) {
                TypeDate(Random);
            } else if (Op < 11) {
                Toggle();
            } else if (Op < 12) {
                Escape();
            } else if (Op < 14) {
                MoveRecord(Random);
            } else {
                SwitchReadOnly(Random);
            }
            ASSERT_TRUE(Errors.empty()) << Utf16ToUtf8(Errors.front());
            CheckBoxes();
            CheckCurrentRecord();
        }
        FocusBox(-1);
        if (Wide->State() != dsBrowse) {
            Wide->Post();
        }
        CheckWholeTable();
    }

    std::optional<TFormatSettingsScope> Settings;
    TMemTableKx* Wide = nullptr;
    TDataSource* WideSource = nullptr;
    TEdit* Neutral = nullptr;
    std::vector<TBox> Boxes;
    std::vector<TRow> Rows;
    String FreeValue;
    String MaskedValue; // the masked box's edit text, its blanks "_"
    int Focused = -1;
    int PreferredBox = -1;          // a box the run focuses half of the time; -1 for none
    std::optional<Variant> Pending; // the focused box's change not yet written
};

TEST_F(DBEditKxRandomRunTest, NothingTypedIsLostSplitOrWrittenToAnotherRecord) {
    for (const unsigned Seed : {1u, 7u, 42u, 2024u}) {
        Run(Seed, 300);
        if (HasFatalFailure()) {
            return;
        }
    }
}

// The masked box took the two halves of a character outside the plane as two characters, one a
// place; here it gets the focus half of the time, so typing, pasting, Delete and Backspace meet
// pairs at every place, and the other boxes go on around it.
TEST_F(DBEditKxRandomRunTest, AMaskedBoxKeepsWholeCharactersPlaceByPlace) {
    PreferredBox = static_cast<int>(Boxes.size()) - 1;
    ASSERT_EQ(Boxes.back().Kind, TKind::Masked);
    for (const unsigned Seed : {3u, 11u, 99u}) {
        Run(Seed, 300);
        if (HasFatalFailure()) {
            return;
        }
    }
}

// A masked box let its value grow past a short wide field, which cut it inside a pair, and an 8-bit
// field stored "?" for a character its code page lacks. Each of the two boxes gets the focus half
// of the time here.
TEST_F(DBEditKxRandomRunTest, ShortAndEightBitFieldsStoreWhatTheirBoxesShow) {
    for (const TKind Kind : {TKind::Code, TKind::Ansi}) {
        const auto Box = std::find_if(Boxes.begin(), Boxes.end(), [Kind](const TBox& B) { return B.Kind == Kind; });
        PreferredBox = static_cast<int>(Box - Boxes.begin());
        for (const unsigned Seed : {5u, 17u, 64u}) {
            Run(Seed, 300);
            if (HasFatalFailure()) {
                return;
            }
        }
    }
}

} // namespace
} // namespace kx::test
