// The window's start-up: skin, pointer, title, list columns, options restored from the
// settings, and the check that the spreadsheet server can be created.
#include "app/Form1.h"

#include "BuildConfig.h"
#include "app/SampleFiles.h"

#include "handlers/ErrorReport.h"
#include "inputs/InputList.h"
#include "platform/FileSystem.h"
#include "results/ResultsList.h"

#include <QApplication>
#include <QCheckBox>
#include <QFile>
#include <QFileInfo>
#include <QGroupBox>
#include <QHeaderView>
#include <QImageReader>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QTreeView>
#include <charconv>
#include <stdexcept>

namespace sw::app {
namespace {

// 6000 twips at 15 twips per logical pixel.
constexpr int kListColumnWidth = 400;

constexpr const char* kNoServerMessage =
    "Error 842001. A normal instance of Excel could not be created.\r\n\r\n"
    "1. Please make sure Excel is installed on this computer.\r\n\r\n"
    "2. Please open Excel normally and make sure a blank spreadsheet opens immediately without any "
    "interrupting window (such as an Excel file recovery window).\r\n\r\n"
    "3. Please make sure that when you double-click on a XLS or XLSX file that Excel opens normally without "
    "any interrupting messages.\r\n\r\n"
    "4. All versions of Excel are supported by this software except for the rare Excel Starter and Student "
    "editions.";

// A stored option number; a text that is not a number is an error, as when the store was
// edited by hand.
double storedNumber(const GuardedSettings& store, const Setting& setting)
{
    // Accepts only a number filling the text between leading and trailing blanks. For example, " 2
    // " gives begin 1 and end 1 and parses to 2, while "2x" stops before the end and throws. Only
    // spaces are trimmed, so a tab counts as part of the text.
    const std::string text = store.read(setting);
    size_t begin = text.find_first_not_of(' ');
    size_t end = text.find_last_not_of(' ');
    double number = 0;
    // An empty or all-blank value leaves begin at npos and falls through to the throw, so a
    // missing setting is reported the same way as a garbled one.
    if (begin != std::string::npos) {
        const auto [stop, error] = std::from_chars(text.data() + begin, text.data() + end + 1, number);
        if (error == std::errc() && stop == text.data() + end + 1)
            return number;
    }
    throw std::invalid_argument("The setting \"" + std::string(setting.key) + "\" holds \"" + text +
                                "\", which is not a number.");
}

// The hot spot of a .cur file's first image; (0, 0) for an .ico or anything shorter.
QPoint cursorHotSpot(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    // Reads the 6-byte header and the first 16-byte directory entry; a short read returns the
    // default (0, 0).
    const QByteArray head = file.read(6 + 16);
    // Byte 2 holds the low byte of the image type, and 2 marks a cursor. An icon has no hot spot,
    // so it keeps (0, 0).
    if (head.size() < 22 || head[2] != 2)
        return {};
    auto word = [&](int at) {
        return static_cast<uint8_t>(head[at]) | (static_cast<uint8_t>(head[at + 1]) << 8);
    };
    // The hot spot's x and y are the little-endian words at offsets 4 and 6 of the first directory
    // entry.
    return {word(6 + 4), word(6 + 6)};
}

} // namespace

QIcon applicationIcon()
{
    QIcon icon;
    // Each size is added from its own resource path, so Qt can choose the nearest image for each
    // place the icon is drawn.
    for (const int size : {48, 128, 256})
        icon.addFile(QStringLiteral(":/icons/%1x%1/apps/%2.png").arg(size).arg(QLatin1String(build::kAppId)),
                     QSize(size, size));
    return icon;
}

bool Form1::Form_Load()
{
    handlers::ErrorTrap trap(m_services.boxes, {"Sheetwright", "Form1", "Form_Load"},
                             m_services.supportEmail);
    const GuardedSettings& store = m_settings;
    const std::string pointerFile = m_services.programFolder + "/HAND-M.CUR";

    // ApplySkin runs before any option is restored; it returns at once when the skin file is
    // absent.
    trap.step(100, [&] { ApplySkin(); });
    if (trap.test(104, [&] { return platform::PathExists(pointerFile); }))
        trap.step(106, [&] { loadCustomPointer(QString::fromStdString(pointerFile)); });
    trap.step(108, [&] {
        // Now and then, the home page.
        const int draw = static_cast<int>(m_services.randomFraction() * 100) + 1;
        if (draw == 7)
            m_services.shell.openUrl(m_services.homePage);
        // The sample list is recorded only while no snapshot is stored yet.
        if (store.read(settings::Snapshot).empty())
            RecordSampleList(m_settings, m_services.programFolder);
    });
    trap.step(124, [&] {
        if (store.read(settings::Snapshot).empty())
            RecordSampleList(m_settings, m_services.programFolder);
    });
    trap.step(126, [&] {
        setWindowTitle("Sheetwright");
        setWindowIcon(applicationIcon());
        SetShortTitle();
    });
    trap.step(128, [&] { m_inputs->model().setHeading("Excel File(s)"); });
    trap.step(130, [&] { ListView1->header()->resizeSection(0, kListColumnWidth); });
    trap.step(132, [&] { m_results->model().setHeading("Result(s)"); });
    trap.step(134, [&] { ListView2->header()->resizeSection(0, kListColumnWidth); });

    // Choosing a control runs its handler, which writes the choice back to the store.
    auto choose = [](QAbstractButton* control, void (Form1::*handler)(), Form1* form) {
        control->setChecked(true);
        (form->*handler)();
    };
    // A stored value other than 1 or 2 checks neither control. Each test parses the setting again,
    // and 1.0 also counts as 1.
    if (trap.test(136, [&] { return storedNumber(store, settings::ReadOption) == 1; }))
        trap.step(138, [&] { choose(Option1, &Form1::Option1_Click, this); });
    else if (trap.test(140, [&] { return storedNumber(store, settings::ReadOption) == 2; }))
        trap.step(142, [&] { choose(Option2, &Form1::Option2_Click, this); });

    if (trap.test(144, [&] { return storedNumber(store, settings::Option) == 1; }))
        trap.step(146, [&] { choose(Option6, &Form1::Option6_Click, this); });
    else if (trap.test(148, [&] { return storedNumber(store, settings::Option) == 2; }))
        trap.step(150, [&] { choose(Option7, &Form1::Option7_Click, this); });

    std::string include;
    trap.step(152, [&] { include = store.read(settings::Include); });
    // Only the exact text "True" checks the box; "true" or an empty value leaves it unchecked.
    const bool includeSemicolon = trap.test(154, [&] { return include == "True"; });
    // Check3_Click runs in both cases, so the store and the dependent controls follow the box
    // whichever way it was set.
    trap.step(includeSemicolon ? 156 : 158, [&] {
        Check3->setChecked(includeSemicolon);
        Check3_Click();
    });

    if (trap.test(160, [&] { return storedNumber(store, settings::Type) == 1; }))
        trap.step(162, [&] { choose(Option3, &Form1::Option3_Click, this); });
    else if (trap.test(164, [&] { return storedNumber(store, settings::Type) == 2; }))
        trap.step(166, [&] { choose(Option4, &Form1::Option4_Click, this); });
    else if (trap.test(168, [&] { return storedNumber(store, settings::Type) == 3; }))
        trap.step(170, [&] { choose(Option5, &Form1::Option5_Click, this); });

    trap.step(172, [&] { Text1->setText(QString::fromStdString(store.read(settings::TableName))); });
    trap.step(174, [&] { Text2->setText(QString::fromStdString(store.read(settings::TableDelimited))); });
    // Runs after Text2 is filled, so a chosen dialect's quote replaces the restored delimiting
    // text.
    trap.step(175, [&] { showDialectQuote(); });
    trap.step(177, [&] {
        // The geometry is kept as Base64; an empty value keeps the default size and place, and the
        // result of restoreGeometry is not checked.
        const std::string geometry = store.read(settings::WindowGeometry);
        if (!geometry.empty())
            (void)restoreGeometry(QByteArray::fromBase64(QByteArray::fromStdString(geometry)));
    });

    // Starts as true, so only an answer of false from CheckExcelInstalled stops the program.
    bool serverAvailable = true;
    trap.step(176, [&] { serverAvailable = CheckExcelInstalled(); });
    return serverAvailable;
}

void Form1::loadCustomPointer(const QString& path)
{
    // .cur files are read by the ICO image plugin; the hot spot comes from the file itself.
    QImageReader reader(path, "ico");
    const QImage image = reader.read();
    // A file that exists but does not decode throws here, with the reader's reason in the message.
    if (image.isNull())
        throw std::runtime_error("Invalid picture: " + path.toStdString() + " (" +
                                 reader.errorString().toStdString() + ")");
    const QPoint hotSpot = cursorHotSpot(path);
    m_pointer.setCustomCursor(QCursor(QPixmap::fromImage(image), hotSpot.x(), hotSpot.y()));
}

void Form1::ApplySkin()
{
    const QString skin = QString::fromStdString(m_services.programFolder) + "/x/o.cjs";
    const QFileInfo info(skin);
    // A missing or hidden skin file leaves the standard look untouched.
    if (!info.isFile() || info.isHidden())
        return;
    const QColor buttonFace = palette().color(QPalette::Button);
    auto paint = [&](QWidget* widget) {
        QPalette colours = widget->palette();
        colours.setColor(QPalette::Window, buttonFace);
        widget->setPalette(colours);
        widget->setAutoFillBackground(true);
    };
    paint(this);
    // Only radio buttons, check boxes, group boxes and labels that exist at this moment are
    // painted; widgets created later keep their own palette.
    for (QWidget* child : findChildren<QWidget*>()) {
        if (qobject_cast<QRadioButton*>(child) || qobject_cast<QCheckBox*>(child) ||
            qobject_cast<QGroupBox*>(child) || qobject_cast<QLabel*>(child))
            paint(child);
    }
    QFile file(skin);
    // The palettes have already been changed when this fails, so a skin that cannot be read leaves
    // the colours painted but no style sheet.
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
        throw std::runtime_error("Cannot read the skin " + skin.toStdString() + ": " +
                                 file.errorString().toStdString());
    setStyleSheet(QString::fromUtf8(file.readAll()));
}

QString Form1::shortTitle(const QString& productName)
{
    QString title = productName;
    // Each pass cuts at the last blank and drops it, so the title shrinks until it fits. For
    // example, a 50-character name whose last blank is at index 44 becomes 44 characters, and the
    // next pass cuts at the blank before that.
    while (title.size() > 40) {
        const qsizetype blank = title.lastIndexOf(' ');
        // A name without blanks cannot be cut at one; keep its first 40 characters.
        title = blank < 0 ? title.left(40) : title.left(blank);
    }
    return title;
}

void Form1::SetShortTitle()
{
    // Kept for boxes without a title of their own. It is not made the application's display
    // name, which Qt would append to the title of every window and dialog.
    m_applicationTitle = shortTitle("Sheetwright");
}

bool Form1::CheckExcelInstalled()
{
    bool created = false;
    try {
        // Any exception during creation counts as no server, the same as a null result.
        created = m_services.server.CreateApplication() != nullptr; // released at once
    } catch (...) {
        created = false;
    }
    if (created)
        return true;
    // A message box that fails to show is ignored, so the caller still gets false.
    try {
        (void)m_services.boxes.show(
            {kNoServerMessage, "", platform::MessageIcon::None, platform::MessageButtons::Ok});
    } catch (...) {
        // The program ends either way.
    }
    return false;
}

} // namespace sw::app
