// FieldTypes.h: the typed fields: texts, integers, floats, currency and BCD, booleans, dates and
// times, SQL time stamps, byte blocks, blobs and memos, variants, interfaces, GUIDs, aggregates.
//
// Each kind stores its values as one Variant type (ValueVarType) and converts on read. Setters
// check before they write: integer kinds refuse values outside MinValue..MaxValue (and outside
// the type's own range) with "%g is not a valid value for field '%s'. The allowed range is %g to
// %g", texts that do not parse with "'%s' is not a valid ... value for field '%s'". An empty text
// written to a non-text field clears it. Texts are cut to Size characters when Size is set.
#pragma once

#include "platform/db/Field.h"

namespace kx {

// --- Texts ---

class TStringField : public TField {
public:
    // StaticClass gives the class without needing an object, while the virtual ClassType gives the
    // class of the object behind a base pointer. Each field class here repeats the pair, because a
    // subclass without its own ClassType would report its parent's class.
    static const TClassRef& StaticClass();
    const TClassRef& ClassType() const override { return StaticClass(); }
    void Create(TComponent* AOwner) override;

    bool FixedChar() const { return FFixedChar; }
    void SetFixedChar(bool Value) { FFixedChar = Value; }
    bool Transliterate() const { return FTransliterate; }
    void SetTransliterate(bool Value) { FTransliterate = Value; }

    Variant AsVariant() const override;
    void SetAsVariant(const Variant& Value) override;
    String AsString() const override;
    void SetAsString(const String& Value) override;
    Integer AsInteger() const override;
    // The number is turned into text first, so 42 is written as "42" and passes through
    // SetAsString like typed text. Whatever that setter does about length, checks and change
    // handling therefore holds for numbers too.
    void SetAsInteger(Integer Value) override { SetAsString(IntToText(Value)); }
    Int64 AsLargeInt() const override;
    void SetAsLargeInt(Int64 Value) override { SetAsString(IntToText(Value)); }
    double AsFloat() const override;
    void SetAsFloat(double Value) override;
    bool AsBoolean() const override;
    void SetAsBoolean(bool Value) override;
    TDateTime AsDateTime() const override;
    void SetAsDateTime(TDateTime Value) override;

protected:
    // The width follows the declared Size, so one column position is reserved per character the
    // field may hold.
    int DefaultWidth() const override { return Size(); }
    // The Variant type values are stored as: 8-bit text here, UTF-16 in wide strings.
    virtual TVarType ValueVarType() const { return varString; }

private:
    // Takes Int64 so that both integer setters can share it; an Integer widens to Int64 without
    // loss.
    static String IntToText(Int64 Value);
    bool FFixedChar = false;
    bool FTransliterate = true;
};

// Wide strings inherit all getters and setters from TStringField and change the storage type
// alone. Code in the base must therefore ask ValueVarType() for the type and not assume varString,
// or wide values would end up as 8-bit text.
class TWideStringField : public TStringField {
public:
    static const TClassRef& StaticClass();
    const TClassRef& ClassType() const override { return StaticClass(); }
    void Create(TComponent* AOwner) override;

protected:
    TVarType ValueVarType() const override { return varUString; }
};

// ValueVarType is not overridden, so a GUID is held as varString like other 8-bit text, and the
// text conversions are those of TStringField.
class TGuidField : public TStringField {
public:
    static const TClassRef& StaticClass();
    const TClassRef& ClassType() const override { return StaticClass(); }
    void Create(TComponent* AOwner) override;
};

// --- Numbers ---

class TNumericField : public TField {
public:
    // This level holds the two formats and the character filter shared by the numeric kinds. It
    // has no value accessors of its own; each kind below adds them, because the storage types
    // differ.
    static const TClassRef& StaticClass();
    const TClassRef& ClassType() const override { return StaticClass(); }
    void Create(TComponent* AOwner) override;

