// The edit and combo boxes on moment fields that keep milliseconds, a time stamp with its zone among
// them: a paste undone, an edit undone, and control characters pasted leave the field holding every
// part of a moment it was given, or as it was.
#include "EditorsTestSupport.h"

#include "editors/DBComboBoxKx.h"
#include "editors/DBDateTimeEditKx.h"
#include "editors/DBNumberEditKx.h"
#include "platform/db/FieldTypes.h"
#include "platform/rtl/SqlTimeStamp.h"
#include "platform/rtl/Variant.h"
#include "platform/ui/Clipboard.h"
#include "platform/ui/Messages.h"

namespace kx::test {
namespace {

std::string StampText(const TSQLTimeStampOffset& S) {
    return Utf16ToUtf8(SQLTimeStampOffsetToStr(u"dd.mm.yyyy hh:nn:ss.zzz", S));
}

class ZonedStampBoxTest : public EditorsFixture {
protected:
    // A table of one record whose field At of Type holds Held.
    void OpenMoment(TFieldType Type, const TSQLTimeStampOffset& Held) {
        Moments.reset(New<TMemTableKx>(nullptr));
        TMTDataFieldKx* F = Moments->MemTableData()->DataStruct()->CreateField(*DataFieldClassForType(Type));
        F->AssignDataType(Type);
        F->SetFieldName(u"At");
        Moments->Open();
        Moments->Append();
        SetHeld(Held);
        Moments->Post();
        MomentSource.reset(New<TDataSource>(nullptr));
        MomentSource->SetDataSet(Moments.get());
    }
    void SetHeld(const TSQLTimeStampOffset& Held) {
        TField* At = Moments->FieldByName(u"At");
        if (At->DataType() == ftTimeStampOffset) {
            At->SetValue(VarSQLTimeStampOffsetCreate(Held));
        } else {
            At->SetAsDateTime(SQLTimeStampOffsetToDateTime(Held));
        }
    }
    // Every part the field holds, its zone and milliseconds included.
    std::string HeldStamp() {
        TField* At = Moments->FieldByName(u"At");
        if (At->IsNull()) {
            return "Null";
        }
        return StampText(At->DataType() == ftTimeStampOffset ? VarToSQLTimeStampOffset(At->Value())
                                                             : DateTimeToSQLTimeStampOffset(At->AsDateTime()));
    }

