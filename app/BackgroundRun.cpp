#include "app/BackgroundRun.h"

#include <QApplication>
#include <QDialog>
#include <QDialogButtonBox>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QLabel>
#include <QLocale>
#include <QProgressBar>
#include <QPushButton>
#include <QScopeGuard>
#include <QThread>
#include <QTimer>
#include <QVBoxLayout>
#include <condition_variable>
#include <exception>
#include <functional>
#include <mutex>
#include <thread>

namespace sw::app {
namespace {

// The lines the run makes, held back to back until the window's thread takes them. When the
// window's thread falls behind (storing lines costs it time too), the run asks it to take them
// and waits when a line would take the buffer past kMaxBytes, so a fast run keeps no second copy of its lines
// here. Two buffers take turns, each keeping its capacity. Lines can be taken back when the
// results can do that: those still here at once, those handed over at the next drain.
class LineBuffer final : public convert::ResultsSink {
public:
    static constexpr size_t kMaxBytes = 4 * 1024 * 1024;

    // Feeds `results` (on the window's thread); `full` is called on the run's thread when it has
    // to wait for the window's thread.
    LineBuffer(convert::ResultsSink& results, std::function<void()> full)
        : m_results(results), m_full(std::move(full)), m_base(results.mark()),
          m_canTakeBack(m_base.has_value())
    {
        m_text.reserve(kMaxBytes);
        m_taken.reserve(kMaxBytes);
    }

    void clear() override
    {
        {
            const std::lock_guard lock(m_mutex);
            m_text.clear();
            m_ends.clear();
            m_cleared = true;
            m_lines = 0;
            m_takeBackTo.reset();
        }
        m_space.notify_all();
    }
    void append(std::string_view line) override
    {
        // A line that does not fit waits for an empty buffer (a line longer than kMaxBytes too).
        const auto fits = [&] { return m_text.empty() || m_text.size() + line.size() <= kMaxBytes; };
        std::unique_lock lock(m_mutex);
        if (!fits()) {
            lock.unlock();
            if (m_full)
                m_full();
            lock.lock();
            m_space.wait(lock, fits);
        }
        m_text.append(line);
        m_ends.push_back(m_text.size());
        ++m_lines;
    }
    // The lines that came through since the start or the last clear().
    [[nodiscard]] std::optional<uint64_t> mark() override
    {
        if (!m_canTakeBack)
            return std::nullopt;
        const std::lock_guard lock(m_mutex);
        return m_lines;
    }
    void takeBack(uint64_t mark) override
    {
        const std::lock_guard lock(m_mutex);
        const uint64_t handedOver = m_lines - m_ends.size();
        if (mark >= handedOver) {
            const size_t kept = static_cast<size_t>(mark - handedOver);
            m_ends.resize(kept);
            m_text.resize(kept == 0 ? 0 : m_ends.back());
        } else {
            m_text.clear();
            m_ends.clear();
            m_takeBackTo = std::min(m_takeBackTo.value_or(mark), mark);
        }
        m_lines = mark;
    }
    // Hands what came since the last call to the results; on the window's thread only.
    void drain()
    {
        bool cleared = false;
        std::optional<uint64_t> takeBackTo;
        {
            const std::lock_guard lock(m_mutex);
            m_taken.swap(m_text);
            m_takenEnds.swap(m_ends);
            cleared = std::exchange(m_cleared, false);
            takeBackTo = std::exchange(m_takeBackTo, std::nullopt);
        }
        m_space.notify_all();
        // Emptied also when the results throw, so no line is handed over twice.
        const auto empty = qScopeGuard([&] {
            m_taken.clear();
            m_takenEnds.clear();
        });
        if (cleared) {
            m_results.clear();
            m_base = 0;
        }
        if (takeBackTo && m_base)
            m_results.takeBack(*m_base + *takeBackTo);
        size_t begin = 0;
        for (const size_t end : m_takenEnds) {
            m_results.append(std::string_view(m_taken).substr(begin, end - begin));
            begin = end;
        }
    }

private:
    convert::ResultsSink& m_results;
    std::function<void()> m_full;
    // Where the results stood at line 0 of this buffer: none when they cannot take lines back.
    // The window's thread's own.
    std::optional<uint64_t> m_base;
    const bool m_canTakeBack;
    std::mutex m_mutex;
    std::condition_variable m_space; // told when the window's thread has taken the lines
    std::string m_text;              // the lines the run appends to
    std::vector<size_t> m_ends;      // where each line ends in m_text
    uint64_t m_lines = 0;            // lines that came through since the start or the last clear
    bool m_cleared = false;
    std::optional<uint64_t> m_takeBackTo; // lines handed over that the results are to lose
    std::string m_taken;                  // the lines the window's thread hands over
    std::vector<size_t> m_takenEnds;
};

// What the run tells: read on the window's thread at every tick.
class SharedProgress final : public convert::RunProgress {
public:
    explicit SharedProgress(const std::atomic<bool>& cancel) : m_cancel(cancel) {}

