#pragma once

#include <string>
#include <vector>

#include <QWidget>

#include "Kelvo/Services/Shell/OverlayWindows.hpp"

namespace kelvo::testing {

// Overlays that note each call in a shared log, together with whether the main window was
// visible at that moment.
class RecordingOverlays : public OverlayWindows {
public:
    RecordingOverlays(std::vector<std::string>& log, const QWidget* mainWindow) : log_(log), mainWindow_(mainWindow) {}

    void showWindows() override { log_.push_back(std::string("show overlays") + state()); }
    void hideWindows() override { log_.push_back(std::string("hide overlays") + state()); }
    int entryCount() const override { return 1; }
    void closeTop() override { log_.push_back(std::string("close top overlay") + state()); }

private:
    const char* state() const { return mainWindow_ && mainWindow_->isVisible() ? " over a visible main" : " over a hidden main"; }

    std::vector<std::string>& log_;
    const QWidget* mainWindow_;
};

}  // namespace kelvo::testing