    const String& DisplayFormat() const { return FDisplayFormat; }
    void SetDisplayFormat(const String& Value);
    const String& EditFormat() const { return FEditFormat; }
    void SetEditFormat(const String& Value);
    // Judges one character at a time, so a text made wholly of accepted characters can still be no
    // number, as "1-2" shows. The text setters have to parse the whole text regardless of this
    // filter.
    bool IsValidChar(Char InputChar) const override;

protected:
    // The format that applies: DisplayFormat for display, else EditFormat (falling back to
    // DisplayFormat when no edit format is set).
    const String& FormatFor(bool DisplayText) const;

private:
    String FDisplayFormat;
    String FEditFormat;
};

// Integers of up to 64 bits; the concrete classes fix the type's own range.
class TIntegerField : public TNumericField {
public:
    // Int64 is the common currency of the integer kinds: values are checked as Int64 and then
    // stored as the type ValueVarType() names. A new integer kind has to supply two things that
    // agree, its ValueVarType and its range through SetTypeRange.
    static const TClassRef& StaticClass();
    const TClassRef& ClassType() const override { return StaticClass(); }
    void Create(TComponent* AOwner) override;

    // Both 0 means no limit beyond the type's own range.
    Int64 MinValue() const { return FMinValue; }
    // Stores the limit without testing it against MaxValue or against the value the field holds
    // now. The limits are read as a pair: 0 and 100 form a real range, while 0 and 0 cannot be
    // used to say that zero alone is allowed.
    void SetMinValue(Int64 Value) { FMinValue = Value; }
    Int64 MaxValue() const { return FMaxValue; }
    void SetMaxValue(Int64 Value) { FMaxValue = Value; }

