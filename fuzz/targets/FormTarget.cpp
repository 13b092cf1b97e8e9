// FormTarget.cpp: the readers of a stored form: a form holding a cell grid (its "ColWidths" and
// "RowHeights"), an axis grid (its "Bars" collection), a rich box (its "RtfText") and an image
// (its picture's "Data"), and the form property interceptor. The first byte picks the reader:
//   0: the rest is a component stream read into the form;
//   1: the rest is a property list read into the form's interceptor, which then restores the form;
//   2-7: the rest is one property's value, read into ColWidths, RowHeights, Bars, RtfText,
//        Picture.Data or the interceptor's WindowState.
// Invariants: no crash, no leak, bounded memory and time; a refused stream leaves the form its name
// and its children; a stream that was read saves and reads back the same from its first save on;
// a refused property value leaves its object as it was (a refused WindowState, the interceptor and
// the form it restores).
#include "axisgrid/DBAxisGridDefaultsKx.h"
#include "axisgrid/DBAxisGridKx.h"
#include "axisgrid/PropFilerKx.h"
#include "editors/DBRichEditKx.h"
#include "fuzz/FuzzSupport.h"
#include "gridbase/CustomGridKx.h"
#include "platform/rtl/Exceptions.h"
#include "platform/ui/ExtCtrls.h"
#include "platform/ui/Forms.h"
#include "platform/ui/PlatformInit.h"

#include <memory>

namespace {

using namespace kx;
using kx::fuzz::Require;

class TFuzzCellGrid : public TCustomGridKx {
public:
    static const TClassRef& StaticClass() {
        static const TClassRef Ref = MakeClassRef<TFuzzCellGrid>(u"TFuzzCellGrid", &TCustomGridKx::StaticClass());
        return Ref;
    }
    const TClassRef& ClassType() const override { return StaticClass(); }
};

class TFuzzAxisGrid : public TCustomDBAxisGridKx {
public:
    static const TClassRef& StaticClass() {
        static const TClassRef Ref = MakeClassRef<TFuzzAxisGrid>(u"TFuzzAxisGrid", &TCustomDBAxisGridKx::StaticClass());
        return Ref;
    }
    const TClassRef& ClassType() const override { return StaticClass(); }
    String BarsPropertyName() override { return u"Bars"; }
};

class TFuzzForm : public TForm {
public:
    static const TClassRef& StaticClass() {
        static const TClassRef Ref = MakeClassRef<TFuzzForm>(u"TFuzzForm", &TForm::StaticClass());
        return Ref;
    }
    const TClassRef& ClassType() const override { return StaticClass(); }

    TFuzzCellGrid* Cells = nullptr;
    TFuzzAxisGrid* Axis = nullptr;
    TDBRichEditKx* Rich = nullptr;
    TImage* Image = nullptr;
};

using TFormPtr = TOwnedPtr<TFuzzForm>;

// The form as the seeds were written from: each reader's object, named, on the form.
TFormPtr NewForm() {
    TFormPtr Form(New<TFuzzForm>(nullptr));
    Form->SetName(u"Stored");
    Form->SetBounds(10, 10, 400, 300);
    Form->Cells = New<TFuzzCellGrid>(Form.get());
    Form->Cells->SetName(u"Cells");
    Form->Cells->SetSaveCellExtents(true);
    Form->Cells->SetParent(Form.get());
    Form->Axis = New<TFuzzAxisGrid>(Form.get());
    Form->Axis->SetName(u"Axis");
    Form->Axis->SetParent(Form.get());
    Form->Rich = New<TDBRichEditKx>(Form.get());
    Form->Rich->SetName(u"Rich");
    Form->Rich->SetParent(Form.get());
    Form->Rich->HandleNeeded(); // the document is read only into a box with a window
    Form->Image = New<TImage>(Form.get());
    Form->Image->SetName(u"Image");
    Form->Image->SetParent(Form.get());
    return Form;
}

void ReadPropertyList(TPersistent& Instance, const TBytes& Bytes, bool One) {
    TBytesStream Stream;
    Stream.Create(Bytes);
    TReader Reader(Stream);
    if (One) {
        Reader.ReadProperty(&Instance);
        return;
    }
    while (!Reader.EndOfList()) {
        Reader.ReadProperty(&Instance);
    }
    Reader.ReadListEnd();
}

void CheckInterceptor(const TBytes& Bytes, bool One) {
    TFormPtr Form = NewForm();
    TOwnedPtr<TFormStoragePropertyInterceptor> Interceptor(New<TFormStoragePropertyInterceptor>(Form.get()));
    const TWindowState StateBefore = Form->WindowState();
    const TRect BoundsBefore = Form->BoundsRect();
    try {
        ReadPropertyList(*Interceptor, Bytes, One);
    } catch (const Exception&) {
        if (!One) {
            return;
        }
        // A refused value leaves the interceptor holding the form's own, which it restores unchanged.
        Require(Interceptor->WindowState() == StateBefore, "a refused value changed the interceptor");
        Interceptor->Readed();
        Require(Form->WindowState() == StateBefore && Form->BoundsRect() == BoundsBefore,
                "a refused value changed the form");
        return;
    }
    Interceptor->Readed();
    (void)Form->BoundsRect();
    (void)Form->RestoredBounds();
}

void CheckProperty(int Which, const std::uint8_t* Data, std::size_t Size) {
    static const Char* const Names[] = {u"ColWidths", u"RowHeights", u"Bars", u"RtfText", u"Data", u"WindowState"};
    const TBytes Bytes = kx::fuzz::OnePropertyBytes(Names[Which], Data, Size);
    if (Which == 5) {
        CheckInterceptor(Bytes, true);
        return;
    }
    TFormPtr Form = NewForm();
    TComponent* Owner = Which < 2    ? static_cast<TComponent*>(Form->Cells)
                        : Which == 2 ? static_cast<TComponent*>(Form->Axis)
                        : Which == 3 ? static_cast<TComponent*>(Form->Rich)
                                     : static_cast<TComponent*>(Form->Image);
    TPersistent* Instance = Which == 4 ? static_cast<TPersistent*>(Form->Image->Picture()) : Owner;
    const TBytes Before = kx::fuzz::SaveComponent(*Owner);
    try {
        ReadPropertyList(*Instance, Bytes, true);
    } catch (const Exception&) {
        Require(kx::fuzz::SaveComponent(*Owner) == Before, "a refused property value changed its object");
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* Data, std::size_t Size) {
    static const bool Started = [] {
        InitPlatform();
        RegisterClass(TFuzzForm::StaticClass());
        RegisterClass(TFuzzCellGrid::StaticClass());
        RegisterClass(TFuzzAxisGrid::StaticClass());
        RegisterClass(TDBRichEditKx::StaticClass());
        RegisterClass(TImage::StaticClass());
        return true;
    }();
    (void)Started;
    if (Size == 0) {
        return 0;
    }
    const int Mode = Data[0] % 8;
    if (Mode == 0) {
        kx::fuzz::CheckComponentStream(Data + 1, Size - 1, NewForm);
    } else if (Mode == 1) {
        CheckInterceptor(kx::fuzz::BytesOf(Data + 1, Size - 1), false);
    } else {
        CheckProperty(Mode - 2, Data + 1, Size - 1);
    }
    return 0;
}
