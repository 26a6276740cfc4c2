#pragma once
// The one conversion of the 2D view's measured values into the user's unit, and their texts. Taken
// from the document when a value is shown, so a changed unit, precision or design scale counts at
// once. Model lengths are in model units (the design's mesh scale of them to a millimetre).
#include "platform/CString.h"

class CWyDoc;

class CPatMeasureUnits {
public:
    // The document's length factor, unit factor, mesh scale, unit scale and precision.
    explicit CPatMeasureUnits(const CWyDoc& doc);
    CPatMeasureUnits(double lengthFactor, double unitFactor, double meshScale, double unitScale, int precision)
        : lengthFactor(lengthFactor), unitFactor(unitFactor), meshScale(meshScale), unitScale(unitScale),
          precision(precision) {}

    // A model length in the display unit: × length factor × unit factor / mesh scale.
    double Length(double modelLength) const { return modelLength * LengthScale(); }
    // A model area in the square of the display unit.
    double Area(double modelArea) const { return modelArea * LengthScale() * LengthScale(); }
    // The ruler's length: / mesh scale / unit scale.
    double Ruler(double modelLength) const { return modelLength / meshScale / unitScale; }
    static double Degrees(double radians) { return radians * 180.0 / 3.141592653589793; }

    // "%.Nf " with N the precision (one trailing blank); empty outside precisions 1 to 4.
    CString Format(double value) const;
    // "%.Nf (%.Nf)"; empty outside 1 to 4.
    CString FormatWithParen(double a, double b) const;
    // "%.Nf/%.Nf "; empty outside 1 to 4.
    CString FormatPair(double a, double b) const;

    double lengthFactor, unitFactor, meshScale, unitScale;
    int precision;

private:
    double LengthScale() const { return lengthFactor * unitFactor / meshScale; }
};
