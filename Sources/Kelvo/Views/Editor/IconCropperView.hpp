#pragma once

#include <functional>

#include <QImage>
#include <QSlider>
#include <QWidget>

#include "Kelvo/Views/Editor/CropSession.hpp"

namespace kelvo {

class KDialogHeader;
class KGhostButton;
class KPrimaryButton;

// The square viewport of the cropper: shows the picture where the session puts it and turns a
// press, move and release into the session's drag.
class CropperViewport : public QWidget {
    Q_OBJECT

public:
    explicit CropperViewport(CropSession& session, QWidget* parent = nullptr);

    static constexpr qreal cornerRadius = 8;
    static constexpr qreal borderWidth = 2;
    static constexpr qreal borderOpacity = 0.8;
    static constexpr qreal backdropOpacity = 0.85;

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    CropSession& session_;
};

// The zoom slider in the theme's colours: a thin track filled in the accent up to a round knob; a
// press or a drag puts the knob under the pointer.
class CropperZoomSlider : public QSlider {
    Q_OBJECT

public:
    explicit CropperZoomSlider(QWidget* parent = nullptr);

    static constexpr qreal trackHeight = 4;
    static constexpr qreal knobSide = 16;
    static constexpr int preferredWidth = 160;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    int valueAt(qreal x) const;
    qreal knobCentre() const;
};

// Turns a picked picture into a square icon: pan by dragging, zoom with the slider, "完成" hands the
// editor the shown square at 512 × 512 (or cancels when it cannot be made), "取消" cancels.
class IconCropperView : public QWidget {
    Q_OBJECT

public:
    IconCropperView(const QImage& image, std::function<void(const QImage&)> cropped, std::function<void()> cancel,
                    QWidget* parent = nullptr);

    static constexpr int spacing = 16;
    static constexpr int padding = 20;
    static constexpr qreal titlePoints = 13;
    static constexpr qreal zoomSymbolPoints = 15;

    const CropSession& session() const { return session_; }
    CropperViewport* viewport() const { return viewport_; }
    CropperZoomSlider* zoom() const { return zoom_; }
    KDialogHeader* header() const { return header_; }
    KGhostButton* cancelButton() const { return cancel_; }
    KPrimaryButton* doneButton() const { return done_; }

    // "完成": the cropped icon to the editor, or a cancel when it cannot be rendered.
    void finish();

protected:
    void showEvent(QShowEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    // Refits when the overlay's room gives another viewport side (or before the first fit).
    void followAvailableRoom();
    void applyFit(double viewport);

    CropSession session_;
    std::function<void(const QImage&)> cropped_;
    std::function<void()> cancelled_;
    bool fitted_ = false;
    KDialogHeader* header_ = nullptr;
    CropperViewport* viewport_ = nullptr;
    CropperZoomSlider* zoom_ = nullptr;
    KGhostButton* cancel_ = nullptr;
    KPrimaryButton* done_ = nullptr;
};

// The editor's default cropper (an `IconCropperFactory`).
QWidget* makeIconCropper(const QImage& image, std::function<void(const QImage&)> cropped, std::function<void()> cancel);

}  // namespace kelvo
