// The input list ListView1 and its handlers: adding files by dialog, by folder scan and by
// drop, removing by double-click or Delete (several selected rows at once), clearing, and
// reordering rows by dragging.
#pragma once

#include "handlers/ConversionRun.h"
#include "inputs/InputListModel.h"
#include "inputs/folders/FolderFileSystem.h"
#include "platform/FileDialogs.h"
#include "platform/FolderPicker.h"
#include "platform/MessageBoxes.h"
#include "platform/Pointer.h"
#include "platform/SettingsStore.h"
#include "platform/TextPrompt.h"

#include <QCursor>
#include <QObject>
#include <QPersistentModelIndex>
#include <QPoint>
#include <cstdint>
#include <functional>
#include <string>

class QMimeData;
class QTreeView;

namespace sw::inputs {

// What the list talks to; everything outlives the list.
struct InputListServices {
    platform::MessageBoxes& boxes;
    platform::Pointer& pointer; // the window's pointer; the hourglass means busy
    platform::SettingsStore& settings;
    platform::FileDialogs& dialogs;
    platform::FolderPicker& folderPicker;
    platform::TextPrompt& textPrompt;
    std::string supportEmail;
    std::string programFolder;                       // where "drag.ico" is looked for
    const folders::FileSystem* fileSystem = nullptr; // null: the real file system
    std::function<void()> processEvents;             // empty: QCoreApplication::processEvents
};

// The list's texts as the conversion run reads them.
class InputRowsView final : public handlers::InputRows {
public:
    explicit InputRowsView(const InputListModel& model) : m_model(model) {}
    [[nodiscard]] int32_t count() const override { return m_model.count(); }
    [[nodiscard]] std::string path(int32_t number) const override
    {
        return m_model.text(number - 1).toStdString();
    }

private:
    const InputListModel& m_model;
};

inline constexpr const char* kInputListToolTip =
    "Drag and drop files here. Double-click item to remove it. Move | line to right and out of window to "
    "reveal full names.";

// Owns the list's model and drag state. It sets the model on `listView`, watches the view's
// mouse and drag-and-drop events itself, and offers the button handlers for the window.
class InputList final : public QObject {
    Q_OBJECT
public:
    InputList(InputListServices services, QTreeView* listView, QObject* parent = nullptr);

    [[nodiscard]] InputListModel& model() { return m_model; }
    [[nodiscard]] const handlers::InputRows& rows() const { return m_rows; }
    [[nodiscard]] int32_t count() const { return m_model.count(); }
    // The text of a 1-based row.
    [[nodiscard]] QString text(int32_t row) const { return m_model.text(row - 1); }
    void append(const QString& path) { m_model.append(path); }
    void append(const QStringList& paths) { m_model.append(paths); }

    // "Add Excel Files": appends the files chosen in the file dialog.
    void PushButton1_Click();
    // "Add All Excel Files In Folder": asks for an extension and a folder, appends the
    // matching files of the folder tree.
    void PushButton5_Click();
    // "Clear List": removes every row unless the window is busy.
    void PushButton7_Click();

    // Delete: removes every selected row unless the window is busy.
    void removeSelectedRows();

    // The list's event handlers; the view's events reach them through the event filter.
    void ListView1_DblClick();
    // True when the dragged data is a list of local files.
    [[nodiscard]] bool ListView1_OLEDragOver(const QMimeData* data) const;
    void ListView1_OLEDragDrop(const QMimeData* data);
    void ListView1_MouseDown(const QPoint& position);
    void ListView1_ItemClick(int row);
    void ListView1_MouseMove(const QPoint& position);
    void ListView1_MouseUp();

    [[nodiscard]] bool DragActive() const { return m_dragActive; }
    // The 0-based row carrying the dragged text, or -1 for none.
    [[nodiscard]] int DraggedRow() const { return m_draggedRow.isValid() ? m_draggedRow.row() : -1; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    [[nodiscard]] bool busy() const;
    [[nodiscard]] const folders::FileSystem& fileSystem() const;
    void processEvents();
    void appendPaths(const std::vector<std::string>& paths);
    void scrollNear(const QPoint& position, int row);

    InputListServices m_services;
    QTreeView* m_view;
    InputListModel m_model;
    InputRowsView m_rows{m_model};
    bool m_dragActive = false;
    QCursor m_dragPointer; // drag.ico from the program's folder, or a closed hand without it
    // Follows its row through inserts and removals and becomes invalid when the row goes.
    QPersistentModelIndex m_draggedRow;
};

} // namespace sw::inputs