    Variant AsVariant() const override;
    void SetAsVariant(const Variant& Value) override;
    String AsString() const override;
    void SetAsString(const String& Value) override;
    Integer AsInteger() const override;
    // Widens to Int64 and uses SetAsLargeInt, so that a small kind tests the full number before it
    // is narrowed.
    void SetAsInteger(Integer Value) override { SetAsLargeInt(Value); }
    Int64 AsLargeInt() const override;
    void SetAsLargeInt(Int64 Value) override;
    double AsFloat() const override;
    void SetAsFloat(double Value) override;
    Currency AsCurrency() const override;
    void SetAsCurrency(Currency Value) override;
    bool AsBoolean() const override;
    // Writes 1 or 0 through the same setter as other whole numbers, so the limits of the field
    // apply to booleans as well.
    void SetAsBoolean(bool Value) override { SetAsLargeInt(Value ? 1 : 0); }
    // Digits and a sign: an exponent or a decimal separator makes no whole number.
    bool IsValidChar(Char InputChar) const override;

protected:
    // DisplayText separates the text shown from the text offered for editing, the same choice
    // FormatFor takes.
    void GetTextValue(String& Text, bool DisplayText) const override;
    // Returns nothing and changes nothing, so a refusal can reach the caller only as an exception;
    // setters must call it before they store. The Int64 parameter matters: 40000 meant for a
    // 16-bit field arrives here intact, whereas a value narrowed beforehand would already have
    // wrapped.
    void CheckRange(Int64 Value) const;
    // Names the Variant type for storage and has to match the range set by SetTypeRange. If the
    // range were wider than this type, a number could pass CheckRange and then not fit the
    // Variant.
    virtual TVarType ValueVarType() const { return varInteger; }
    // Meant for subclasses, which replace the 32-bit default with their own bounds. It takes the
    // two values as given, so Min must not exceed Max. These bounds are kept apart from MinValue
    // and MaxValue, and setting those to 0 does not lift them.
    void SetTypeRange(Int64 Min, Int64 Max) {
        FMinRange = Min;
        FMaxRange = Max;
    }

private:
    Int64 FMinValue = 0;
    Int64 FMaxValue = 0;
    // Evaluates to -2147483648, the lowest signed 32-bit value. Written this way, the positive
    // literal 2147483648, one above the signed 32-bit maximum, is not needed. This default range
    // fits the default varInteger.
    Int64 FMinRange = -2147483647LL - 1;
    Int64 FMaxRange = 2147483647LL;
};

// A varSmallint is a signed 16-bit number, so the matching type range is -32768 to 32767, far
// inside the 32-bit default of the base.
class TSmallintField : public TIntegerField {
public:
    static const TClassRef& StaticClass();
    const TClassRef& ClassType() const override { return StaticClass(); }
    void Create(TComponent* AOwner) override;

protected:
    TVarType ValueVarType() const override { return varSmallint; }
};

// A varShortInt is signed and 8 bits wide, -128 to 127; 200 belongs in a TByteField instead.
class TShortintField : public TIntegerField {
public:
    static const TClassRef& StaticClass();
    const TClassRef& ClassType() const override { return StaticClass(); }
    void Create(TComponent* AOwner) override;

protected:
    TVarType ValueVarType() const override { return varShortInt; }
};

// A varByte is unsigned, 0 to 255, so a negative number has no representation here although the
// base default range would admit it.
class TByteField : public TIntegerField {
public:
    static const TClassRef& StaticClass();
    const TClassRef& ClassType() const override { return StaticClass(); }
    void Create(TComponent* AOwner) override;

protected:
    TVarType ValueVarType() const override { return varByte; }
};

// A varWord is unsigned and 16 bits wide, 0 to 65535: 40000 fits here but not in a TSmallintField.
class TWordField : public TIntegerField {
public:
    static const TClassRef& StaticClass();
    const TClassRef& ClassType() const override { return StaticClass(); }
    void Create(TComponent* AOwner) override;

protected:
    TVarType ValueVarType() const override { return varWord; }
};

// A varLongWord reaches 4294967295, beyond the base default maximum of 2147483647, so this kind
// needs a widened type range for its upper half. A value such as 3000000000 is too big for a
// signed 32-bit integer and should be read with AsLargeInt.
class TLongWordField : public TIntegerField {
public:
    static const TClassRef& StaticClass();
    const TClassRef& ClassType() const override { return StaticClass(); }
    void Create(TComponent* AOwner) override;

protected:
    TVarType ValueVarType() const override { return varLongWord; }
};

// Inherits varInteger storage and the integer setters unchanged; no accessor here makes the field
// read-only or produces numbers.
class TAutoIncField : public TIntegerField {
public:
    static const TClassRef& StaticClass();
    const TClassRef& ClassType() const override { return StaticClass(); }
    void Create(TComponent* AOwner) override;
};

// Holds varInt64, so the 32-bit default range of the base would be too narrow for it. Callers
// should use the LargeInt accessors, since AsInteger returns the narrower type.
class TLargeintField : public TIntegerField {
public:
    static const TClassRef& StaticClass();
    const TClassRef& ClassType() const override { return StaticClass(); }
    void Create(TComponent* AOwner) override;

protected:
    TVarType ValueVarType() const override { return varInt64; }
};

// The integer, Int64 and Currency setters all convert to double and end in SetAsFloat, which makes
// that the one place for the range check. A subclass that changes how values are written needs to
// override that setter first.
class TFloatField : public TNumericField {
public:
    static const TClassRef& StaticClass();
    const TClassRef& ClassType() const override { return StaticClass(); }
    void Create(TComponent* AOwner) override;

    // Currency is a flag beside the value and has no effect on ValueVarType: a field with it set
    // still stores a floating-point number.
    bool IsCurrency() const { return FCurrency; }
    void SetCurrency(bool Value);
    // Both 0 means no limit.
    double MinValue() const { return FMinValue; }
    void SetMinValue(double Value) { FMinValue = Value; }
    double MaxValue() const { return FMaxValue; }
    void SetMaxValue(double Value) { FMaxValue = Value; }
    int Precision() const { return FPrecision; }
    void SetPrecision(int Value);

