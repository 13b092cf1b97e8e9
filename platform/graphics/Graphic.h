// Graphic.h: TGraphic, the base of every picture format, and TPicture, the holder that loads the
// right format by file extension or stream signature through the picture-format registry.
//
// Loading never half-replaces a picture: a format decodes into new storage and swaps it in only
// when the whole stream was valid, and TPicture keeps its old graphic until a new one loaded.
// A TGraphic signals OnChange after every change of its image (loading, resizing, drawing on a
// bitmap's canvas); TPicture passes its graphic's changes on through its own OnChange.
// The registry (file extensions, descriptions, signatures) is filled by InitGraphicsUnit().
#pragma once

#include "platform/classes/Forward.h"
#include "platform/classes/Persistent.h"
#include "platform/graphics/Forward.h"
#include "platform/rtl/Event.h"
#include "platform/rtl/Rect.h"

#include <memory>
#include <vector>

namespace kx {

enum TProgressStage { psStarting, psRunning, psEnding };
using TProgressEvent = TEvent<void(TObject* Sender, TProgressStage Stage, Byte PercentDone, bool RedrawNow,
                                   const TRect& R, const String& Msg)>;

// The platform's class reference of a graphic class (TBitmap::StaticClass()...).
using TGraphicClass = const TClassRef*;

class TGraphic : public TPersistent {
public:
    static const TClassRef& StaticClass();
    const TClassRef& ClassType() const override { return StaticClass(); }

    virtual bool Empty() const = 0;
    virtual int Width() const = 0;
    virtual void SetWidth(int Value) = 0;
    virtual int Height() const = 0;
    virtual void SetHeight(int Value) = 0;
    virtual void SetSize(int AWidth, int AHeight);
    virtual bool Transparent() const { return FTransparent; }
    virtual void SetTransparent(bool Value);
    bool Modified() const { return FModified; }
    void SetModified(bool Value);

    virtual void LoadFromStream(TStream& Stream) = 0;
    virtual void SaveToStream(TStream& Stream) = 0;
    virtual void LoadFromFile(const String& FileName);
    // Writes the whole image to memory first, so a failed save leaves no half-written file.
    virtual void SaveToFile(const String& FileName);
    // Clipboard hooks, in bytes; formats without a clipboard form raise EInvalidGraphicOperation.
    // Saving runs while the clipboard is open and gives the main format; a graphic may put more
    // formats on the clipboard itself meanwhile (a bitmap of its first frame beside its own).
    virtual void LoadFromClipboardFormat(Word Format, const TBytes& Data);
    virtual void SaveToClipboardFormat(Word& Format, TBytes& Data);
    // Whether both graphics are of one class and save the same bytes.
    virtual bool Equals(TGraphic* Graphic);

    TNotifyEvent OnChange;
    TProgressEvent OnProgress;

protected:
    friend class TCanvas;
    friend class TPicture;

    // Paints the picture stretched into R.
    virtual void Draw(TCanvas& Canvas, const TRect& R) = 0;
    // Paints with a constant opacity (255 = as Draw).
    virtual void DrawTransparent(TCanvas& Canvas, const TRect& R, Byte Opacity);
    virtual void Changed(TObject* Sender);
    void Progress(TObject* Sender, TProgressStage Stage, Byte PercentDone, bool RedrawNow, const TRect& R,
                  const String& Msg);
    void DefineProperties(TFiler* Filer) override;
    // Component streaming of the image: the format's own stream bytes by default.
    virtual void ReadData(TStream& Stream);
    virtual void WriteData(TStream& Stream);

private:
    bool FModified = false;
    bool FTransparent = false;
};

// Makes a new graphic of a registered class (Create and AfterConstruction run).
TGraphic* NewGraphic(const TClassRef& Class);

class TPicture : public TPersistent {
public:
    static const TClassRef& StaticClass();
    const TClassRef& ClassType() const override { return StaticClass(); }

    TGraphic* Graphic() const { return FGraphic.get(); }
    // Takes a copy of Value (nullptr empties the picture).
    void SetGraphic(const TGraphic* Value);
    // The graphic as a bitmap or icon; a graphic of another class is replaced by an empty one.
    TBitmap* Bitmap();
    TIcon* Icon();
    int Width() const;
    int Height() const;

    // By extension: EInvalidGraphic "Unknown picture file extension (.ext)" for one not registered.
    void LoadFromFile(const String& FileName);
    void SaveToFile(const String& FileName);
    // By the stream's first bytes: EInvalidGraphic "Unsupported image format" when none matches.
    void LoadFromStream(TStream& Stream);
    void SaveToStream(TStream& Stream);
    void Assign(const TPersistent* Source) override;
    // Through the class registered for Format: EInvalidGraphic "Unsupported clipboard format" for
    // one not registered; a failed load leaves the picture as it was.
    void LoadFromClipboardFormat(Word Format, const TBytes& Data);
    void SaveToClipboardFormat(Word& Format, TBytes& Data);

    // Clipboard formats: one class per format; UnregisterGraphicClass drops them with the class.
    static void RegisterClipboardFormat(Word Format, const TClassRef& Class);
    static bool SupportsClipboardFormat(Word Format);
    // The registered formats in the order a paste tries them: registration order, bitmaps last.
    static std::vector<Word> ClipboardFormats();

    static void RegisterFileFormat(const String& Extension, const String& Description, const TClassRef& Class);
    static void UnregisterGraphicClass(const TClassRef& Class);
    // Registers the bytes a stream of the class starts with (at Offset).
    static void RegisterSignature(const TBytes& Signature, int Offset, const TClassRef& Class);
    static const TClassRef* FindGraphicClassForExtension(const String& Extension);
    static const TClassRef* FindGraphicClassForStart(const Byte* Data, std::size_t Size);
    // "All (*.bmp;*.png)|*.bmp;*.png|Bitmaps (*.bmp)|*.bmp" for the formats of Class and its heirs.
    static String GraphicFilter(const TClassRef& Class);
    static String GraphicExtension(const TClassRef& Class);
    static String GraphicFileMask(const TClassRef& Class);

    TNotifyEvent OnChange;
    TProgressEvent OnProgress;

protected:
    void AssignTo(TPersistent* Dest) const override;
    void DefineProperties(TFiler* Filer) override;
    virtual void Changed(TObject* Sender);

private:
    void TakeGraphic(TGraphic* NewGraphic);
    void ForceType(const TClassRef& Class);
    void ReadData(TStream& Stream);
    void WriteData(TStream& Stream);

    TOwnedPtr<TGraphic> FGraphic;
};

void FreeGraphicFormats();

} // namespace kx
