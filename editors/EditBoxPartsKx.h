// EditBoxPartsKx.h: the parts an edit box owns whose behaviour comes with later work: the buttons
// box, the attached label and its location, the placeholder text, the edit image and the
// most-recently-used list. Each exists under its final name with the few members the box already
// relies on, so the box's construction, ownership and destruction order are final now.
// In their present form: the buttons box is a hidden child window of width 0, the image draws
// nothing (DrawWidth 0), the placeholder never shows and the MRU list is inactive.
#pragma once

#include "editors/Forward.h"
#include "platform/classes/Persistent.h"
#include "platform/ui/Controls.h"

namespace kx {

class TImageList;
class TStrings;

// The picture at the box's left.
class TEditImageKx : public TPersistent {
public:
    static const TClassRef& StaticClass();
    const TClassRef& ClassType() const override { return StaticClass(); }

    void Assign(const TPersistent* Source) override;
    bool Visible() const { return false; }
    TImageList* Images() const { return nullptr; }
    // Width the image takes at the box's left.
    int DrawWidth() const { return 0; }
};

// The recently used texts that drop down while typing.
class TMRUListKx : public TPersistent {
public:
    static const TClassRef& StaticClass();
    const TClassRef& ClassType() const override { return StaticClass(); }

    void Assign(const TPersistent* Source) override;
    bool Active() const { return false; }
    bool AutoAdd() const { return false; }
    bool DroppedDown() const { return false; }
};

} // namespace kx
