#include "results/ResultsModel.h"

#include <zlib.h>

#include <algorithm>
#include <limits>
#include <new>
#include <stdexcept>

namespace sw::results {

namespace {

std::string deflateText(std::string_view text)
{
    uLongf size = compressBound(static_cast<uLong>(text.size()));
    std::string deflated(size, '\0');
    const int status =
        compress2(reinterpret_cast<Bytef*>(deflated.data()), &size,
                  reinterpret_cast<const Bytef*>(text.data()), static_cast<uLong>(text.size()), Z_BEST_SPEED);
    if (status == Z_MEM_ERROR)
        throw std::bad_alloc();
    if (status != Z_OK)
        throw std::runtime_error("The results list could not store its lines (zlib error " +
                                 std::to_string(status) + ").");
    deflated.resize(size);
    deflated.shrink_to_fit();
    return deflated;
}

void inflateText(const std::string& deflated, std::string& text, size_t size)
{
    text.resize(size);
    uLongf length = static_cast<uLongf>(size);
    const int status =
        uncompress(reinterpret_cast<Bytef*>(text.data()), &length,
                   reinterpret_cast<const Bytef*>(deflated.data()), static_cast<uLong>(deflated.size()));
    if (status == Z_MEM_ERROR)
        throw std::bad_alloc();
    if (status != Z_OK || length != size)
        throw std::runtime_error("The results list could not read its lines back (zlib error " +
                                 std::to_string(status) + ").");
}

} // namespace

ResultsModel::ResultsModel(QObject* parent, size_t blockBytes)
    : QAbstractListModel(parent), m_blockBytes(std::max<size_t>(blockBytes, 1)), m_starts{0}
{
}

void ResultsModel::append(std::string_view line)
{
    m_tail.append(line);
    m_starts.push_back(m_starts.back() + line.size());
    if (m_tail.size() >= m_blockBytes)
        deflateTail();
}

void ResultsModel::deflateTail()
{
    m_blocks.push_back({m_tailFirstLine, deflateText(m_tail)});
    m_tailFirstLine = lineCount();
    m_tail.clear();
    if (m_tail.capacity() > 2 * m_blockBytes) // after a very long line
        m_tail.shrink_to_fit();
}

void ResultsModel::publish()
{
    const size_t total = lineCount();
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
    m_starts.assign(1, 0);
    m_starts.shrink_to_fit();
    m_blocks.clear();
    m_blocks.shrink_to_fit();
    m_tail.clear();
    m_tail.shrink_to_fit();
    m_tailFirstLine = 0;
    m_inflated.clear();
    m_inflated.shrink_to_fit();
    forgetInflated();
    m_published = 0;
    endResetModel();
}

void ResultsModel::removeLine(int row)
{
    if (row < 0 || row >= m_published)
        return;
    const size_t index = static_cast<size_t>(row);
    const uint64_t begin = m_starts[index];
    const uint64_t length = m_starts[index + 1] - begin;
    // A line of a deflated block: the block without it, deflated before anything changes.
    size_t block = kNone;
    bool onlyLine = false;
    std::string deflated;
    if (index < m_tailFirstLine) {
        block = blockOf(index);
        const size_t first = m_blocks[block].firstLine;
        const size_t next = block + 1 < m_blocks.size() ? m_blocks[block + 1].firstLine : m_tailFirstLine;
        onlyLine = next - first == 1;
        if (!onlyLine) {
            std::string text = inflated(block);
            text.erase(begin - m_starts[first], length);
            deflated = deflateText(text);
        }
    }

    beginRemoveRows({}, row, row);
    if (block == kNone) {
        m_tail.erase(begin - m_starts[m_tailFirstLine], length);
    } else {
        forgetInflated();
        if (onlyLine)
            m_blocks.erase(m_blocks.begin() + static_cast<std::ptrdiff_t>(block));
        else
            m_blocks[block++].deflated = std::move(deflated);
        for (size_t later = block; later < m_blocks.size(); ++later)
            --m_blocks[later].firstLine;
        --m_tailFirstLine;
    }
    m_starts.erase(m_starts.begin() + static_cast<std::ptrdiff_t>(index) + 1);
    for (size_t i = index + 1; i < m_starts.size(); ++i)
        m_starts[i] -= length;
    --m_published;
    endRemoveRows();
}

void ResultsModel::truncate(size_t kept)
{
    if (kept >= lineCount())
        return;
    const bool shown = kept < static_cast<size_t>(m_published);
    if (shown)
        beginRemoveRows({}, static_cast<int>(kept), m_published - 1);
    if (kept < m_tailFirstLine) {
        // The block holding the first line to go becomes the tail, cut there; later blocks go.
        const size_t block = blockOf(kept);
        const size_t first = m_blocks[block].firstLine;
        std::string text = inflated(block);
        text.resize(m_starts[kept] - m_starts[first]);
        m_blocks.resize(block);
        m_tail = std::move(text);
        m_tailFirstLine = first;
        forgetInflated();
    } else {
        m_tail.resize(m_starts[kept] - m_starts[m_tailFirstLine]);
    }
    m_starts.resize(kept + 1);
    if (shown) {
        m_published = static_cast<int>(kept);
        endRemoveRows();
    }
}

int ResultsModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : m_published;
}

size_t ResultsModel::blockOf(size_t line) const
{
    const auto after =
        std::upper_bound(m_blocks.begin(), m_blocks.end(), line,
                         [](size_t wanted, const Block& block) { return wanted < block.firstLine; });
    return static_cast<size_t>(after - m_blocks.begin()) - 1;
}

const std::string& ResultsModel::inflated(size_t index) const
{
    if (m_inflatedBlock != index) {
        forgetInflated();
        const size_t first = m_blocks[index].firstLine;
        const size_t next = index + 1 < m_blocks.size() ? m_blocks[index + 1].firstLine : m_tailFirstLine;
        inflateText(m_blocks[index].deflated, m_inflated, m_starts[next] - m_starts[first]);
        m_inflatedBlock = index;
    }
    return m_inflated;
}

std::string_view ResultsModel::line(int row) const
{
    const size_t index = static_cast<size_t>(row);
    const uint64_t length = m_starts[index + 1] - m_starts[index];
    if (index >= m_tailFirstLine)
        return std::string_view(m_tail).substr(m_starts[index] - m_starts[m_tailFirstLine], length);
    const size_t block = blockOf(index);
    return std::string_view(inflated(block))
        .substr(m_starts[index] - m_starts[m_blocks[block].firstLine], length);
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
