// Appends a million lines of about 120 characters to the results list while a view shows it,
// then saves and copies them; prints the time of each step and the memory the lines take.
#include "platform/fakes/FakeClipboard.h"
#include "platform/fakes/FakeFileDialogs.h"
#include "platform/fakes/FakeMessageBoxes.h"
#include "platform/fakes/FakePointer.h"
#include "results/ResultsList.h"

#include <QApplication>
#include <QTemporaryDir>
#include <QTreeView>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <unistd.h>

namespace {

long residentBytes()
{
    std::ifstream statm("/proc/self/statm");
    long pages = 0;
    long resident = 0;
    statm >> pages >> resident;
    return resident * sysconf(_SC_PAGESIZE);
}

template <class Step> double seconds(Step&& step)
{
    const auto start = std::chrono::steady_clock::now();
    step();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

} // namespace

int main(int argc, char** argv)
{
    QApplication application(argc, argv);
    const int lines = argc > 1 ? std::atoi(argv[1]) : 1000000;
    sw::platform::fakes::FakeMessageBoxes boxes;
    sw::platform::fakes::FakePointer pointer;
    sw::platform::fakes::FakeFileDialogs dialogs;
    sw::platform::fakes::FakeClipboard clipboard;
    QTreeView view;
    sw::results::ResultsList list(&view, {boxes, pointer, dialogs, clipboard, ""});
    view.resize(800, 600);
    view.show();
    QApplication::processEvents();

    const long before = residentBytes();
    size_t textBytes = 0;
    const double append = seconds([&] {
        sw::convert::ResultsSink& sink = list.sink();
        for (int i = 0; i < lines; ++i) {
            std::string line =
                "INSERT INTO 'Table1_Sheet1' VALUES ('" + std::to_string(i) +
                "','Customer name here','2024-01-15','1,234.56','12.5%','Some City','ZX-0042');";
            textBytes += line.size();
            sink.append(std::move(line));
        }
        list.model().publish();
        view.scrollToBottom();
        QApplication::processEvents();
    });
    const long used = residentBytes() - before;

    QTemporaryDir dir;
    dialogs.saveAnswers.push_back(dir.filePath("out.sql").toStdString());
    const double save = seconds([&] { list.PushButton8_Click(); });
    const double copy = seconds([&] { list.PushButton4_Click(); });

    std::printf("lines %d, text %.1f MiB\n", lines, textBytes / 1048576.0);
    std::printf("append and show: %.2f s, memory %.1f MiB (%.2fx the text)\n", append, used / 1048576.0,
                static_cast<double>(used) / static_cast<double>(textBytes));
    std::printf("save: %.2f s\ncopy: %.2f s\n", save, copy);
    return boxes.shown.size() == 1 ? 0 : 1; // only the copy confirmation
}
