#pragma once

#include <functional>

#include <QApplication>
#include <QString>

namespace kelvo {

// The Qt application with a last guard around every event it delivers. Qt cannot carry an exception
// through its event loop, so one that a handler lets escape would end the process; here it is
// written to standard error, shown through the report (the main window's alert, once the shell
// sets it) and the run goes on.
class GuardedApplication : public QApplication {
    Q_OBJECT

public:
    // Shows the sentence of what escaped; called on the main thread, outside the failed handler.
    using Report = std::function<void(const QString& message)>;

    GuardedApplication(int& argc, char** argv);

    // The application of this process, when it is guarded.
    static GuardedApplication* instance();

    void setReport(Report report) { report_ = std::move(report); }
    bool notify(QObject* receiver, QEvent* event) override;

private:
    void reportEscaped(const QString& message);

    Report report_;
};

}  // namespace kelvo
