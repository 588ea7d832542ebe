#include "inputs/InputListModel.h"

namespace sw::inputs {

void InputListModel::setHeading(const QString& heading)
{
    m_heading = heading;
    emit headerDataChanged(Qt::Horizontal, 0, 0);
}

void InputListModel::append(const QStringList& paths)
{
    if (paths.isEmpty())
        return;
    const int first = count();
    beginInsertRows({}, first, first + static_cast<int>(paths.size()) - 1);
    m_rows.insert(m_rows.end(), paths.begin(), paths.end());
    endInsertRows();
}

void InputListModel::setText(int row, const QString& text)
{
    if (row < 0 || row >= count())
        return;
    m_rows[static_cast<std::size_t>(row)] = text;
    const QModelIndex changed = index(row);
    emit dataChanged(changed, changed, {Qt::DisplayRole, Qt::EditRole});
}

void InputListModel::removeAt(int row)
{
    if (row < 0 || row >= count())
        return;
    beginRemoveRows({}, row, row);
    m_rows.erase(m_rows.begin() + row);
    endRemoveRows();
}

void InputListModel::clear()
{
    beginResetModel();
    m_rows.clear();
    endResetModel();
}

QString InputListModel::text(int row) const
{
    return row >= 0 && row < count() ? m_rows[static_cast<std::size_t>(row)] : QString();
}

QStringList InputListModel::texts() const
{
    return QStringList(m_rows.begin(), m_rows.end());
}

int InputListModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : count();
}

QVariant InputListModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() >= count() || (role != Qt::DisplayRole && role != Qt::EditRole))
        return {};
    return m_rows[static_cast<std::size_t>(index.row())];
}

QVariant InputListModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation == Qt::Horizontal && section == 0 && role == Qt::DisplayRole)
        return m_heading;
    return QAbstractListModel::headerData(section, orientation, role);
}

Qt::ItemFlags InputListModel::flags(const QModelIndex& index) const
{
    return index.isValid() ? Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemNeverHasChildren
                           : Qt::NoItemFlags;
}

} // namespace sw::inputs
