// PictureEditProcKx.h: the process-wide picture-edit procedure that edit buttons without a handler
// of their own fall back to (the image box's and the grid columns' ellipsis buttons). The picture
// editor dialog's start-up (InitPictureEditFormsKxUnit) installs it; until then it stays empty and
// those buttons do nothing.
#pragma once

namespace kx {

class TPicture;

// Edits Picture; true when the user accepted the edited picture.
using TEditPictureProcKx = bool (*)(TPicture* Picture);
inline TEditPictureProcKx DefaultEditPictureProcKx = nullptr;

} // namespace kx
