#pragma once
// What the 3D view's update rules ask of the 2D view, without the 2D view's class.
class CPatView;

// The 2D view shows the layout or the seam chart (its two editing locks); false without a view.
bool IsPatViewLocked(const CPatView* view);
