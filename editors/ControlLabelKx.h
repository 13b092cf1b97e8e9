// ControlLabelKx.h: the companions of an edit box that show text around and inside it: the label
// attached to the box (TControlLabelKx, placed by TControlLabelLocationKx) and the placeholder text
// an empty box shows (TCustomControlEmptyDataInfoKx, bound to an edit box by
// TControlEmptyDataInfoKx).
//
// The label lives on the box's parent; its caption follows the owner's DefaultLabelCaption (the
// field's display name or the box's name) until one is set. The placeholder paints in a silver
// italic copy of the box's font whose size and face follow the box while ParentFont is on.
#pragma once

#include "editors/Forward.h"
#include "platform/classes/Persistent.h"
#include "platform/graphics/Color.h"
#include "platform/ui/StdCtrls.h"

namespace kx {

class TCanvas;
class TField;
class TFont;

// A control that owns an attached label.
class IControlLabelOwnerKx {
public:
    virtual String DefaultLabelCaption() = 0;
    // Distance from the control's top to the bottom of its text line.
    virtual int CalcTextHeight() = 0;
    virtual void PlaceControlLabel() = 0;
    virtual void ControlLabelLocationChanged() = 0;

protected:
    ~IControlLabelOwnerKx() = default;
};

enum class TLabelPositionKx : Byte {
    lpAboveLeftKx,
    lpAboveCenterKx,
    lpAboveRightKx,
    lpBelowLeftKx,
    lpBelowCenterKx,
    lpBelowRightKx,
    lpLeftTopKx,
    lpLeftTextBaselineKx,
    lpLeftCenterKx,
    lpLeftBottomKx,
    lpRightTopKx,
    lpRightTextBaselineKx,
    lpRightCenterKx,
    lpRightBottomKx
};
using enum TLabelPositionKx;
enum class TSpacingBoundKx : Byte { sbNearBoundKx, sbFarBoundKx };
using enum TSpacingBoundKx;

class TControlLabelKx : public TCustomLabel {
public:
    static const TClassRef& StaticClass();
    const TClassRef& ClassType() const override { return StaticClass(); }

    void Create(TComponent* AOwner) override;

    String Caption() const { return Text(); }
    void SetCaption(const String& Value);
    bool CaptionStored() const { return FCaptionStored; }
    // Whether the label is wanted; it shows while the box is visible too.
    bool LabelVisible() const { return FVisible; }
    void SetLabelVisible(bool Value);
    void UpdateParent();
    virtual void UpdateVisibility();
    virtual void UpdateCaption();

protected:
    void AdjustSize() override;
    void Loaded() override;

private:
    IControlLabelOwnerKx* Owner() const;

    bool FCaptionStored = false;
    bool FVisible = false;
};

class TControlLabelLocationKx : public TPersistent {
public:
    static const TClassRef& StaticClass();
    const TClassRef& ClassType() const override { return StaticClass(); }

    void Create(TControl* EditControl);
    void Assign(const TPersistent* Source) override;

    int Spacing() const { return FSpacing; }
    void SetSpacing(int Value);
    int Offset() const { return FOffset; }
    void SetOffset(int Value);
    TLabelPositionKx Position() const { return FPosition; }
    void SetPosition(TLabelPositionKx Value);
    TSpacingBoundKx LabelSpacingBound() const { return FLabelSpacingBound; }
    void SetLabelSpacingBound(TSpacingBoundKx Value);
    // The label's top-left corner in the parent's coordinates.
    TPoint CalcLabelPosForControl(int LabelWidth, int LabelHeight);

private:
    void Changed();

    int FSpacing = 3;
    int FOffset = 0;
    TLabelPositionKx FPosition = lpAboveLeftKx;
    TControl* FEditControl = nullptr;
    TSpacingBoundKx FLabelSpacingBound = sbNearBoundKx;
};

// The steps every owner of a label shares. The caption a label shows by default: the field's
// display name, else the control's name.
String DefaultControlLabelCaption(const TField* Field, const TComponent& Control);
// Moves the label where its location puts it; nothing while either is missing (made or freed).
void PlaceControlLabelByLocation(TControlLabelKx* Label, TControlLabelLocationKx* Location);
// After the owner moved to another parent.
void ControlLabelFollowParent(TControlLabelKx* Label);

class TCustomControlEmptyDataInfoKx : public TPersistent {
public:
    static const TClassRef& StaticClass();
    const TClassRef& ClassType() const override { return StaticClass(); }

    TCustomControlEmptyDataInfoKx();
    ~TCustomControlEmptyDataInfoKx() override;
    void Create(TWinControl* AControl);
    void Assign(const TPersistent* Source) override;

    TAlignment Alignment() const { return FAlignmentIsStored ? FAlignment : DefaultAlignment(); }
    void SetAlignment(TAlignment Value);
    bool AlignmentIsStored() const { return FAlignmentIsStored; }
    void SetAlignmentIsStored(bool Value);
    TColor Color() const { return FColor; }
    void SetColor(TColor Value) { FColor = Value; }
    TFont* Font() const { return FFont.get(); }
    void SetFont(const TFont* Value);
    bool ParentFont() const { return FParentFont; }
    void SetParentFont(bool Value);
    const String& Text() const { return FText; }
    void SetText(const String& Value);
    TWinControl* Control() const { return FControl; }

    // Takes size, name and character set of DefaultFont while ParentFont is on.
    void RefreshDefaultFont();
    bool Showing() const;

    virtual TAlignment DefaultAlignment() const { return taLeftJustify; }
    virtual const TFont* DefaultFont() const { return nullptr; }
    virtual TColor DefaultColor() const { return clWindow; }
    virtual bool ControlIsEmpty() const { return false; }
    virtual TColor ActualColor() const { return FColor == clDefault ? DefaultColor() : FColor; }
    virtual void PaintEmptyDataInfo(TCanvas& Canvas) {}

protected:
    void RepaintControl();

private:
    void FontChanged(TObject* Sender);

    TAlignment FAlignment = taLeftJustify;
    bool FAlignmentIsStored = false;
    TColor FColor = clDefault;
    TOwnedPtr<TFont> FFont;
    bool FParentFont = true;
    String FText;
    TWinControl* FControl = nullptr;
    bool FFontUpdating = false;
};

class TControlEmptyDataInfoKx : public TCustomControlEmptyDataInfoKx {
public:
    static const TClassRef& StaticClass();
    const TClassRef& ClassType() const override { return StaticClass(); }

    virtual TCustomDBEditKx* EditControl() const;
    TAlignment DefaultAlignment() const override;
    const TFont* DefaultFont() const override;
    bool ControlIsEmpty() const override;
    void PaintEmptyDataInfo(TCanvas& Canvas) override;
};

} // namespace kx
