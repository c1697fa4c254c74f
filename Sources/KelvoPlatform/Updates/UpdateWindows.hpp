#pragma once

#include <QString>

#include "KelvoPlatform/Updates/StandardUpdateWindow.hpp"
#include "KelvoPlatform/Updates/UpdateItem.hpp"

class QLabel;
class QProgressBar;

namespace kelvo {

// A found update and the three answers to it; closing the window dismisses it.
class UpdateOfferWindow : public StandardUpdateWindow {
    Q_OBJECT

public:
    UpdateOfferWindow(const UpdateItem& item, const UpdateState& state);

signals:
    void chosen(UpdateChoice choice);

protected:
    void closeEvent(QCloseEvent* event) override;
};

// The download of an accepted update.
class UpdateProgressWindow : public StandardUpdateWindow {
    Q_OBJECT

public:
    UpdateProgressWindow();
    void setProgress(qint64 received, qint64 total);

private:
    QProgressBar* bar_;
};

// A verified update: install now with a restart, at the quit, or not at all.
class UpdateReadyWindow : public StandardUpdateWindow {
    Q_OBJECT

public:
    explicit UpdateReadyWindow(const UpdateItem& item);

signals:
    void chosen(UpdateChoice choice);

protected:
    void closeEvent(QCloseEvent* event) override;
};

// A sentence and "好": no update found, or why the check failed.
class UpdateMessageWindow : public StandardUpdateWindow {
    Q_OBJECT

public:
    explicit UpdateMessageWindow(const QString& message);
};

}  // namespace kelvo