    Variant AsVariant() const override;
    void SetAsVariant(const Variant& Value) override;
    String AsString() const override;
    void SetAsString(const String& Value) override;
    Integer AsInteger() const override;
    void SetAsInteger(Integer Value) override { SetAsFloat(Value); }
    Int64 AsLargeInt() const override;
    // A double holds every whole number exactly up to 2^53. Above that, neighbours merge:
    // 9007199254740993 is stored as 9007199254740992. Use TLargeintField where all 64 bits count.
    void SetAsLargeInt(Int64 Value) override { SetAsFloat(static_cast<double>(Value)); }
    double AsFloat() const override;
    void SetAsFloat(double Value) override;
    Currency AsCurrency() const override;
    void SetAsCurrency(Currency Value) override { SetAsFloat(Value.ToDouble()); }

protected:
    void GetTextValue(String& Text, bool DisplayText) const override;
    void CheckRange(double Value) const;
    // Subclasses may pick a narrower storage type while the accessors go on exchanging double.
    virtual TVarType ValueVarType() const { return varDouble; }

private:
    double FMinValue = 0;
    double FMaxValue = 0;
    // 15 is the number of decimal digits a double can carry from text and back unchanged.
    int FPrecision = 15;
    bool FCurrency = false;
};

// In spite of the class name, values are stored as varDouble, inherited from TFloatField, and not
// as a fixed-point Currency. Amounts that need exact decimals belong in TBCDField.
class TCurrencyField : public TFloatField {
public:
    static const TClassRef& StaticClass();
    const TClassRef& ClassType() const override { return StaticClass(); }
    void Create(TComponent* AOwner) override;
};

// A varSingle has 24 significant bits, so a double written here is rounded: 16777217 becomes
// 16777216. A value read back may differ from the one written.
class TSingleField : public TFloatField {
public:
    static const TClassRef& StaticClass();
    const TClassRef& ClassType() const override { return StaticClass(); }
    void Create(TComponent* AOwner) override;

protected:
    TVarType ValueVarType() const override { return varSingle; }
};

// Keeps the varDouble storage of the base, so this kind offers no more digits than a TFloatField.
class TExtendedField : public TFloatField {
public:
    static const TClassRef& StaticClass();
    const TClassRef& ClassType() const override { return StaticClass(); }
    void Create(TComponent* AOwner) override;
};

// Fixed-point numbers held as Currency; Size is the number of decimals (at most 4).
class TBCDField : public TNumericField {
public:
    static const TClassRef& StaticClass();
    const TClassRef& ClassType() const override { return StaticClass(); }
    void Create(TComponent* AOwner) override;

    bool IsCurrency() const { return FCurrency; }
    void SetCurrency(bool Value);
    Currency MinValue() const { return FMinValue; }
    void SetMinValue(Currency Value) { FMinValue = Value; }
    Currency MaxValue() const { return FMaxValue; }
    void SetMaxValue(Currency Value) { FMaxValue = Value; }
    int Precision() const { return FPrecision; }
    void SetPrecision(int Value);

    Variant AsVariant() const override;
    void SetAsVariant(const Variant& Value) override;
    String AsString() const override;
    void SetAsString(const String& Value) override;
    Integer AsInteger() const override;
    // Currency counts ten-thousandths, so 12 becomes the scaled value 120000, which means 12.0000.
    // The cast to Int64 must come before the multiplication: 300000 * 10000 is 3000000000 and
    // would overflow 32 bits. In 64 bits the product fits for the whole Integer range.
    void SetAsInteger(Integer Value) override { SetAsCurrency(Currency::FromScaled(Int64(Value) * 10000)); }
    Int64 AsLargeInt() const override;
    // Unlike an Integer, an Int64 does not always survive scaling by 10000: the largest whole
    // number a Currency can hold is 922337203685477.
    void SetAsLargeInt(Int64 Value) override;
    double AsFloat() const override;
    void SetAsFloat(double Value) override;
    Currency AsCurrency() const override;
    void SetAsCurrency(Currency Value) override;

protected:
    void GetTextValue(String& Text, bool DisplayText) const override;
    // Compares Currency with Currency, so limits with decimals are exact; 0.1 is the whole number
    // 1000 inside and not a rounded binary fraction.
    void CheckRange(Currency Value) const;

private:
    Currency FMinValue;
    Currency FMaxValue;
    // Starts at 0, whereas the float and FMTBcd kinds start at 15.
    int FPrecision = 0;
    bool FCurrency = false;
};

// BCD numbers of up to 64 digits as FMTBcd Variants; limits are texts as on the platform.
class TFMTBCDField : public TNumericField {
public:
    static const TClassRef& StaticClass();
    const TClassRef& ClassType() const override { return StaticClass(); }
    void Create(TComponent* AOwner) override;

