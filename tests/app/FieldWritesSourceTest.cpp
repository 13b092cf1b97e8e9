// FieldWritesSourceTest.cpp: every write of a field's value in the boxes, the grids, the grid
// services and the editor goes through the one routine of a user's value (WriteFieldTextKx,
// WriteFieldValueKx), or is listed below with its reason. The sources are read as text: a call of a
// field's value setter (each "SetAs..." the field classes declare, read from their headers so that a
// new one is seen; SetText, SetValue, Clear, Assign and loading on a field; a dataset's
// SetFieldValues) outside the routine fails the test, so a new way cannot bypass the rule
// unnoticed. Lines are matched by their content, not their number.
#include "tests/app/AppTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace kx::test {
namespace {

namespace fs = std::filesystem;

std::string ReadText(const fs::path& Path) {
    std::ifstream In(Path, std::ios::binary);
    std::ostringstream Out;
    Out << In.rdbuf();
    return Out.str();
}

bool IsWordChar(char C) {
    return std::isalnum(static_cast<unsigned char>(C)) != 0 || C == '_';
}

// The identifier that starts at At, or empty.
std::string WordAt(const std::string& Text, size_t At) {
    size_t End = At;
    while (End < Text.size() && IsWordChar(Text[End])) {
        ++End;
    }
    return Text.substr(At, End - At);
}

// Whole-word occurrences of Word in Text.
std::vector<size_t> WordsIn(const std::string& Text, const std::string& Word) {
    std::vector<size_t> Found;
    for (size_t At = Text.find(Word); At != std::string::npos; At = Text.find(Word, At + 1)) {
        const bool Starts = At == 0 || !IsWordChar(Text[At - 1]);
        const bool Ends = At + Word.size() >= Text.size() || !IsWordChar(Text[At + Word.size()]);
        if (Starts && Ends) {
            Found.push_back(At);
        }
    }
    return Found;
}

// The value setters of the field classes and the names of those classes, read from their headers.
struct TFieldApi {
    std::set<std::string> Setters;    // called on anything: only fields have them
    std::set<std::string> OnFields;   // write a field's value only when called on a field
    std::set<std::string> FieldTypes; // the field classes and the platform's arrays of fields
};

TFieldApi ReadFieldApi() {
    TFieldApi Api;
    for (const char* Header : {"platform/db/Field.h", "platform/db/FieldTypes.h"}) {
        const std::string Text = ReadText(ProjectFile(Header));
        for (size_t At = Text.find("void SetAs"); At != std::string::npos; At = Text.find("void SetAs", At + 1)) {
            Api.Setters.insert(WordAt(Text, At + 5));
        }
        for (size_t At = Text.find("class T"); At != std::string::npos; At = Text.find("class T", At + 1)) {
            const std::string Name = WordAt(Text, At + 6);
            if (Name.find("Field") != std::string::npos) {
                Api.FieldTypes.insert(Name);
            }
        }
    }
    Api.FieldTypes.insert("TFieldsArrKx");
    Api.OnFields = {"SetText", "SetValue", "Clear", "Assign", "LoadFromStream", "LoadFromFile"};
    return Api;
}

// Text without its comments and the contents of its string and character literals, each line kept
// in its place.
std::string CodeOnly(const std::string& Text) {
    std::string Code = Text;
    for (size_t I = 0; I < Code.size(); ++I) {
        if (Code.compare(I, 2, "//") == 0) {
            while (I < Code.size() && Code[I] != '\n') {
                Code[I++] = ' ';
            }
        } else if (Code.compare(I, 2, "/*") == 0) {
            const size_t End = std::min(Code.find("*/", I + 2), Code.size() - 2) + 2;
            for (; I < End; ++I) {
                Code[I] = Code[I] == '\n' ? '\n' : ' ';
            }
        } else if (Code[I] == '"' || Code[I] == '\'') {
            const char Quote = Code[I];
            for (++I; I < Code.size() && Code[I] != Quote && Code[I] != '\n'; ++I) {
                if (Code[I] == '\\') {
                    Code[I++] = ' ';
                }
                Code[I] = ' ';
            }
        }
    }
    return Code;
}

// The names the source declares as fields ("TStringField* F", "const TField& Key", "auto* F =
// ...Field...(") and as arrays of fields ("std::vector<TField*> Keys", "TFieldsArrKx Fields").
struct TFieldNames {
    std::set<std::string> Fields;
    std::set<std::string> Arrays;
};

TFieldNames FieldNames(const std::string& Code, const TFieldApi& Api) {
    TFieldNames Names;
    for (const std::string& Type : Api.FieldTypes) {
        for (size_t At : WordsIn(Code, Type)) {
            size_t I = At + Type.size();
            bool Array = Type == "TFieldsArrKx";
            while (I < Code.size() && (Code[I] == ' ' || Code[I] == '*' || Code[I] == '&' || Code[I] == '>')) {
                Array = Array || Code[I] == '>';
                ++I;
            }
            std::string Name = WordAt(Code, I);
            if (Name == "const") {
                for (I += 5; I < Code.size() && (Code[I] == ' ' || Code[I] == '*' || Code[I] == '&'); ++I) {
                }
                Name = WordAt(Code, I);
            }
            if (!Name.empty()) {
                (Array ? Names.Arrays : Names.Fields).insert(Name);
            }
        }
    }
    for (size_t At : WordsIn(Code, "auto")) {
        const size_t LineEnd = std::min(Code.find('\n', At), Code.size());
        const std::string Line = Code.substr(At, LineEnd - At);
        const size_t Equals = Line.find('=');
        if (Equals == std::string::npos || Line.find("Field", Equals) == std::string::npos) {
            continue;
        }
        size_t I = 4;
        while (I < Line.size() && (Line[I] == ' ' || Line[I] == '*' || Line[I] == '&')) {
            ++I;
        }
        Names.Fields.insert(WordAt(Line, I));
    }
    return Names;
}

// The last identifier of the receiver that ends just before End ("->" or "." then the call), with
// whether it is called ("Field()") and what the call's name is.
struct TReceiver {
    std::string Name;
    bool Called = false;
    bool Indexed = false;
};

TReceiver ReceiverBefore(const std::string& Line, size_t End) {
    TReceiver Receiver;
    size_t I = End;
    // Brackets or a call at the end of the receiver: "FFields[I]", "FieldByName(u"Name")".
    while (I > 0 && (Line[I - 1] == ']' || Line[I - 1] == ')')) {
        const char Close = Line[I - 1];
        const char Open = Close == ']' ? '[' : '(';
        Receiver.Called = Receiver.Called || Close == ')';
        Receiver.Indexed = Receiver.Indexed || Close == ']';
        int Depth = 0;
        while (I > 0) {
            --I;
            Depth += Line[I] == Close ? 1 : Line[I] == Open ? -1 : 0;
            if (Depth == 0) {
                break;
            }
        }
    }
    size_t Start = I;
    while (Start > 0 && IsWordChar(Line[Start - 1])) {
        --Start;
    }
    Receiver.Name = Line.substr(Start, I - Start);
    return Receiver;
}

bool IsFieldReceiver(const TReceiver& Receiver, const TFieldNames& Names) {
    const std::string& Name = Receiver.Name;
    const auto EndsWith = [&Name](const std::string& Tail) {
        return Name.size() >= Tail.size() && Name.compare(Name.size() - Tail.size(), Tail.size(), Tail) == 0;
    };
    // A call that hands out a field: Field(), FieldByName(...), FindField(...), ColumnField(...).
    if (Receiver.Called && (EndsWith("Field") || EndsWith("FieldByName"))) {
        return true;
    }
    // An element of an array of fields: FFields[I], FMasterFields[I].
    if (Receiver.Indexed) {
        return Names.Arrays.count(Name) > 0 || EndsWith("Fields");
    }
    return !Receiver.Called && Names.Fields.count(Name) > 0;
}

struct TFoundWrite {
    std::string Path;
    int Line = 0;
    std::string Text; // the source line as written, trimmed
};

std::string Trimmed(const std::string& Text) {
    const size_t First = Text.find_first_not_of(" \t\r");
    const size_t Last = Text.find_last_not_of(" \t\r");
    return First == std::string::npos ? std::string() : Text.substr(First, Last - First + 1);
}

// Every line of Source (its path relative to the project, for the report) that writes a field's
// value by a call.
std::vector<TFoundWrite> FieldWritesIn(const std::string& Path, const std::string& Source, const TFieldApi& Api) {
    const std::string Code = CodeOnly(Source);
    const TFieldNames Fields = FieldNames(Code, Api);
    std::vector<TFoundWrite> Found;
    std::istringstream Lines(Code);
    std::istringstream Originals(Source);
    std::string Line;
    std::string Original;
    for (int Number = 1; std::getline(Lines, Line) && std::getline(Originals, Original); ++Number) {
        bool Writes = false;
        for (size_t At = 0; !Writes && At < Line.size(); ++At) {
            const bool Arrow = Line.compare(At, 2, "->") == 0;
            if (!Arrow && Line[At] != '.') {
                continue;
            }
            const size_t NameAt = At + (Arrow ? 2 : 1);
            const std::string Name = WordAt(Line, NameAt);
            if (Name.empty() || Line.compare(NameAt + Name.size(), 1, "(") != 0) {
                continue;
            }
            if (Api.Setters.count(Name) > 0 || Name == "SetFieldValues") {
                Writes = true;
            } else if (Api.OnFields.count(Name) > 0) {
                Writes = IsFieldReceiver(ReceiverBefore(Line, At), Fields);
            }
        }
        if (Writes) {
            Found.push_back({Path, Number, Trimmed(Original)});
        }
    }
    return Found;
}

// The writes that are no user's value, each by its file and a piece of its line.
struct TAllowedWrite {
    const char* Path;
    const char* Content;
    const char* Reason;
};

constexpr TAllowedWrite Allowed[] = {
    {"editors/FieldTextKx.cpp", "Field->SetAsString(", "the routine itself"},
    {"editors/FieldTextKx.cpp", "Field->SetText(", "the routine itself"},
    {"editors/FieldTextKx.cpp", "Field->SetValue(", "the routine itself"},
    {"editors/FieldTextKx.cpp", "Field->SetAsDateTime(", "the routine itself"},
    {"editors/FieldTextKx.cpp", "Field->SetAsVariant(Write.Stamp)", "the routine itself"},
    {"editors/DBImageKx.cpp", "Field()->SetAsBytes(Stream->Bytes())", "a picture's bytes into its blob"},
    {"editors/DBRichEditKx.cpp", "F->SetAsString(RtfText())", "the rich text's own markup into its blob"},
    {"axisgrid/AxisGridRoutinesKx.cpp", "Blob->LoadFromStream(Stream)", "a picture's bytes into its blob"},
    {"app/IdentifierRules.cpp", "Id->SetAsInteger(Free)", "the editor's renumbering: a free identifier"},
    {"app/IdentifierRules.cpp", "Id->SetValue(Id->OldValue())", "the editor puts back the identifier it had"},
    {"app/IdentifierRules.cpp", "Sender->SetAsString(Text)",
     "the identifier field's own text handler, which the routine calls"},
    {"app/IdentifierRules.cpp", "->SetAsInteger(Id)", "the editor's renumbering: a new record's identifier"},
    {"app/IdentifierRules.cpp", "->SetAsString(u\"", "the editor's own section letters of a new record"},
    {"app/IdentifierRules.cpp", "->SetAsInteger(0)", "the editor's own defaults of a new record"},
    {"app/IdentifierRules.cpp", "->SetAsBoolean(false)", "the editor's own defaults of a new record"},
    {"app/SmsIniLoader.cpp", "->SetAs", "the file loader: the file's values, checked against the fields as read"},
    {"app/TelChecklists.cpp", "TelIds->SetAsString(Joined)",
     "the list the ticks make, checked against the file's limit with a message before"},
    {"app/TelChecklists.cpp", "TelIds->SetAsString(Result)", "the editor's renumbering of a telephone"},
    {"app/TelChecklists.cpp", "Checked->SetAsBoolean(", "the editor's own ticks, mirrored from the lists"},
};

std::string Relative(const fs::path& Path) {
    return fs::relative(Path, ProjectFile("")).generic_string();
}

bool IsAllowed(const TFoundWrite& Write, std::vector<int>& Uses) {
    for (size_t I = 0; I < std::size(Allowed); ++I) {
        if (Write.Path == Allowed[I].Path && Write.Text.find(Allowed[I].Content) != std::string::npos) {
            ++Uses[I];
            return true;
        }
    }
    return false;
}

TEST(FieldWritesSourceTest, EveryWriteOfAFieldGoesThroughTheRoutineOrIsListed) {
    const TFieldApi Api = ReadFieldApi();
    ASSERT_GT(Api.Setters.count("SetAsString"), 0u) << "the setters are read from the field headers";
    ASSERT_GT(Api.Setters.count("SetAsBCD") + Api.Setters.count("SetAsCurrency"), 0u);
    ASSERT_GT(Api.FieldTypes.count("TStringField"), 0u);
    std::vector<int> Uses(std::size(Allowed), 0);
    std::vector<std::string> Bypasses;
    for (const char* Folder : {"editors", "axisgrid", "dbgrid", "gridservices", "app"}) {
        for (const fs::directory_entry& Entry : fs::recursive_directory_iterator(ProjectFile(Folder))) {
            const std::string Extension = Entry.path().extension().string();
            if (!Entry.is_regular_file() || (Extension != ".cpp" && Extension != ".h")) {
                continue;
            }
            const std::string Path = Relative(Entry.path());
            for (const TFoundWrite& Write : FieldWritesIn(Path, ReadText(Entry.path()), Api)) {
                if (!IsAllowed(Write, Uses)) {
                    Bypasses.push_back(Write.Path + ":" + std::to_string(Write.Line) + ": " + Write.Text);
                }
            }
        }
    }
    std::string Report;
    for (const std::string& Bypass : Bypasses) {
        Report += Bypass + "\n";
    }
    EXPECT_TRUE(Bypasses.empty()) << "writes of a field that bypass WriteFieldTextKx/WriteFieldValueKx:\n" << Report;
    for (size_t I = 0; I < std::size(Allowed); ++I) {
        EXPECT_GT(Uses[I], 0) << "listed but no longer found: " << Allowed[I].Path << ": " << Allowed[I].Content;
    }
}

// The scan itself: each kind of write it must see, and what it must leave alone.
TEST(FieldWritesSourceTest, TheScanSeesEveryKindOfWriteOnAField) {
    const TFieldApi Api = ReadFieldApi();
    const struct {
        const char* Line;
        bool Write;
    } Cases[] = {
        {"F->SetAsString(Text);", true},
        {"Table->FieldByName(u\"Name\")->SetAsFloat(2.5);", true},
        {"Field()->SetText(Text());", true},
        {"AxisBar->Field()->SetValue(Value);", true},
        {"FMasterFields[I]->SetValue(Value);", true},
        {"Key->Clear();", true},
        {"Blob->LoadFromStream(Stream);", true},
        {"DataSet.SetFieldValues(Names, Value);", true},
        {"Picked->SetAsLargeInt(Number);", true},
        {"WriteFieldTextKx(F, Text);", false},
        {"Edit->SetText(Text);", false},
        {"Items->Clear();", false},
        {"Keys.clear(); Keys.Clear();", false},
        {"Keys[0]->Clear();", true},
        {"Clipboard()->SetAsText(Text);", false},
        {"// F->SetAsString(Text);", false},
        {"Log(u\"F->SetText(x)\");", false},
    };
    for (const auto& C : Cases) {
        SCOPED_TRACE(C.Line);
        const std::string Source =
            "void Write(TStringField* F, TField* Key, TBlobField& Blob, TEdit* Edit, std::vector<TField*> Keys) {\n"
            "    auto* Picked = Table->FindField(u\"Id\");\n" +
            std::string(C.Line) + "\n}\n";
        EXPECT_EQ(FieldWritesIn("x.cpp", Source, Api).size(), C.Write ? 1u : 0u);
    }
}

} // namespace
} // namespace kx::test
