#pragma once

#include <map>
#include <memory>

#include <QPointer>
#include <QWidget>

#include "Kelvo/Theme/Overlays/KFloatingWindowBridge.hpp"
#include "Kelvo/Theme/Overlays/KOverlayStore.hpp"

namespace kelvo {

// Wraps the main window's content and owns the one overlay stack: while overlays are open the
// content is disabled under a dimming layer that swallows clicks, and each entry has its panel.
// The panels go with the window: moved, minimised, restored, and all dismissed when it closes.
class KOverlayHost : public QWidget {
    Q_OBJECT

public:
    explicit KOverlayHost(QWidget* content, QWidget* parent = nullptr);
    ~KOverlayHost() override;

    static constexpr qreal dimmingOpacity = 0.24;

    KOverlayStore& store() const { return *store_; }
    QWidget* content() const { return content_; }

signals:
    // A panel is on the screen for the first time; whoever shows and hides the panels with the main
    // window learns of the store here.
    void panelMounted();

protected:
    bool event(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void sync();
    void watchWindow();
    void dismissAll();

    KOverlayStore* store_;
    QWidget* content_;
    QWidget* dimming_;
    QPointer<QWidget> watchedWindow_;
    std::map<UUID, std::unique_ptr<KFloatingWindowBridge>> bridges_;
};

}  // namespace kelvo
