/*
 * Keeps one clock and one optional file for the whole process and appends timed lines to that
 * file. Until writeTo() has succeeded, write() returns without effect, so callers need not ask
 * whether tracing is on.
 */
#include "Kelvo/KelvoApp/LaunchTrace.hpp"

#include <memory>

#include <QElapsedTimer>
#include <QFile>

namespace kelvo {
namespace {

struct Trace {
    QElapsedTimer sinceStart;
    std::unique_ptr<QFile> file;
    bool stalls = false;
};

// Never destroyed: a milestone may still come while the process ends.
Trace& trace() {
    static Trace* const shared = new Trace;
    return *shared;
}

}  // namespace

void LaunchTrace::start() { trace().sinceStart.start(); }

QString LaunchTrace::writeTo(const QString& path, bool stalls) {
    auto file = std::make_unique<QFile>(path);
    // Append keeps the lines of earlier runs, and Unbuffered passes each line on at once, so none
    // waits in QFile's buffer if the process ends abruptly.
    if (!file->open(QIODevice::WriteOnly | QIODevice::Append | QIODevice::Unbuffered)) {
        return QStringLiteral("无法写入记录文件“%1”。请确认它所在的文件夹存在并且可以写入。").arg(path);
    }
    trace().file = std::move(file);
    trace().stalls = stalls;
    return {};
}

void LaunchTrace::write(const QString& milestone) {
    QFile* const file = trace().file.get();
    if (!file) return;
    const qint64 elapsed = trace().sinceStart.isValid() ? trace().sinceStart.elapsed() : 0;
    file->write(QStringLiteral("%1 %2\n").arg(elapsed).arg(milestone).toUtf8());
}

bool LaunchTrace::tracesStalls() { return trace().stalls; }

}  // namespace kelvo
