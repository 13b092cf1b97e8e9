// DBGridKxFooters.h: the column footers of the data grid: a column's single footer
// (TColumnKx::Footer) and its footer collection (TColumnKx::Footers) of TColumnFooterKx items,
// each showing a total over the dataset, a field of the current record or a fixed text.
//
// Footer row order. The footer area at the bottom of the grid holds FooterRowCount column footer
// rows first, then, while grouping shows them, the visible group footers, one row each
// (FullFooterRowCount counts both). Footer row R (0-based from the first footer row) below
// FooterRowCount is column footer row R: it shows UsedFooter(R) of each column, its height is the
// footer parameters' calculated height R, and GetFooterValue takes R as given. Rows from
// FooterRowCount on are group footer FooterRowCount - R. The heights, GetFooterValue and the footer
// painting all use this one order; the editor never shows both kinds at once.
//
// Totals: a footer of value type fvtSum, fvtAvg or fvtCount owns one entry (TDBSum) in the grid's
// sum list while its column has a grid; EnsureSumValue creates, re-targets or frees it whenever
// the column binds its field or the footer's value type or field name changes. The sum list keeps
// the entry current through the dataset's events; its change notice repaints the footer rows.
// Unset look values (Alignment, Color, Font, ToolTips) follow the column's field, the grid's
// footer parameters and the column defaults until written (AssignedValues).
#pragma once

#include "platform/classes/Collection.h"
#include "platform/db/DBTypes.h"
#include "platform/graphics/Color.h"
#include "platform/rtl/Set.h"
#include "platform/rtl/Variant.h"

namespace kx {

class TColumnKx;
class TCustomDBGridKx;
class TDBSum;
class TFont;

enum class TFooterValueType : Byte { fvtNon, fvtSum, fvtAvg, fvtCount, fvtFieldValue, fvtStaticText };
using enum TFooterValueType;

enum class TColumnFooterKxValue : Byte { cvFooterAlignment, cvFooterFont, cvFooterColor, cvFooterToolTips };
using enum TColumnFooterKxValue;
using TColumnFooterValues = TSet<TColumnFooterKxValue, 8>;

class TColumnFooterKx : public TCollectionItem {
public:
    static const TClassRef& StaticClass();
    const TClassRef& ClassType() const override { return StaticClass(); }

    TColumnFooterKx();
    ~TColumnFooterKx() override;
    // The column is the one owning the collection; the grid's footer rows are repainted.
    void Create(TCollection* Collection) override;
    // A footer in no collection: the column's single Footer.
    static TColumnFooterKx* CreateApart(TColumnKx* AColumn);
    void Destroy() override;
    void Assign(const TPersistent* Source) override;

    TColumnKx* Column() const { return FColumn; }
    TColumnFooterValues AssignedValues() const { return FAssignedValues; }
    // The footer's entry in the grid's sum list; nullptr when it has none.
    TDBSum* DBSum() const;
    // Empty without a sum entry, else the entry's total as a currency; a total past Currency's range
    // as a float, and empty when no exact total holds it.
    Variant SumValue() const;

    TFooterValueType ValueType() const { return FValueType; }
    void SetValueType(TFooterValueType Value);
    // Empty: the column's field.
    const String& FieldName() const { return FFieldName; }
    void SetFieldName(const String& Value);
    // The static text.
    const String& Value() const { return FValue; }
    void SetValue(const String& Value);
    const String& DisplayFormat() const { return FDisplayFormat; }
    void SetDisplayFormat(const String& Value);
    TAlignment Alignment() const;
    void SetAlignment(TAlignment Value);
    TColor Color() const;
    void SetColor(TColor Value);
    // Copies the default font in first while the font is not assigned.
    TFont* Font();
    void SetFont(const TFont* Value);
    bool ToolTips() const;
    void SetToolTips(bool Value);
    bool EndEllipsis() const { return FEndEllipsis; }
    void SetEndEllipsis(bool Value);
    bool WordWrap() const { return FWordWrap; }
    void SetWordWrap(bool Value);

    TAlignment DefaultAlignment() const;
    TColor DefaultColor() const;
    bool DefaultToolTips() const;
    // The grid's FooterFont, the column's font without a grid, nullptr without a column.
    TFont* DefaultFont() const;
    bool IsAlignmentStored() const;
    bool IsColorStored() const;
    bool IsToolTipsStored() const;
    bool IsFontStored() const { return FAssignedValues.Contains(cvFooterFont); }

    virtual void RestoreDefaults();
    // Gives the footer the sum entry its value type needs, or frees the one it no longer needs.
    void EnsureSumValue();

private:
    TCustomDBGridKx* Grid() const;
    void MakeFont();
    void CopyDefaultFont();
    void FontChanged(TObject* Sender);
    void NotifyColumn(bool AllItems);
    void RepaintGridFooter();
    void FreeSum();
    // The operation and field name the value type asks of the entry.
    void TargetSum(TDBSum& Sum) const;
    String SumFieldName() const;

    TColumnKx* FColumn = nullptr;
    TFooterValueType FValueType = fvtNon;
    String FFieldName;
    String FValue;
    String FDisplayFormat;
    TAlignment FAlignment = taLeftJustify;
    TColor FColor = clWindow;
    TOwnedPtr<TFont> FFont;
    bool FToolTips = false;
    bool FEndEllipsis = false;
    bool FWordWrap = false;
    TColumnFooterValues FAssignedValues;
    // The footer's sum entry, found by its ID in the sum list's collection: the collection owns its
    // items and may drop them (an assigned sum list), so a plain pointer could dangle. -1: none.
    int FDBSumID = -1;
};

// A column's Footers; the column is its owner for streaming paths.
class TColumnFootersKx : public TCollection {
public:
    static const TClassRef& StaticClass();
    const TClassRef& ClassType() const override { return StaticClass(); }

    virtual void Create(TColumnKx* AColumn, const TClassRef& FooterClass);
    TPersistent* GetOwner() const override;
    TColumnKx* Column() const { return FColumn; }
    TColumnFooterKx* GetFooter(int Index) const { return static_cast<TColumnFooterKx*>(Items(Index)); }
    TColumnFooterKx* Add() { return static_cast<TColumnFooterKx*>(TCollection::Add()); }

private:
    TColumnKx* FColumn = nullptr;
};

// Scales the fonts the column's footers hold themselves (M / D, a half away from zero).
void ScaleFooterFonts(TColumnKx& Column, int M, int D);

} // namespace kx
