#include "results/ResultsModel.h"

#include <limits>

namespace sw::results {

ResultsModel::ResultsModel(QObject* parent) : QAbstractListModel(parent), m_starts{0} {}

void ResultsModel::append(std::string_view line)
{
    m_text.append(line);
    m_starts.push_back(m_text.size());
}

void ResultsModel::publish()
{
    const size_t total = m_starts.size() - 1;
    // A list view counts rows in int; lines past that stay unpublished rather than wrap.
    const int last = static_cast<int>(std::min<size_t>(total, std::numeric_limits<int>::max()));
    if (last <= m_published)
        return;
    beginInsertRows({}, m_published, last - 1);
    m_published = last;
    endInsertRows();
}

void ResultsModel::clear()
{
    beginResetModel();
    m_text.clear();
    m_text.shrink_to_fit();
    m_starts.assign(1, 0);
    m_starts.shrink_to_fit();
    m_published = 0;
    endResetModel();
}

void ResultsModel::removeLine(int row)
{
    if (row < 0 || row >= m_published)
        return;
    beginRemoveRows({}, row, row);
    const size_t index = static_cast<size_t>(row);
    const uint64_t begin = m_starts[index];
    const uint64_t length = m_starts[index + 1] - begin;
    m_text.erase(begin, length);
    m_starts.erase(m_starts.begin() + static_cast<std::ptrdiff_t>(index) + 1);
    for (size_t i = index + 1; i < m_starts.size(); ++i)
        m_starts[i] -= length;
    --m_published;
    endRemoveRows();
}

int ResultsModel::rowCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : m_published; }

std::string_view ResultsModel::line(int row) const
{
    const size_t index = static_cast<size_t>(row);
    return std::string_view(m_text).substr(m_starts[index], m_starts[index + 1] - m_starts[index]);
}

QVariant ResultsModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() >= m_published || role != Qt::DisplayRole)
        return {};
    const std::string_view text = line(index.row());
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

QVariant ResultsModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation == Qt::Horizontal && section == 0 && role == Qt::DisplayRole)
        return m_heading;
    return QAbstractListModel::headerData(section, orientation, role);
}

void ResultsModel::setHeading(const QString& heading)
{
    m_heading = heading;
    emit headerDataChanged(Qt::Horizontal, 0, 0);
}

} // namespace sw::results
