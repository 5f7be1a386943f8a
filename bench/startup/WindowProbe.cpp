// A Qt plugin loaded into a program started by bench_startup (QT_QPA_GENERIC_PLUGINS),
// so that the program itself runs unchanged: once the first top-level window named by
// KALMOR_BENCH_PROBE_WINDOW (its objectName; empty for any window) has been drawn, it
// writes "<objectName> <paint starts> <drawn>" (CLOCK_MONOTONIC nanoseconds) to the file
// KALMOR_BENCH_PROBE_OUT and ends the process at once.

#include <QApplication>
#include <QEvent>
#include <QFile>
#include <QGenericPlugin>
#include <QTimer>
#include <QWidget>

#include <ctime>
#include <unistd.h>

namespace {

class Watcher final : public QObject {
public:
    Watcher()
        : m_window(qEnvironmentVariable("KALMOR_BENCH_PROBE_WINDOW")),
          m_out(qEnvironmentVariable("KALMOR_BENCH_PROBE_OUT"))
    {
    }

    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (m_painting || event->type() != QEvent::Paint || !watched->isWidgetType())
            return false;
        auto* widget = static_cast<QWidget*>(watched);
        if (!widget->isWindow() || (!m_window.isEmpty() && widget->objectName() != m_window))
            return false;
        m_painting = true;
        const qint64 paintStarts = monotonicNs();
        // The window's paint is delivered after this filter; the next turn of the event loop
        // comes once it has been drawn.
        QTimer::singleShot(0, this, [this, paintStarts, name = widget->objectName()] {
            const qint64 drawn = monotonicNs();
            QFile out(m_out);
            if (out.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
                out.write(name.toUtf8() + ' ' + QByteArray::number(paintStarts) + ' ' + QByteArray::number(drawn) + '\n');
                out.close();
            }
            _exit(0);
        });
        return false;
    }

private:
    static qint64 monotonicNs()
    {
        timespec now{};
        clock_gettime(CLOCK_MONOTONIC, &now);
        return qint64(now.tv_sec) * 1000000000 + now.tv_nsec;
    }

    bool m_painting = false;
    QString m_window;
    QString m_out;
};

} // namespace

class WindowProbe final : public QGenericPlugin {
    Q_OBJECT
    Q_PLUGIN_METADATA(IID QGenericPluginFactoryInterface_iid FILE "WindowProbe.json")

public:
    QObject* create(const QString&, const QString&) override
    {
        auto* watcher = new Watcher;
        QCoreApplication::instance()->installEventFilter(watcher);
        return watcher;
    }
};

#include "WindowProbe.moc"
