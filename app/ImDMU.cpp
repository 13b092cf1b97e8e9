// ImDMU.cpp: the lists get their pictures before OnCreate runs, so DataModuleCreate finds the four
// 13-pixel images it copies.
#include "app/ImDMU.h"

#include "app/AppPictures.h"
#include "platform/graphics/Bitmap.h"
#include "platform/graphics/ImageList.h"

namespace kx {

// Builds a set of image lists and cuts four standalone bitmaps out of one of them. Create makes
// the lists through NewList, fills IL13, IL16 and IL16_, and leaves the other four empty. It then
// hooks DataModuleCreate, which reads IL13 and so depends on that filling.
TImDM* ImDM = nullptr;

const TClassRef& TImDM::StaticClass() {
    static const TClassRef Ref = MakeClassRef<TImDM>(u"TImDM", &TDataModule::StaticClass());
    return Ref;
}

TImDM::TImDM() = default;
TImDM::~TImDM() = default;

TImageList* TImDM::NewList(const String& Name, int Width, int Height) {
    TImageList* List = New<TImageList>(this);
    List->SetName(Name);
    List->SetWidth(Width);
    List->SetHeight(Height);
    return List;
}

void TImDM::Create(TComponent* AOwner) {
    TDataModule::Create(AOwner);
    SetName(u"ImDM");
    IL16 = NewList(u"IL16", 16, 16);
    IL13 = NewList(u"IL13", 13, 13);
    IL16S = NewList(u"IL16S", 32, 16);
    IL12 = NewList(u"IL12", 12, 12);
    IL16_ = NewList(u"IL16_", 16, 16);
    ilApps = NewList(u"ilApps", 16, 16);
    ILChat = NewList(u"ILChat", 16, 16);

    TOwnedPtr<TBitmap> Strip(MakeSmallImageStrip());
    IL13->AddMasked(Strip.get(), clDefault);
    // Both lists get the glyphs in this order, so an image's index depends on its place here; add
    // new kinds at the end.
    for (TAppGlyph Kind : {TAppGlyph::Add, TAppGlyph::Delete, TAppGlyph::Open, TAppGlyph::Save, TAppGlyph::About}) {
        TOwnedPtr<TBitmap> Glyph(MakeAppGlyph(Kind));
        IL16->AddMasked(Glyph.get(), clDefault);
        IL16_->AddMasked(Glyph.get(), clDefault);
    }
    OnCreate = TNotifyEvent(this, &TImDM::DataModuleCreate);
}

void TImDM::DataModuleCreate(TObject* Sender) {
    // Position in this array picks the IL13 image: index 0 goes to CompBM, 3 to ParamBM.
    TOwnedPtr<TBitmap>* Targets[] = {&CompBM, &ImageBM, &PrimBM, &ParamBM};
    for (int I = 0; I < 4; ++I) {
        Targets[I]->reset(New<TBitmap>());
        IL13->GetBitmap(I, Targets[I]->get());
    }
}

} // namespace kx