    bool IsCurrency() const { return FCurrency; }
    void SetCurrency(bool Value);
    const String& MinValue() const { return FMinValue; }
    // Keeps the text as given, without parsing it, so a text that is no number is not noticed at
    // this point. A text can carry a 64-digit limit, which neither double nor Currency could hold
    // exactly.
    void SetMinValue(const String& Value) { FMinValue = Value; }
    const String& MaxValue() const { return FMaxValue; }
    void SetMaxValue(const String& Value) { FMaxValue = Value; }
    int Precision() const { return FPrecision; }
    void SetPrecision(int Value);

    Variant AsVariant() const override;
    void SetAsVariant(const Variant& Value) override;
    String AsString() const override;
    void SetAsString(const String& Value) override;
    Integer AsInteger() const override;
    // This setter and the Int64, double and Currency ones wrap the value in a Variant of its own
    // type and leave the conversion to SetAsVariant, so the rules for BCD values need to be kept
    // in one place.
    void SetAsInteger(Integer Value) override { SetAsVariant(Variant(Value)); }
    Int64 AsLargeInt() const override;
    // The cast names the 64-bit Variant constructor outright. Where Int64 is a different type of
    // the same width, such as long, the overload could otherwise be ambiguous.
    void SetAsLargeInt(Int64 Value) override { SetAsVariant(Variant(static_cast<long long>(Value))); }
    double AsFloat() const override;
    void SetAsFloat(double Value) override { SetAsVariant(Variant(Value)); }
    Currency AsCurrency() const override;
    void SetAsCurrency(Currency Value) override { SetAsVariant(Variant(Value)); }

protected:
    void GetTextValue(String& Text, bool DisplayText) const override;

private:
    String FMinValue;
    String FMaxValue;
    int FPrecision = 15;
    bool FCurrency = false;
};

// --- Booleans ---

class TBooleanField : public TField {
public:
    static const TClassRef& StaticClass();
    const TClassRef& ClassType() const override { return StaticClass(); }
    void Create(TComponent* AOwner) override;

    // "TrueText;FalseText"; empty means "True" and "False".
    const String& DisplayValues() const { return FDisplayValues; }
    // FDisplayValues, FTrueText and FFalseText describe the same thing and have to change
    // together. "Yes;No" means "Yes" for true and "No" for false; an empty text has to bring back
    // the two defaults.
    void SetDisplayValues(const String& Value);

    Variant AsVariant() const override;
    void SetAsVariant(const Variant& Value) override;
    String AsString() const override;
    // The true or false text, or a start of one of them (case ignored); empty clears.
    void SetAsString(const String& Value) override;
    bool AsBoolean() const override;
    void SetAsBoolean(bool Value) override;
    // Takes its answer from AsBoolean, so whatever that gives for an empty field decides the
    // number too.
    Integer AsInteger() const override { return AsBoolean() ? 1 : 0; }
    // Any non-zero number counts as true, so the number itself is not kept: 5 written here reads
    // back as 1.
    void SetAsInteger(Integer Value) override { SetAsBoolean(Value != 0); }

protected:
    // Computed instead of fixed, because the room needed depends on the true and false texts.
    int DefaultWidth() const override;

private:
    String FDisplayValues;
    // These two defaults belong to an empty FDisplayValues, so a new field is consistent before
    // SetDisplayValues is called.
    String FTrueText = u"True";
    String FFalseText = u"False";
};

// --- Dates and times ---

class TDateTimeField : public TField {
public:
    static const TClassRef& StaticClass();
    const TClassRef& ClassType() const override { return StaticClass(); }
    void Create(TComponent* AOwner) override;

