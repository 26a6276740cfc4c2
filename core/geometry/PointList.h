#pragma once
// Whole point lists: Douglas-Peucker marks, orientation, axis sort, centres, boxes, sampling by
// coordinate or arc length, radial offset, band comparison, the circle around three points and the
// triangulator's input record.
#include "core/mesh/ZElements.h"
#include "qorb/Pnt.h"
#include "qorb/String.h"
#include "qorb/cvector.h"

// Marks in keep the indices strictly between start and end that the simplification retains.
void SimplifyPolylineByDP(const qorb::cvector<qorb::Pnt3>& pts, int start, int end, qorb::cvector<bool>& keep,
                          double tol);
bool IsPointStoreInClockWise(const qorb::cvector<qorb::Pnt2>& pts);
void StorePointOnPolygonInClockwise(qorb::cvector<qorb::Pnt2>& pts);
void StorePtsInClockwise(const qorb::cvector<qorb::Pnt2>& ref, qorb::cvector<qorb::Pnt2>& pts, bool& reversed);
void SortVts(qorb::cvector<qorb::Pnt3>& pts, int axis, int descending);
qorb::Pnt3 GetCenter(const qorb::cvector<qorb::Pnt3>& pts, int count);
qorb::Pnt3 GetCenter(const qorb::Pnt3* pts, int count);
qorb::Pnt3 GetCenter(const qorb::cvector<qorb::Pnt3>& pts);
// (min x, min y, max x, max y), starting from (1e6, 1e6, -1e6, -1e6).
qorb::Pnt4 Compute2DBoundingBox(const qorb::cvector<qorb::Pnt2>& pts);
void Compute3DBoundingBox(const qorb::cvector<qorb::Pnt3>& pts, qorb::Pnt3& lo, qorb::Pnt3& hi);
qorb::Pnt3 GetInterpolatingPt(const qorb::cvector<qorb::Pnt3>& pts, const qorb::Pnt3& Q, int axis, bool& found);
qorb::Pnt3 GetPtFromPtsListByLength(double len, double total, const qorb::cvector<qorb::Pnt3>& pts);
// A centre with all three coordinates at or below -9999999 means none: the mean is used.
void OffsetPolygon(qorb::cvector<qorb::Pnt3>& pts, double dist, qorb::Pnt3 centre);
bool Is2PtlistSameAtYRange(const qorb::cvector<qorb::Pnt3>& A, const qorb::cvector<qorb::Pnt3>& B, double y1,
                           double y2, int mode);
bool CheckLineMonotonicInYDirection(const qorb::cvector<qorb::Pnt3>& pts, bool rising);
bool CheckLineMonotonicInYDirection(const qorb::cvector<qorb::Pnt3>& pts, double y);
bool Get3PtCenter(const qorb::Pnt2& A, const qorb::Pnt2& B, const qorb::Pnt2& C, qorb::Pnt2& centre,
                  float& radius);
void BuildTriangulateioInfoFromLoop(const qorb::cvector<qorb::Pnt2>& loop, qorb::triangulateio& io);
// qsort comparator on records whose first member is a double, ascending.
int CompareInterPointLength(const void* a, const void* b);
// The name between the last separator (\ or /) and the first full stop after it.
qorb::String GetFilenameWithoutExt(qorb::String path);
