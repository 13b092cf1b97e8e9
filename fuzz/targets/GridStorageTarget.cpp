// GridStorageTarget.cpp: the stored properties of the data grid and its columns, read from a form
// stream: the grid's published properties and its legacy ones ("VTitleMargin", "UseMultiTitle",
// "TitleHeight", "TitleLines", "FooterColor"), its "Columns" collection, and a column's row-panel
// placement ("InRowLinePos", "InRowLineHeight"). The first byte picks the reader:
//   0: the rest is a component stream read into an empty form, whose grid it makes;
//   1-8: the rest is one property's value, read into the grid (the five legacy properties, then
//        "Columns") or into its first column ("InRowLinePos", "InRowLineHeight").
// Whatever was read, the grid is then shown over a table of three rows and painted, with its row
// panel off and on, in a form shown once for the run.
// Invariants: no crash, no leak, bounded memory and time; a refused stream leaves the form its name
// and its children; a stream that was read saves and reads back the same from its first save on; a
// refused property value leaves its object as it was.
#include "dbgrid/DBGridColumnsKx.h"
#include "dbgrid/DBGridKx.h"
#include "dbgrid/DBGridKxParts.h"
#include "dbgrid/DBGridKxUnit.h"
#include "fuzz/FuzzSupport.h"
#include "memtable/MTDataStructKx.h"
#include "memtable/MemTableDataKx.h"
#include "memtable/MemTableKx.h"
#include "platform/db/DataLink.h"
#include "platform/db/Field.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/SysUtils.h"
#include "platform/ui/Forms.h"
#include "platform/ui/PlatformInit.h"

namespace {

using namespace kx;
using kx::fuzz::Require;

class TFuzzGridForm : public TForm {
public:
    static const TClassRef& StaticClass() {
        static const TClassRef Ref = MakeClassRef<TFuzzGridForm>(u"TFuzzGridForm", &TForm::StaticClass());
        return Ref;
    }
    const TClassRef& ClassType() const override { return StaticClass(); }
    // What the form owns is written with it, so a save carries the grid and what it read, and a
    // stream read into an empty form makes the grid it holds.
    void GetChildren(const TGetChildProc& Proc, TComponent* Root) override {
        for (int I = 0; I < ComponentCount(); ++I) {
            Proc(Components(I));
        }
    }
    // The first grid the form owns; nullptr for none.
    TDBGridKx* Grid() const {
        for (int I = 0; I < ComponentCount(); ++I) {
            if (auto* Found = dynamic_cast<TDBGridKx*>(Components(I))) {
                return Found;
            }
        }
        return nullptr;
    }
};

using TFormPtr = TOwnedPtr<TFuzzGridForm>;

const char16_t* const FieldNames[] = {u"Id", u"Name", u"Code"};

// An empty form, which a stream fills.
TFormPtr NewEmptyForm() {
    TFormPtr Form(New<TFuzzGridForm>(nullptr));
    Form->SetName(u"Stored");
    Form->SetBounds(10, 10, 420, 260);
    return Form;
}

// A form holding a grid of three columns, as the seeds were written from.
TFormPtr NewForm() {
    TFormPtr Form = NewEmptyForm();
    auto* Grid = New<TDBGridKx>(Form.get());
    Grid->SetName(u"Grid");
    Grid->SetParent(Form.get());
    Grid->SetBounds(0, 0, 400, 240);
    for (const char16_t* Name : FieldNames) {
        static_cast<TColumnKx*>(Grid->Columns()->Add())->SetFieldName(Name);
    }
    return Form;
}

// Three rows of an integer and two texts, the fields the columns name.
TDataSource* Rows() {
    static TDataSource* Source = [] {
        auto* Table = New<TMemTableKx>(nullptr);
        Table->SetOptions({mtoPersistentStructKx});
        TMTDataStructKx* Struct = Table->MemTableData()->DataStruct();
        auto* Id = Struct->CreateField<TMTNumericDataFieldKx>();
        Id->SetFieldName(FieldNames[0]);
        Id->SetNumericDataType(fdtIntegerKx);
        for (int I = 1; I < 3; ++I) {
            auto* Text = Struct->CreateField<TMTStringDataFieldKx>();
            Text->SetFieldName(FieldNames[I]);
            Text->SetSize(20);
        }
        Table->Open();
        for (int I = 0; I < 3; ++I) {
            Table->Append();
            Table->FieldByName(u"Id")->SetAsInteger(I + 1);
            Table->FieldByName(u"Name")->SetAsString(u"name " + IntToStr(I));
            Table->FieldByName(u"Code")->SetAsString(u"a rather long code that wraps " + IntToStr(I));
            Table->Post();
        }
        auto* Made = New<TDataSource>(nullptr);
        Made->SetDataSet(Table);
        return Made;
    }();
    return Source;
}

// One shown form for the whole run, where each grid that was read is painted: making and showing a
// window per input would cost more than the reading.
TForm* Host() {
    static TForm* Made = [] {
        TForm* Form = New<TForm>(nullptr);
        Form->SetBounds(10, 10, 420, 260);
        Form->Show();
        return Form;
    }();
    return Made;
}

// What the grid then does with what it read: lay out, fetch and paint its rows, with the row panel
// off and on (the placement values count only there). Its stored size is its form's business: it
// is painted at a fixed one.
void ShowAndPaint(TFuzzGridForm& Form) {
    TDBGridKx* Grid = Form.Grid();
    if (Grid == nullptr) {
        return;
    }
    Grid->SetParent(Host());
    Grid->SetBounds(0, 0, 400, 240);
    Grid->SetDataSourceProp(Rows());
    for (const bool Panel : {false, true}) {
        Grid->RowPanel()->SetActive(Panel);
        Grid->Invalidate();
        Application()->ProcessMessages();
    }
    Grid->SetDataSourceProp(nullptr);
    Grid->SetParent(nullptr);
}

void CheckProperty(int Which, const std::uint8_t* Data, std::size_t Size) {
    static const Char* const Names[] = {u"VTitleMargin", u"UseMultiTitle", u"TitleHeight",  u"TitleLines",
                                        u"FooterColor",  u"Columns",       u"InRowLinePos", u"InRowLineHeight"};
    TFormPtr Form = NewForm();
    TPersistent* Instance = Which < 6 ? static_cast<TPersistent*>(Form->Grid())
                                      : static_cast<TPersistent*>(Form->Grid()->Columns()->Items(0));
    const TBytes Before = kx::fuzz::SaveComponent(*Form);
    TBytesStream Stream;
    Stream.Create(kx::fuzz::OnePropertyBytes(Names[Which], Data, Size));
    TReader Reader(Stream);
    try {
        Reader.ReadProperty(Instance);
    } catch (const Exception&) {
        Require(kx::fuzz::SaveComponent(*Form) == Before, "a refused property value changed its object");
    }
    ShowAndPaint(*Form);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* Data, std::size_t Size) {
    static const bool Started = [] {
        InitPlatform();
        InitDBGridsKxUnit();
        RegisterClass(TFuzzGridForm::StaticClass());
        RegisterClass(TDBGridKx::StaticClass());
        return true;
    }();
    (void)Started;
    if (Size == 0) {
        return 0;
    }
    const int Mode = Data[0] % 9;
    if (Mode == 0) {
        ShowAndPaint(*kx::fuzz::CheckComponentStream(Data + 1, Size - 1, NewEmptyForm));
    } else {
        CheckProperty(Mode - 1, Data + 1, Size - 1);
    }
    return 0;
}