    const String& DisplayFormat() const { return FDisplayFormat; }
    void SetDisplayFormat(const String& Value);

    Variant AsVariant() const override;
    void SetAsVariant(const Variant& Value) override;
    String AsString() const override;
    void SetAsString(const String& Value) override;
    // A TDateTime converts to a double that counts days, with the time of day as the fraction: 1.5
    // is noon on day 1, and adding 0.25 moves the value six hours on.
    double AsFloat() const override { return AsDateTime(); }
    void SetAsFloat(double Value) override { SetAsDateTime(Value); }
    TDateTime AsDateTime() const override;
    void SetAsDateTime(TDateTime Value) override;

protected:
    void GetTextValue(String& Text, bool DisplayText) const override;
    int DefaultWidth() const override { return 18; }

private:
    String FDisplayFormat;
};

// Reading, writing and storage come from TDateTimeField; this kind overrides no accessor and
// narrows the default width from 18 to 10. The value still travels as a full TDateTime.
class TDateField : public TDateTimeField {
public:
    static const TClassRef& StaticClass();
    const TClassRef& ClassType() const override { return StaticClass(); }
    void Create(TComponent* AOwner) override;

protected:
    int DefaultWidth() const override { return 10; }
};

// As with dates, the value is a TDateTime, in which a time of day alone is a fraction below 1:
// 0.75 stands for 18:00.
class TTimeField : public TDateTimeField {
public:
    static const TClassRef& StaticClass();
    const TClassRef& ClassType() const override { return StaticClass(); }
    void Create(TComponent* AOwner) override;

protected:
    int DefaultWidth() const override { return 10; }
};

// SQL time stamps (and, in the offset kind, with a zone) as the platform's custom Variants.
class TSQLTimeStampField : public TField {
public:
    // Overrides the Variant, text and TDateTime accessors. Unlike TDateTimeField it leaves AsFloat
    // and SetAsFloat as TField has them, so code that does day arithmetic should go through
    // AsDateTime.
    static const TClassRef& StaticClass();
    const TClassRef& ClassType() const override { return StaticClass(); }
    void Create(TComponent* AOwner) override;

    const String& DisplayFormat() const { return FDisplayFormat; }
    void SetDisplayFormat(const String& Value);

    Variant AsVariant() const override;
    void SetAsVariant(const Variant& Value) override;
    String AsString() const override;
    void SetAsString(const String& Value) override;
    TDateTime AsDateTime() const override;
    void SetAsDateTime(TDateTime Value) override;

protected:
    void GetTextValue(String& Text, bool DisplayText) const override;
    int DefaultWidth() const override { return 18; }
    // Virtual so that the offset kind can exchange the Variant type and keep the accessors. Code
    // that stores a value has to ask for the type here, or an offset field would lose its zone.
    virtual TVarType ValueVarType() const;

private:
    String FDisplayFormat;
};

class TSQLTimeStampOffsetField : public TSQLTimeStampField {
public:
    static const TClassRef& StaticClass();
    const TClassRef& ClassType() const override { return StaticClass(); }
    void Create(TComponent* AOwner) override;

protected:
    TVarType ValueVarType() const override;
};

// --- Byte blocks and blobs ---

// Values are byte arrays (varArray | varByte); AsString shows the bytes as 8-bit text.
class TBinaryField : public TField {
public:
    static const TClassRef& StaticClass();
    const TClassRef& ClassType() const override { return StaticClass(); }
    void Create(TComponent* AOwner) override;

