#pragma once

#include <QByteArray>
#include <QImage>

namespace kelvo {

// A finished share card: the bitmap at pixel ratio 2 for the screen, and its PNG for saving.
struct RenderedShareCard {
    QImage image;
    QByteArray pngData;
};

}  // namespace kelvo
