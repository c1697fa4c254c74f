#pragma once

#include <vector>

#include <QStringList>

#include "KelvoWidgets/Contract/WidgetBundle.hpp"

namespace kelvo {

// `render --kind K --family small|medium|large [--values JSON] [--scheme light|dark] [--now ISO-8601]
// [--tz ZONE] [--scale N] [--preview] --out file.png [--timeline-json file]`: draws the widget's
// current entry into a PNG (and its timeline as JSON) with no window and no bus. Writes nothing else.
class RenderCommand {
public:
    // The exit status; `arguments` follow the word "render".
    static int run(const QStringList& arguments, const std::vector<WidgetBundle*>& bundles);
};

}  // namespace kelvo