    Variant AsVariant() const override;
    void SetAsVariant(const Variant& Value) override;
    String AsString() const override;
    void SetAsString(const String& Value) override;
    // Returns the bytes by value, so changing the result leaves the field as it was; write it back
    // with SetAsBytes.
    TBytes AsBytes() const override;
    void SetAsBytes(const TBytes& Value) override;

protected:
    void GetTextValue(String& Text, bool DisplayText) const override;
};

class TBytesField : public TBinaryField {
public:
    static const TClassRef& StaticClass();
    const TClassRef& ClassType() const override { return StaticClass(); }
    void Create(TComponent* AOwner) override;
};

// Derives from TBytesField, not directly from TBinaryField, so a test for TBytesField accepts this
// class too. Code that must tell the two apart has to test for this one first.
class TVarBytesField : public TBytesField {
public:
    static const TClassRef& StaticClass();
    const TClassRef& ClassType() const override { return StaticClass(); }
    void Create(TComponent* AOwner) override;
};

// Blob values are kept as their Variant (byte array or text); display shows "(BLOB)"-style texts.
class TBlobField : public TField {
public:
    static const TClassRef& StaticClass();
    const TClassRef& ClassType() const override { return StaticClass(); }
    void Create(TComponent* AOwner) override;

    // An alias for DataType with no member behind it, so the two cannot disagree; SetBlobType
    // therefore has to change the data type of the field itself.
    TFieldType BlobType() const { return DataType(); }
    void SetBlobType(TFieldType Value);
    bool GraphicHeader() const { return FGraphicHeader; }
    void SetGraphicHeader(bool Value) { FGraphicHeader = Value; }
    bool Transliterate() const { return FTransliterate; }
    void SetTransliterate(bool Value) { FTransliterate = Value; }
    // The memo and graphic kinds inherit this answer, so callers can recognise a blob without
    // listing the classes.
    bool IsBlob() const override { return true; }
    // Fetches the whole content through AsBytes just to count it, so keep the result instead of
    // calling this in a loop. The count is in bytes, not characters, and is narrowed to int.
    int BlobSize() const { return static_cast<int>(AsBytes().size()); }

    Variant AsVariant() const override;
    void SetAsVariant(const Variant& Value) override;
    String AsString() const override;
    void SetAsString(const String& Value) override;
    TBytes AsBytes() const override;
    void SetAsBytes(const TBytes& Value) override;
    void LoadFromStream(TStream& Stream);
    void SaveToStream(TStream& Stream) const;

protected:
    void GetTextValue(String& Text, bool DisplayText) const override;
    // "(BLOB)" with data, "(Blob)" without, after the class name.
    String ClassDesc() const;

private:
    bool FGraphicHeader = true;
    bool FTransliterate = true;
};

// Adds no accessor of its own: text and byte access, streams and display all behave as in
// TBlobField.
class TMemoField : public TBlobField {
public:
    static const TClassRef& StaticClass();
    const TClassRef& ClassType() const override { return StaticClass(); }
    void Create(TComponent* AOwner) override;
};

class TWideMemoField : public TBlobField {
public:
    static const TClassRef& StaticClass();
    const TClassRef& ClassType() const override { return StaticClass(); }
    void Create(TComponent* AOwner) override;
};

class TGraphicField : public TBlobField {
public:
    static const TClassRef& StaticClass();
    const TClassRef& ClassType() const override { return StaticClass(); }
    void Create(TComponent* AOwner) override;
};

// --- Other kinds ---

class TVariantField : public TField {
public:
    // The getters convert the current Variant on each call, and the setters store a Variant of the
    // type they were given. The stored type can thus change with every write: an integer may be
    // followed by a text. No range or format check takes place in these inline accessors.
    static const TClassRef& StaticClass();
    const TClassRef& ClassType() const override { return StaticClass(); }
    void Create(TComponent* AOwner) override;

