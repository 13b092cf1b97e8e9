// ToolTipsWindow.cpp: see the header.
#include "editors/ToolTipsWindow.h"

#include "platform/graphics/Canvas.h"
#include "platform/graphics/GraphicsObjects.h"

namespace kx {

// Puts the font passed as hint data on the window's canvas before the inherited size calculation
// runs; the font is not restored afterwards.
const TClassRef& TToolTipsWindow::StaticClass() {
    static const TClassRef Ref = MakeClassRef<TToolTipsWindow>(u"TToolTipsWindow", &THintWindow::StaticClass());
    return Ref;
}

TRect TToolTipsWindow::CalcHintRect(int MaxWidth, const String& AHint, void* AData) {
    // Without data the canvas keeps its current font; the cast cannot check the pointer's type.
    if (AData) {
        Canvas()->SetFont(static_cast<const TFont*>(AData));
    }
    return THintWindow::CalcHintRect(MaxWidth, AHint, AData);
}

} // namespace kx
