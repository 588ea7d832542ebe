// Sheetwright: the window. Files named on the command line start in the input list.
#include "app/Form1.h"
#include "convert/excel/file/FileOpener.h"
#include "convert/excel/numfmt/Renderer.h"
#include "platform/linux/ProcProcessProbe.h"
#include "platform/qt/QtMessageBoxes.h"

#include <QApplication>

int main(int argc, char** argv)
{
    QApplication application(argc, argv);
    QApplication::setApplicationName("Sheetwright");
    QApplication::setOrganizationName("Kestrelon");
    QApplication::setApplicationDisplayName("Sheetwright");

    const sw::numfmt::Renderer renderer;
    sw::excel::file::FileOpener opener(renderer, sw::excel::file::standardReaders());
    const sw::platform::ProcProcessProbe probe;

    sw::platform::qt::QtMessageBoxes boxes(nullptr);
    sw::app::Form1 window(opener, probe, boxes);
    boxes.setParent(&window);
    QStringList files = QApplication::arguments();
    files.removeFirst();
    window.addInputFiles(files);
    window.resize(1100, 720);
    window.show();
    return QApplication::exec();
}