    Variant AsVariant() const override;
    void SetAsVariant(const Variant& Value) override;
    String AsString() const override;
    void SetAsString(const String& Value) override { SetAsVariant(Variant(Value)); }
    Integer AsInteger() const override { return AsVariant().AsInteger(); }
    void SetAsInteger(Integer Value) override { SetAsVariant(Variant(Value)); }
    Int64 AsLargeInt() const override { return AsVariant().AsInt64(); }
    void SetAsLargeInt(Int64 Value) override { SetAsVariant(Variant(static_cast<long long>(Value))); }
    double AsFloat() const override { return AsVariant().AsDouble(); }
    void SetAsFloat(double Value) override { SetAsVariant(Variant(Value)); }
    bool AsBoolean() const override { return AsVariant().AsBoolean(); }
    void SetAsBoolean(bool Value) override { SetAsVariant(Variant(Value)); }
    TDateTime AsDateTime() const override { return AsVariant().AsDateTime(); }
    // A TDateTime also converts to a plain double, so it goes through VarFromDateTime, which makes
    // a date Variant; as a bare number it would lose its meaning as a date.
    void SetAsDateTime(TDateTime Value) override { SetAsVariant(VarFromDateTime(Value)); }
    Currency AsCurrency() const override { return AsVariant().AsCurrency(); }
    void SetAsCurrency(Currency Value) override { SetAsVariant(Variant(Value)); }
};

class TInterfaceField : public TField {
public:
    static const TClassRef& StaticClass();
    const TClassRef& ClassType() const override { return StaticClass(); }
    void Create(TComponent* AOwner) override;

    // The Variant pair is the sole access this class adds; number, date and text accessors stay as
    // TField defines them.
    Variant AsVariant() const override;
    void SetAsVariant(const Variant& Value) override;
};

class TIDispatchField : public TInterfaceField {
public:
    static const TClassRef& StaticClass();
    const TClassRef& ClassType() const override { return StaticClass(); }
    void Create(TComponent* AOwner) override;
};

// A total over the dataset's records, computed by the dataset (AggregateFieldValue).
class TAggregateField : public TField {
public:
    static const TClassRef& StaticClass();
    const TClassRef& ClassType() const override { return StaticClass(); }
    void Create(TComponent* AOwner) override;

    const String& Expression() const { return FExpression; }
    // Expression, grouping level and index name describe what is totalled, as opposed to Currency
    // and Precision, whose setters merely store a value.
    void SetExpression(const String& Value);
    bool Active() const { return FActive; }
    void SetActive(bool Value);
    int GroupingLevel() const { return FGroupingLevel; }
    void SetGroupingLevel(int Value);
    const String& IndexName() const { return FIndexName; }
    void SetIndexName(const String& Value);
    const String& DisplayFormat() const { return FDisplayFormat; }
    void SetDisplayFormat(const String& Value);
    bool IsCurrency() const { return FCurrency; }
    void SetCurrency(bool Value) { FCurrency = Value; }
    int Precision() const { return FPrecision; }
    void SetPrecision(int Value) { FPrecision = Value; }
    // The type of the result, as the dataset reports it once the aggregate is bound.
    TFieldType ResultType() const { return FResultType; }
    // Does no more than record the type. Until it is called the type is ftUnknown, so code that
    // formats by type has to cope with that.
    void SetResultType(TFieldType Value) { FResultType = Value; }
    NativeInt Handle() const { return FHandle; }
    // Overwrites the number without releasing what the former one referred to; the dataset remains
    // responsible for that.
    void SetHandle(NativeInt Value) { FHandle = Value; }

    Variant AsVariant() const override;
    String AsString() const override;
    // Does nothing on purpose: the total is computed from the records and has no stored value to
    // clear. For the same reason the class overrides getters but no value setter.
    void Clear() override {}

protected:
    void GetTextValue(String& Text, bool DisplayText) const override;

private:
    // The inline setters for Currency, Precision, ResultType and Handle do not call this, so the
    // dataset can report the type and the handle without starting a reset.
    void Reset();

    String FExpression;
    String FIndexName;
    String FDisplayFormat;
    TFieldType FResultType = ftUnknown;
    NativeInt FHandle = 0; // the dataset's own reference to its aggregate
    int FGroupingLevel = 0;
    int FPrecision = 15;
    bool FActive = false;
    bool FCurrency = false;
};

// The field class the base makes for a field type; nullptr for types without one.
const TClassRef* DefaultFieldClass(TFieldType Type);

} // namespace kx
