#pragma once

#include <functional>

#include <QImage>
#include <QWidget>

namespace kelvo {

// The centre square of the picture at 512 × 512, as the cropper gives it untouched.
QImage centreSquareIcon(const QImage& image);

// Stands in for the icon cropper until it comes: "取消", and "完成" with the centre square.
QWidget* makeCropStandIn(const QImage& image, std::function<void(const QImage&)> cropped, std::function<void()> cancel);

}  // namespace kelvo
