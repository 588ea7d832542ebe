// The rows of the input list: one path text per row, one column with a heading. Appends go
// in as one block, so a list of 100,000 rows fills and scrolls quickly.
#pragma once

#include <QAbstractListModel>
#include <QStringList>
#include <vector>

namespace sw::inputs {

class InputListModel final : public QAbstractListModel {
    Q_OBJECT
public:
    using QAbstractListModel::QAbstractListModel;

    void setHeading(const QString& heading);

    // Adds rows at the end, in order. append({"/data/a.xls"}).
    void append(const QStringList& paths);
    void append(const QString& path) { append(QStringList{path}); }
    // Replaces the text of one row (0-based); rows out of range are ignored.
    void setText(int row, const QString& text);
    // Removes one row (0-based); rows out of range are ignored.
    void removeAt(int row);
    void clear();

    [[nodiscard]] int count() const { return static_cast<int>(m_rows.size()); }
    // The text of a 0-based row; empty for rows out of range.
    [[nodiscard]] QString text(int row) const;
    [[nodiscard]] QStringList texts() const;

    [[nodiscard]] int rowCount(const QModelIndex& parent = {}) const override;
    [[nodiscard]] QVariant data(const QModelIndex& index, int role) const override;
    [[nodiscard]] QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
    [[nodiscard]] Qt::ItemFlags flags(const QModelIndex& index) const override;

private:
    std::vector<QString> m_rows;
    QString m_heading;
};

} // namespace sw::inputs