    bool startWorkbook(int32_t number, int32_t total, const std::string& path) override
    {
        const std::lock_guard lock(m_mutex);
        m_number = number;
        m_total = total;
        m_path = path;
        m_rows = 0;
        return !m_cancel;
    }
    bool rowDone() override
    {
        m_rows.fetch_add(1, std::memory_order_relaxed);
        return keepGoing();
    }
    bool keepGoing() override { return !m_cancel.load(std::memory_order_relaxed); }
    [[nodiscard]] QString text() const
    {
        const std::lock_guard lock(m_mutex);
        return BackgroundRun::progressText(m_number, m_total, m_path, m_rows.load(std::memory_order_relaxed));
    }
    [[nodiscard]] std::pair<int32_t, int32_t> workbook() const
    {
        const std::lock_guard lock(m_mutex);
        return {m_number, m_total};
    }

private:
    const std::atomic<bool>& m_cancel;
    mutable std::mutex m_mutex;
    int32_t m_number = 0;
    int32_t m_total = 0;
    std::string m_path;
    std::atomic<int64_t> m_rows = 0;
};

// The progress of a run with its Cancel button, modal to the window. Escape cancels too; the
// dialog stays until the run has stopped. (QProgressDialog is not used: it shows itself after
// a few seconds of its own accord, also over a box that waits for the user.)
class ProgressDialog final : public QDialog {
public:
    ProgressDialog(QWidget* window, int total, std::function<void()> cancel)
        : QDialog(window), m_label(new QLabel(this)), m_bar(new QProgressBar(this)),
          m_cancel(std::move(cancel))
    {
        setObjectName("progress");
        setWindowTitle("Converting");
        setWindowModality(Qt::WindowModal);
        m_label->setObjectName("progressText");
        m_label->setTextFormat(Qt::PlainText);
        m_label->setMinimumWidth(360);
        m_bar->setRange(0, std::max(total, 1));
        m_bar->setValue(0);
        auto* buttons = new QDialogButtonBox(QDialogButtonBox::Cancel, this);
        connect(buttons, &QDialogButtonBox::rejected, this, &ProgressDialog::reject);
        auto* layout = new QVBoxLayout(this);
        layout->addWidget(m_label);
        layout->addWidget(m_bar);
        layout->addWidget(buttons);
    }
    void setProgress(const QString& text, int done)
    {
        m_label->setText(text);
        m_bar->setValue(done);
    }
    void reject() override
    {
        m_cancel();
        m_label->setText(m_label->text() + "\nStopping...");
    }

private:
    QLabel* m_label;
    QProgressBar* m_bar;
    std::function<void()> m_cancel;
};

// The run's boxes, shown on the window's thread over a complete results list, with the
// progress dialog out of the way.
class WindowThreadBoxes final : public platform::MessageBoxes {
public:
    WindowThreadBoxes(platform::MessageBoxes& boxes, std::function<void()> beforeBox, QDialog& progress)
        : m_boxes(boxes), m_beforeBox(std::move(beforeBox)), m_progress(progress)
    {
    }
    platform::MessageAnswer show(const platform::MessageRequest& request) override
    {
        platform::MessageAnswer answer = platform::MessageAnswer::Ok;
        runOnWindowThread([&] {
            m_beforeBox();
            const bool shown = m_progress.isVisible();
            m_progress.hide();
            answer = m_boxes.show(request);
            if (shown)
                m_progress.show();
        });
        return answer;
    }

private:
    platform::MessageBoxes& m_boxes;
    std::function<void()> m_beforeBox;
    QDialog& m_progress;
};

} // namespace

void runOnWindowThread(const std::function<void()>& task)
{
    QCoreApplication* application = QCoreApplication::instance();
    if (application == nullptr || QThread::currentThread() == application->thread()) {
        task();
        return;
    }
    std::exception_ptr failure;
    QMetaObject::invokeMethod(
        application,
        [&] {
            try {
                task();
            } catch (...) {
                failure = std::current_exception();
            }
        },
        Qt::BlockingQueuedConnection);
    if (failure)
        std::rethrow_exception(failure);
}

QString BackgroundRun::progressText(int32_t number, int32_t total, const std::string& path, int64_t rows)
{
    if (number == 0)
        return "Starting...";
    const QString name = QFileInfo(QString::fromStdString(path)).fileName();
    return QString("Converting workbook %1 of %2: %3\n%4 rows done")
        .arg(number)
        .arg(total)
        .arg(name, QLocale(QLocale::English).toString(static_cast<qlonglong>(rows)));
}

handlers::RunOutcome BackgroundRun::start(std::vector<std::string> paths,
                                          const convert::ConversionOptions& options)
{
    m_cancel = false;
    const int32_t total = static_cast<int32_t>(paths.size());
    const convert::PathList rows(paths);
    SharedProgress progress(m_cancel);

    ProgressDialog dialog(m_services.window, total, [this] { cancel(); });
    dialog.setProgress(progress.text(), 0);

    std::function<void()> showLines;
    // A run waiting for room asks the window's thread to take the lines now rather than at
    // the next tick; the request goes with the dialog, which outlives the run.
    LineBuffer lines(m_services.results, [&] {
        QMetaObject::invokeMethod(
            &dialog, [&] { showLines(); }, Qt::QueuedConnection);
    });
    showLines = [&] {
        lines.drain();
        if (m_services.publish)
            m_services.publish();
    };
    WindowThreadBoxes boxes(m_services.boxes, showLines, dialog);
    handlers::RunServices services{m_services.server, boxes, m_services.supportEmail, &progress};

    std::atomic<bool> finished = false;
    handlers::RunOutcome outcome;
    std::exception_ptr failure;
    QElapsedTimer clock;
    clock.start();
    QTimer ticks;
    ticks.setInterval(kTickMs);
    QObject::connect(&ticks, &QTimer::timeout, [&] {
        showLines();
        if (!m_cancel)
            dialog.setProgress(progress.text(), std::max(progress.workbook().first - 1, 0));
        // Not over a box or the block picker that waits for the user.
        const QWidget* modal = QApplication::activeModalWidget();
        if (!dialog.isVisible() && clock.elapsed() >= kShowAfterMs && !finished &&
            (modal == nullptr || modal == &dialog))
            dialog.show();
    });
    ticks.start();

    std::thread worker([&] {
        try {
            outcome = handlers::RunConversion(rows, options, lines, services);
        } catch (...) {
            failure = std::current_exception();
        }
        finished = true;
        QMetaObject::invokeMethod(
            QCoreApplication::instance(), [] {}, Qt::QueuedConnection); // wakes the loop
    });
    // Until the dialog shows, user input waits; once it shows, its modality keeps input away
    // from the window while its Cancel button works.
    while (!finished) {
        QEventLoop::ProcessEventsFlags flags = QEventLoop::WaitForMoreEvents;
        if (!dialog.isVisible())
            flags |= QEventLoop::ExcludeUserInputEvents;
        QCoreApplication::processEvents(flags);
    }
    worker.join();
    ticks.stop();
    dialog.hide();
    showLines();
    if (failure)
        std::rethrow_exception(failure);
    return outcome;
}

} // namespace sw::app