    TOwnedPtr<TMemTableKx> Moments;
    TOwnedPtr<TDataSource> MomentSource;
};

TSQLTimeStampOffset Stamp(Word Year, Word Month, Word Day, Word Hour, Word MSec, SmallInt Zone) {
    TSQLTimeStampOffset S = DateTimeToSQLTimeStampOffset(EncodeDateTime(Year, Month, Day, Hour, 0, 0, MSec));
    S.TimeZoneHour = Zone;
    return S;
}

// Regression: the boxes show a moment without its milliseconds, and an edit undone (or a text
// pasted and undone, after the paste stored its moment) gave the field that shown text on leaving:
// 13:00:00,5 became 13:00:00 without a word. A text of control characters pasted on a time stamp with
// its zone was read as a blank one and cleared it.
TEST_F(ZonedStampBoxTest, AnUndoneEditOrPasteKeepsEveryPartOfTheMomentAndControlCharactersAreRefused) {
    enum TWay { TypedUndone, PastedUndone, Pasted };
    const struct {
        TWay Way;
        const char16_t* Text;
        bool Told;
        int GivenMSec; // the field holds 01.02.2023 12:00 and these milliseconds; -1: what it held
    } Cases[] = {
        {TypedUndone, u"1", false, -1},
        {PastedUndone, u"01.02.2023 12:00:00,05", false, 50},
        {PastedUndone, u"01.02.2023 12:00:00,5", false, 500},
        {PastedUndone, u"01.02.2023 12:00:00,05 +00:00", false, 50},
        {Pasted, u"\x01", true, -1},
        {Pasted, u"\x1F\x1F", true, -1},
    };
    const TFormatSettingsScope Scope(DottedDateSettings());
    const TSQLTimeStampOffset Held = Stamp(2024, 11, 28, 13, 500, 3);
    for (const TFieldType Kind : {ftTimeStampOffset, ftTimeStamp, ftDateTime}) {
        const TSQLTimeStampOffset HeldOfType = Kind == ftTimeStampOffset ? Held : Stamp(2024, 11, 28, 13, 500, 0);
        OpenMoment(Kind, HeldOfType);
        for (const bool Combo : {false, true}) {
            for (const auto& C : Cases) {
                SCOPED_TRACE(std::string(Combo ? "combo box, " : "edit box, ") +
                             Utf16ToUtf8(Moments->FieldByName(u"At")->ClassName()) + ", way " + std::to_string(C.Way) +
                             " \"" + Utf16ToUtf8(C.Text) + "\"");
                Moments->Edit();
                SetHeld(HeldOfType);
                Moments->Post();
                TCustomDBEditKx* Box = Combo ? static_cast<TCustomDBEditKx*>(New<TDBComboBoxKx>(Form))
                                             : static_cast<TCustomDBEditKx*>(New<TDBEditKx>(Form));
                Box->SetParent(Form);
                Box->SetBounds(10, 10, 260, 21);
                Box->SetDataSource(MomentSource.get());
                Box->SetDataField(u"At");
                TDBEditKx* Other = PutBox(100);
                Focus(Box);
                const int Beeps = HeadlessBackend().BeepCount();
                const size_t Boxes = Errors.size();
                try {
                    if (C.Way == TypedUndone) {
                        Box->SetSelStart(0);
                        Box->SetSelLength(0);
                        Type(C.Text);
                    } else {
                        Box->SelectAll();
                        Clipboard()->SetAsText(C.Text);
                        Box->Perform(WM_PASTE, 0, 0);
                    }
                    if (C.Way != Pasted) {
                        Box->Perform(WM_UNDO, 0, 0);
                    }
                    Focus(Other);
                } catch (const EAbort&) {
                } catch (const Exception& E) {
                    Errors.push_back(E.Message());
                }
                if (Moments->State() != dsBrowse) {
                    Moments->Post();
                }
                const bool Told = HeadlessBackend().BeepCount() != Beeps || Errors.size() != Boxes;
                // A zone is a part only a time stamp with its zone keeps: another field refuses it.
                const bool Refused = Kind != ftTimeStampOffset && String(C.Text).find(u'+') != String::npos;
                EXPECT_EQ(Told, C.Told || Refused);
                const TSQLTimeStampOffset Expected =
                    C.GivenMSec < 0 || Refused ? HeldOfType : Stamp(2023, 2, 1, 12, static_cast<Word>(C.GivenMSec), 0);
                EXPECT_EQ(HeldStamp(), StampText(Expected));
                Box->Free();
                Other->Free();
            }
        }
    }
    Errors.clear(); // the refusals' own words
}

// Regression: the date box and the number box show a time stamp with its zone without the zone,
// and gave the field the moment they show: an edit made and unmade, or a step, dropped the zone
// +03:00 without a word. They give the moment in the zone the field holds.
TEST_F(ZonedStampBoxTest, TheBoxesThatShowNoZoneKeepTheZoneHeld) {
    const TFormatSettingsScope Scope(DottedDateSettings());
    const TSQLTimeStampOffset Held = Stamp(2024, 11, 28, 13, 0, 3);
    OpenMoment(ftTimeStampOffset, Held);
    const struct {
        bool NumberBox;
        bool Step; // else the shown text's last character typed again
        TSQLTimeStampOffset Stored;
    } Cases[] = {
        {false, false, Held},
        {true, false, Held},
        {true, true, Stamp(2024, 11, 29, 13, 0, 3)},
        {false, true, Stamp(2024, 11, 29, 13, 0, 3)},
    };
    for (const auto& C : Cases) {
        SCOPED_TRACE(std::string(C.NumberBox ? "number box" : "date box") + (C.Step ? ", stepped" : ", edited again"));
        Moments->Edit();
        SetHeld(Held);
        Moments->Post();
        TCustomDBEditKx* Box = C.NumberBox ? static_cast<TCustomDBEditKx*>(New<TDBNumberEditKx>(Form))
                                           : static_cast<TCustomDBEditKx*>(New<TDBDateTimeEditKx>(Form));
        Box->SetParent(Form);
        Box->SetBounds(10, 10, 260, 21);
        if (auto* Number = dynamic_cast<TDBNumberEditKx*>(Box)) {
            Number->SetDecimalPlaces(38);
        }
        Box->SetDataSource(MomentSource.get());
        Box->SetDataField(u"At");
        TDBEditKx* Other = PutBox(100);
        Focus(Box);
        if (C.Step) {
            Box->SetSelStart(0);
            Box->SetSelLength(0);
            Stroke(VK_UP);
        } else {
            const String Shown = Box->Text();
            Stroke(VK_END);
            Stroke(VK_BACK);
            Type(Shown.substr(Shown.size() - 1));
        }
        Focus(Other);
        if (Moments->State() != dsBrowse) {
            Moments->Post();
        }
        EXPECT_EQ(HeldStamp(), StampText(C.Stored));
        Box->Free();
        Other->Free();
    }
}

} // namespace
} // namespace kx::test
