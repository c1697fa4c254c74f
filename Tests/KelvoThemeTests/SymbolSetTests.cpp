/*
 * Draws a fixed list of symbol names in black at 28 by 28 and counts the solid pixels, so a name
 * that has no drawing, or a blank one, fails with its name in the message.
 */
#include <gtest/gtest.h>

#include <QImage>

#include "KelvoIconLibrary/SymbolLibrary.hpp"

namespace kelvo {
namespace {

// Every symbol the kit and the views name has a drawing that leaves ink.
TEST(SymbolSetTests, EveryNamedSymbolIsDrawn) {
    for (const char* name : {"xmark", "chevron.up", "chevron.down", "chevron.left", "chevron.right", "checkmark", "plus",
                             "pin", "pin.fill", "gearshape", "magnifyingglass", "exclamationmark.triangle",
                             "square.on.square", "calendar.badge.checkmark", "arrow.up.arrow.down", "externaldrive",
                             "trash", "arrow.counterclockwise", "folder", "square.and.arrow.up", "pencil", "calendar"}) {
        const auto image = SymbolLibrary::image(name);
        // Stops at the first missing name, since the next line reads through the pointer.
        ASSERT_NE(image, nullptr) << name;
        const QImage pixels = image->rendered(QSize(28, 28), Qt::black);
        int inked = 0;
        for (int y = 0; y < pixels.height(); ++y) {
            // Adds one for a pixel more than half opaque, so faint smoothed edges don't count
            // towards the 20.
            for (int x = 0; x < pixels.width(); ++x) inked += qAlpha(pixels.pixel(x, y)) > 128;
        }
        EXPECT_GT(inked, 20) << name;
    }
}

}  // namespace
}  // namespace kelvo
