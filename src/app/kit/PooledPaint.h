#pragma once
// Paints a widget's drawing from a thread of the global pool into an image, then puts the image on
// the widget's painter. Qt's raster engine splits every large fill it meets on the GUI thread across
// the pool's threads and waits for them: for strokes and shapes by the hundred a frame the waking and
// waiting cost more than the filling. On a pool thread the same fills run where they are, and the
// GUI thread waits once a paint. The pixels are those of painting directly: the image has the
// device's pixel grid and the painter's whole transform. A painter on an image (a window's backing
// store) with no clip of its own is painted in place: the pool thread draws on the same pixels.

#include <functional>

class QPainter;
class QRegion;

namespace app {

// Runs draw (on a painter set up like painter, its transform and render hints, clipped to region in
// the painter's coordinates) on a pool thread and composes the result onto painter. When no pool
// thread is free, or the transform cannot be undone, draw runs on painter directly. From the GUI
// thread only: one image is shared by all paints, and painter's device is not touched meanwhile.
// opaque: draw covers every pixel of its widget's area with an opaque colour first (the match view's
// background). The image is then not cleared for a region of one rectangle on whole device pixels:
// the clearing is a pass over every pixel of a whole view repainted each frame.
void paint_in_pool(QPainter& painter, const QRegion& region, const std::function<void(QPainter&)>& draw,
                   bool opaque = false);

}  // namespace app
