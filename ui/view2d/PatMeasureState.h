#pragma once
// The step state of the 2D view's measuring tools that its prompts and its measurement display read:
// the clicked points, the ends of a partial length or of the ruler, and the measured polyline. A
// plain record of its view; the view's Freeze2DMeasurement resets it with the rest of a measurement.
#include "platform/WinTypes.h"
#include "qorb/Pnt.h"
#include "qorb/cvector.h"

struct PatMeasureState {
    // The clicked points (the two arms and the vertex of an angle of two lines), each with its set
    // and valid flag; z is 0 for a click.
    qorb::Pnt3 points[3];
    bool pointValid[3] = {false, false, false};
    // Where the clicks of the angle of two lines were.
    qorb::Pnt3 angleClicks[3];
    // The two ends of a partial length or of the ruler (the area tool keeps its click in the first),
    // whether each is set, whether it came from a snap (and stays off the line), and its window point.
    qorb::Pnt3 linePoints[2];
    bool linePointSet[2] = {false, false};
    bool lineSnapped[2] = {false, false};
    CPoint lineWindowPoints[2] = {CPoint(0, 0), CPoint(0, 0)};
    bool rulerComplete = false;
    // The measured polyline, highlighted: x1, y1, x2, y2 of each segment.
    qorb::cvector<qorb::Pnt4> segments;
};
