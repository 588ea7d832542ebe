#include "inputs/InputList.h"

#include "convert/OptionTable.h"
#include "handlers/ErrorReport.h"
#include "inputs/folders/AddFolder.h"
#include "platform/FileDialogLimit.h"

#include <QCoreApplication>
#include <QCursor>
#include <QDragMoveEvent>
#include <QDropEvent>
#include <QItemSelectionModel>
#include <QKeyEvent>
#include <QMimeData>
#include <QMouseEvent>
#include <QPixmap>
#include <QTreeView>
#include <QUrl>
#include <algorithm>

namespace sw::inputs {
namespace {

constexpr const char* kDialogTitle = "Add File(s) - Hold Ctrl to select multiple files";
// Every type the readers take first, then the older choice of Excel's own types only.
constexpr const char* kDialogFilter =
    "Spreadsheets (*.xlsx *.xlsm *.xltx *.xltm *.xlsb *.xls *.ods *.csv *.tsv *.txt)|"
    "*.xlsx;*.xlsm;*.xltx;*.xltm;*.xlsb;*.xls;*.ods;*.csv;*.tsv;*.txt|"
    "Excel Files (*.xl*)|*.xl*|All Files (*)|*|";
constexpr const char* kTooManyFiles =
    "You've selected too many files to add.\r\rPlease try adding via the \"Add All\" button.";
constexpr const char* kExtensionPrompt =
    "Enter file extension to load:\r\r(* for all files, txt for all txt files, doc for all doc files, etc.)";
constexpr const char* kFolderPrompt = "Please select folder:";

QStringList toQt(const std::vector<std::string>& paths)
{
    QStringList list;
    list.reserve(static_cast<qsizetype>(paths.size()));
    for (const std::string& path : paths)
        list.append(QString::fromStdString(path));
    return list;
}

} // namespace

InputList::InputList(InputListServices services, QTreeView* listView, QObject* parent)
    : QObject(parent), m_services(std::move(services)), m_view(listView), m_dragPointer(Qt::ClosedHandCursor)
{
    const QPixmap picture(QString::fromStdString(m_services.programFolder + "/drag.ico"));
    if (!picture.isNull())
        m_dragPointer = QCursor(picture);
    m_view->setModel(&m_model);
    m_view->setToolTip(kInputListToolTip);
    // Rows are never dragged out of the list as data; reordering is done by the mouse handlers.
    m_view->setDragEnabled(false);
    m_view->setAcceptDrops(true);
    m_view->viewport()->setAcceptDrops(true);
    m_view->viewport()->installEventFilter(this);
    m_view->installEventFilter(this); // the Delete key
    // Several rows can be chosen (Shift, Ctrl) and removed at once with Delete.
    m_view->setSelectionMode(QAbstractItemView::ExtendedSelection);
}

bool InputList::busy() const
{
    return m_services.pointer.state() == platform::PointerState::Hourglass;
}

const folders::FileSystem& InputList::fileSystem() const
{
    return m_services.fileSystem != nullptr ? *m_services.fileSystem : folders::systemFileSystem();
}

void InputList::processEvents()
{
    if (m_services.processEvents)
        m_services.processEvents();
    else
        QCoreApplication::processEvents();
}

void InputList::appendPaths(const std::vector<std::string>& paths)
{
    m_model.append(toQt(paths));
}

void InputList::PushButton1_Click()
{
    handlers::ErrorTrap trap(m_services.boxes, {"Sheetwright", "Form1", "PushButton1_Click"},
                             m_services.supportEmail);
    platform::FileDialogRequest request;
    trap.step(100, [&] { request = {}; });
    // 102: several files may be chosen; that is what openFiles asks for.
    trap.step(104, [&] { request.title = kDialogTitle; });
    trap.step(106, [&] { request.filter = kDialogFilter; });
    std::vector<std::string> chosen;
    bool tooMany = false;
    trap.step(108, [&] {
        try {
            chosen = m_services.dialogs.openFiles(request);
        } catch (const platform::SelectionTooLarge&) {
            tooMany = true;
        }
    });
    if (tooMany) {
        m_services.boxes.show({kTooManyFiles, "", platform::MessageIcon::None, platform::MessageButtons::Ok});
        return;
    }
    if (trap.test(110, [&] { return chosen.empty(); }))
        return;
    if (trap.test(114, [&] { return chosen.size() == 1; })) {
        trap.step(116, [&] { m_model.append(QString::fromStdString(chosen.front())); });
        return;
    }
    trap.step(120, [&] {
        std::vector<std::string> cleaned;
        cleaned.reserve(chosen.size());
        for (const std::string& path : chosen)
            cleaned.push_back(folders::CollapseBackslashes(path));
        appendPaths(cleaned);
    });
}

void InputList::PushButton5_Click()
{
    handlers::ErrorTrap trap(m_services.boxes, {"Sheetwright", "Form1", "PushButton5_Click"},
                             m_services.supportEmail);
    platform::SettingsStore& settings = m_services.settings;
    std::string answer;
    trap.step(100, [&] {
        answer = m_services.textPrompt.ask(
            {kExtensionPrompt, "",
             settings.read(convert::settings::Extension.key, convert::settings::Extension.fallback)});
    });
    if (trap.test(102, [&] { return answer.empty(); }))
        return;
    trap.step(104, [&] { settings.write(convert::settings::Extension.key, answer); });
    std::string folder;
    trap.step(106, [&] {
        folder = folders::BrowseForFolder(
            m_services.folderPicker, kFolderPrompt,
            settings.read(convert::settings::LastFolder.key, convert::settings::LastFolder.fallback),
            fileSystem());
    });
    if (trap.test(108, [&] { return folder.empty(); }))
        return;
    trap.step(334, [&] { settings.write(convert::settings::LastFolder.key, folder); });
    trap.step(110, [&] { m_services.pointer.set(platform::PointerState::Hourglass); });
    folders::FolderCollection collection;
    trap.step(112, [&] { collection = {folder + "/"}; });
    trap.step(114, [&] {
        folders::WalkServices walk{fileSystem(), m_services.boxes, m_services.supportEmail,
                                   [this] { processEvents(); }};
        folders::GetSubDirectories2016(collection, true, walk);
    });
    trap.step(116,
              [&] { appendPaths(folders::CollectFolderFiles(collection, "*." + answer, fileSystem())); });
    trap.step(132, [&] { m_services.pointer.set(platform::PointerState::Default); });
}

void InputList::PushButton7_Click()
{
    handlers::ErrorTrap trap(m_services.boxes, {"Sheetwright", "Form1", "PushButton7_Click"},
                             m_services.supportEmail);
    trap.step(100, [&] {
        if (!busy())
            m_model.clear();
    });
}

void InputList::ListView1_DblClick()
{
    if (busy() || m_model.count() == 0)
        return;
    const QModelIndexList selected = m_view->selectionModel()->selectedRows();
    if (!selected.isEmpty())
        m_model.removeAt(selected.front().row());
}

bool InputList::ListView1_OLEDragOver(const QMimeData* data) const
{
    if (data == nullptr || !data->hasUrls() || data->urls().isEmpty())
        return false;
    const QList<QUrl> urls = data->urls();
    return std::all_of(urls.begin(), urls.end(), [](const QUrl& url) { return url.isLocalFile(); });
}

void InputList::ListView1_OLEDragDrop(const QMimeData* data)
{
    if (!ListView1_OLEDragOver(data))
        return;
    for (const QUrl& url : data->urls()) {
        const QString dropped = url.toLocalFile();
        const std::string path = dropped.toStdString();
        if (!folders::IsFolder(path, fileSystem())) {
            m_model.append(dropped);
            continue;
        }
        try {
            folders::FolderCollection collection{path + "/"};
            folders::WalkServices walk{fileSystem(), m_services.boxes, m_services.supportEmail,
                                       [this] { processEvents(); }};
            folders::GetSubDirectories2016(collection, true, walk);
            appendPaths(folders::CollectFolderFiles(collection, "*.*", fileSystem()));
        } catch (...) {
            // The walk reports its own failures; this is a failure to list the files found.
            m_services.boxes.show({convert::describeCurrentException() + "\r\n" + path, "Application Error",
                                   platform::MessageIcon::Exclamation, platform::MessageButtons::Ok});
        }
    }
}

void InputList::ListView1_MouseDown(const QPoint& position)
{
    m_dragActive = true;
    // The view reports a row click only at release, after the moves; take the row at the press.
    const QModelIndex pressed = m_view->indexAt(position);
    if (pressed.isValid())
        ListView1_ItemClick(pressed.row());
}

void InputList::ListView1_ItemClick(int row)
{
    m_draggedRow = QPersistentModelIndex(m_model.index(row));
    m_view->viewport()->setCursor(m_dragPointer);
}

void InputList::ListView1_MouseMove(const QPoint& position)
{
    if (!busy())
        m_services.pointer.set(platform::PointerState::Default);
    if (!m_dragActive)
        return;
    const QModelIndex under = m_view->indexAt(position);
    if (!under.isValid() || !m_draggedRow.isValid())
        return;
    const int from = m_draggedRow.row();
    const int to = under.row();
    const QString dragged = m_model.text(from);
    const QString other = m_model.text(to);
    if (dragged == other)
        return;
    m_model.setText(from, other);
    m_model.setText(to, dragged);
    m_view->selectionModel()->setCurrentIndex(under, QItemSelectionModel::ClearAndSelect);
    m_draggedRow = QPersistentModelIndex(under);
    scrollNear(position, to);
}

void InputList::scrollNear(const QPoint& position, int row)
{
    // Within one row's height of the list's top or bottom edge, bring the next row into view.
    const int edge = std::max(1, m_view->visualRect(m_model.index(row)).height());
    if (position.y() < edge && row > 0)
        m_view->scrollTo(m_model.index(row - 1));
    else if (position.y() >= m_view->viewport()->height() - edge && row + 1 < m_model.count())
        m_view->scrollTo(m_model.index(row + 1));
}

void InputList::ListView1_MouseUp()
{
    m_dragActive = false;
    // A press on empty space must not move the text of the row dragged before.
    m_draggedRow = QPersistentModelIndex();
    m_view->viewport()->unsetCursor();
}

void InputList::removeSelectedRows()
{
    if (busy() || m_model.count() == 0 || m_view->selectionModel() == nullptr)
        return;
    std::vector<int> rows;
    for (const QModelIndex& index : m_view->selectionModel()->selectedRows())
        rows.push_back(index.row());
    // From the last row up, so the rows still to go keep their numbers.
    std::sort(rows.rbegin(), rows.rend());
    for (const int row : rows)
        m_model.removeAt(row);
}

bool InputList::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::KeyPress && watched == m_view &&
        static_cast<QKeyEvent*>(event)->key() == Qt::Key_Delete) {
        removeSelectedRows();
        return true;
    }
    // The view may be half destroyed when it sends its last events: look at the type first.
    switch (event->type()) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseMove:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
    case QEvent::DragEnter:
    case QEvent::DragMove:
    case QEvent::Drop:
        if (watched == m_view->viewport())
            break;
        [[fallthrough]];
    default:
        return QObject::eventFilter(watched, event);
    }
    switch (event->type()) {
    case QEvent::MouseButtonPress:
        ListView1_MouseDown(static_cast<QMouseEvent*>(event)->position().toPoint());
        return false; // the view selects the pressed row
    case QEvent::MouseMove: {
        ListView1_MouseMove(static_cast<QMouseEvent*>(event)->position().toPoint());
        // While dragging, the view must not extend its selection or scroll by itself.
        return m_dragActive;
    }
    case QEvent::MouseButtonRelease:
        ListView1_MouseUp();
        return false;
    case QEvent::MouseButtonDblClick:
        m_dragActive = true;
        ListView1_DblClick();
        return true;
    case QEvent::DragEnter:
    case QEvent::DragMove: {
        auto* drag = static_cast<QDragMoveEvent*>(event);
        if (ListView1_OLEDragOver(drag->mimeData()))
            drag->acceptProposedAction();
        else
            drag->ignore();
        return true;
    }
    case QEvent::Drop: {
        auto* drop = static_cast<QDropEvent*>(event);
        ListView1_OLEDragDrop(drop->mimeData());
        drop->acceptProposedAction();
        return true;
    }
    default:
        return QObject::eventFilter(watched, event);
    }
}

} // namespace sw::inputs
