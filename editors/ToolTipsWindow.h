// ToolTipsWindow.h: the hint window in which an edit box with Tooltips on shows its whole text
// when it does not fit; the box hands its own font over as the hint data, so the tip reads in
// the box's font.
#pragma once

#include "platform/ui/Forms.h"

namespace kx {

class TToolTipsWindow : public THintWindow {
public:
    static const TClassRef& StaticClass();
    const TClassRef& ClassType() const override { return StaticClass(); }

    // AData, when given, is the TFont the tip shows in.
    TRect CalcHintRect(int MaxWidth, const String& AHint, void* AData) override;
};

} // namespace kx
