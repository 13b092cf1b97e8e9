// DBCheckBoxKx.h: TCustomDBCheckBoxKx, the data-aware check box on the platform's check box, and
// TDBCheckBoxKx, its published form.
//
// The box shows a field as checked, unchecked or grey and writes the state back through its
// TFieldDataLinkKx: a Boolean field by its value (Null is grey) while ValueChecked and
// ValueUnchecked keep their defaults, any other field by its text matched without regard to case
// against those ';'-separated lists (the first element is written), or, bound to nothing, a
// Boolean value of its own kept in the link. Clicks advance the state only while the link can
// edit. The box paints itself: the glyph through PaintButtonControl (flat or 3-D, hot, pressed),
// the caption beside it. The state is the box's own; the platform box's state follows it
// through BM_SETCHECK.
#pragma once

#include "editors/DBEditKx.h"
#include "platform/ui/StdCtrls.h"

namespace kx {

class TCustomDBCheckBoxKx : public TCustomCheckBox {
public:
    static const TClassRef& StaticClass();
    const TClassRef& ClassType() const override { return StaticClass(); }

    TCustomDBCheckBoxKx();
    ~TCustomDBCheckBoxKx() override;
    void Create(TComponent* AOwner) override;
    void Destroy() override;

    TDataSource* DataSource() const;
    void SetDataSource(TDataSource* Value);
    const String& DataField() const;
    void SetDataField(const String& Value);
    TField* Field() const;
    bool ReadOnly() const;
    void SetReadOnly(bool Value);
    TFieldDataLinkKx* DataLink() const { return FDataLink.get(); }
    virtual bool DataIndependent() const;

    TCheckBoxState State() const { return FState; }
    // From code: a bound box puts its dataset into edit state and writes the field at once.
    void SetState(TCheckBoxState Value);
    bool Checked() const { return FState == cbChecked; }
    void SetChecked(bool Value) { SetState(Value ? cbChecked : cbUnchecked); }
    const String& ValueChecked() const { return FValueCheck; }
    void SetValueChecked(const String& Value);
    const String& ValueUnchecked() const { return FValueUncheck; }
    void SetValueUnchecked(const String& Value);
    bool Flat() const { return FFlat; }
    void SetFlat(bool Value);
    bool AlwaysShowBorder() const { return FAlwaysShowBorder; }
    void SetAlwaysShowBorder(bool Value);
    bool Modified() const { return FModified; }
    TDynVarsKx* DynProps() const { return FDynProps.get(); }
    void SetDynProps(const TDynVarsKx* Value);
    // A form stores State only for a data-independent box that is not unchecked.
    bool IsStateStored() const;
    bool IsValueCheckedStored() const;
    bool IsValueUncheckedStored() const;

    // The state the data stands for.
    TCheckBoxState FieldCheckState() const;
    // Whether Text equals an element of a ';'-separated List (case-free); an empty text also
    // matches an empty list or one that ends with ';'.
    static bool ValueMatches(const String& List, const String& Text);

    virtual void UpdateData();

    TUpdateDataEventKx OnUpdateData;

protected:
    virtual void DrawCaption(TCanvas& Canvas, const TRect& CaptionRect, bool Focused);
    virtual void DrawCheckGlyph(TCanvas& Canvas, const TRect& GlyphRect, TCheckBoxState AState, bool Focused, bool Hot,
                                bool Pressed);
    virtual void DrawCheckBox(TCanvas& Canvas, TCheckBoxState AState, bool Focused, bool Hot, bool Pressed);
    virtual void ApplyState(TCheckBoxState Value);
    virtual void WriteStateToField();
    // What State writes to the field: Null for grey, a Boolean for a Boolean field or no field, else
    // the first of the state's values as a text.
    Variant StateValue(TCheckBoxState State) const;
    virtual void PaintCheckControl(TCanvas& Canvas);

    void Paint() override;
    void Toggle() override;
    void CNCommand(TMessage& Message) override;
    void Dispatch(TMessage& Message) override;
    void KeyPress(Char& Key) override;
    void CMWantSpecialKey(TMessage& Message) override;
    void CMExit(TMessage& Message) override;
    void Notification(TComponent* AComponent, TOperation Operation) override;

private:
    void LinkDataChanged(TObject* Sender);
    void LinkUpdateData(TObject* Sender);
    void LinkEditingChanged(TObject* Sender);
    bool CaptionLeftOfGlyph() const;
    // A press on an unfocused box first takes the focus; false when the box did not get it.
    bool TakeFocusForPress();

    TOwnedPtr<TFieldDataLinkKx> FDataLink;
    TOwnedPtr<TDynVarsKx> FDynProps;
    TCheckBoxState FState = cbUnchecked;
    String FValueCheck;
    String FValueUncheck;
    bool FFlat = false;
    bool FAlwaysShowBorder = false;
    bool FModified = false;
    bool FDataPosting = false;
    bool FClicksDisabled = false; // set while a press gives the box the focus
};

class TDBCheckBoxKx : public TCustomDBCheckBoxKx {
public:
    static const TClassRef& StaticClass();
    const TClassRef& ClassType() const override { return StaticClass(); }
};

} // namespace kx
